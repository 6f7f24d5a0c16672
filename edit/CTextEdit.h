#pragma once
// The rich edit control in which texts are typed and formatted on the page, and the lyrics window's multi-font
// entry field: the control's character formats read and set as the score's 6-byte font specs, the alignment and
// opaque settings of the text, the text and its font runs read back, and the edit commands while it is open.

#include <string>
#include <vector>

#include "edit/CTextStyleTarget.h"
#include "platform/dlg/CRichEditCtrl.h"

class CMenu;

class CTextEdit : public CRichEditCtrl, public CTextStyleTarget {
public:
    // Border parts: inside, edges and corners.
    enum Part : int {
        kInside = 1,
        kLeft = 10,
        kRight = 11,
        kTop = 12,
        kTopLeft = 13,
        kTopRight = 14,
        kBottom = 15,
        kBottomLeft = 16,
        kBottomRight = 17,
    };
    struct Run {
        int start;
        BYTE spec[6];
    };

    CTextEdit() = default;

    // A hidden multi-line child that keeps its selection shown; the formatting rectangle is rect shrunk by margin.
    BOOL Create(CWnd* parent, const RECT& rect, int margin);

    void SetText(const char* text);
    std::string GetText() const;
    void SetCaret(long i) { SetSel(i, i); }

    // The selection's font as a font spec: the face's font number, the size (LOGPIXELSY x twips / 72) / 20, style
    // bits 1 bold, 2 italic, 4 underline.
    void GetSelectionFontSpec(BYTE* spec) const;
    // Applies a font record to the selection (and as the default format when the selection starts the
    // text): the height in twips is the smallest k with LOGPIXELSY x k / 72 >= 20 x size.
    void SetSelectionFontSpec(const BYTE* spec);
    // The text-style bar's view of the same.
    void GetSelectionFontSpec(FontSpec& spec) const override;
    void SetSelectionFontSpec(const FontSpec& spec) override;
    TextSelectionFormat GetSelectionFormat() const override;
    void TakeFocus() override { SetFocus(); }
    // The same with the size scaled to the document's zoom first.
    void SetSelectionFont(const BYTE* spec);

    // The text's alignment (0 left, 1 centre, 2 right), given to the selected paragraphs too.
    void SetAlignment(int alignment);
    int GetAlignment() const override { return m_alignment; }
    BOOL IsOpaque() const override { return m_opaque ? TRUE : FALSE; }
    void SetOpaque(bool on) { m_opaque = on; }
    bool IsResizable() const { return m_resizable; }
    void SetResizable(bool on) { m_resizable = on; }
    int GetMargin() const { return m_margin; }

    // The font runs: every caret position's format read in turn (a position reads the character before it), a new
    // run where the font record changes, starting at the character it was read from.
    std::vector<Run> ReadRuns();
    // The lyrics window's form: i16 L, the text padded to L, i16 run count, runs {i16 start, 6-byte font
    // record}; an empty control writes L = 0 alone. Answers the bytes.
    std::vector<BYTE> GetRichText();

    // Edit menu and text style bar commands while the control is open; FALSE for a command it does not take.
    BOOL OnTextCommand(UINT id);
    // The Edit menu while the control is open: everything disabled but Cut, Copy, Clear and Paste (when the
    // clipboard holds something); Undo is enabled when the control can undo, and named "&Undo ".
    void UpdateEditCommands(CMenu* menu);
    static constexpr UINT kUndoText = 1440;
    // The border part under a point of the window rectangle: within the margin of an edge or corner, else inside.
    static int BorderPart(const RECT& window, POINT point, int margin);

    int GetBorderPart() const { return m_border; }
    // A light-grey outline round the client area, so the field shows on the page while it is open.
    void SetDrawFrame(bool on) { m_drawFrame = on; }

protected:
    // While resizable, the pointer over an edge or corner takes the matching sizing cursor, and a press there drags
    // that border in an inverted outline on the parent until the button is released; inside, the control's own.
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnPaint() override;
    // The outline moves with the edges: a grown field is drawn whole, not just its new strip.
    void OnSize(UINT type, int cx, int cy) override;

private:
    // The selection's character format (the default one while the field is empty); the parts that are uniform.
    DWORD SelectionCharFormat(CHARFORMAT& cf) const;
    // Toggles a style bit over the selection, by the selection's first character.
    void ToggleStyle(BYTE bit);

    bool m_opaque { false };
    bool m_resizable { false };
    int m_border { kInside };
    int m_margin { 0 };
    bool m_drawFrame { false };
    int m_alignment { 0 };
};
