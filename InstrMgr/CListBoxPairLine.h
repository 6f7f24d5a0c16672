#pragma once
// The line that ties the selected rows of two list boxes side by side in a dialog: from the first visible selected
// row of the left box across the gap between the boxes to the selected row of the right one. A row scrolled out of
// view ends the line at its box's top or bottom edge without the short stub into the box. The boxes' procedures are
// hooked so that scrolling either of them by wheel, keys or bar redraws the gap.

#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class CDC;
class CWnd;

class CListBoxPairLine {
public:
    // The name of the dialog's window property that points at its pair line while both boxes are hooked.
    static constexpr const char* kPropertyName = "CListBoxPairLine_this_ptr";

    CListBoxPairLine(int penStyle, int penWidth, COLORREF penColour, COLORREF backColour);
    // Gives the boxes their own procedures back when they are still there.
    virtual ~CListBoxPairLine();
    CListBoxPairLine(const CListBoxPairLine&) = delete;
    CListBoxPairLine& operator=(const CListBoxPairLine&) = delete;

    // Takes the gap between the boxes (in the dialog's client coordinates) and hooks both boxes.
    void Attach(CWnd* dialog, CWnd* left, CWnd* right);
    void Draw(CDC* dc, CWnd* left, CWnd* right) const;
    // The gap between the two boxes, in the dialog's client coordinates.
    RECT GetRect() const { return m_gap; }

    // Where the line meets a box: y in the dialog's client coordinates, held to the box's rows; not visible when the
    // row lies above or below them. A multiple-selection box answers its first selected row that does not start
    // above its top, a single-selection box its current row; false when the box has no selection.
    struct Anchor {
        int y { 0 };
        bool visible { false };
    };
    static bool FindAnchor(HWND dialog, HWND listBox, Anchor* anchor);

private:
    void Unhook();

    RECT m_gap {};
    COLORREF m_penColour;
    COLORREF m_backColour;
    int m_penStyle;
    int m_penWidth;
    HWND m_dialog { nullptr };
    HWND m_left { nullptr };
    HWND m_right { nullptr };
};
