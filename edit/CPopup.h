#pragma once
// Pop-up grids: a small borderless grid of cells shown at the mouse while the button is held; it follows the
// pointer and answers the cell under it when the button is released. CNumMenu offers a range of numbers,
// CClefMenu the clefs, CQuantizeMenu the quantize values; the palettes' pop-ups build on the same base. In the
// pressed style the grid can be torn off: released well outside, it answers no cell and keeps where it was let go.

#include <cstddef>
#include <cstdint>

#include "draw/FontSpec.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/CImageList.h"

class CPopup : public CDialog {
public:
    // The template of the empty borderless pop-up window.
    static constexpr UINT kTemplate = 260;
    // How far (right or down) past the grid's top-left corner a pressed-style drag must go to tear it off.
    static constexpr int kTearOffDistance = 24;

    CPopup();
    ~CPopup() override;

    // Sets the grid up: rows x columns cells (columns = count / rows rounded up), with images cut from the bitmap
    // (image width wide) when a bitmap id is given, else text labels; creates the hidden window.
    BOOL CreatePopup(int rows, int count, int cellWidth, int cellHeight, UINT bitmapId, int imageWidth);
    // Shows the grid at the screen point with the cell preselected and follows the mouse until its button is up.
    // TRUE with the chosen cell written; FALSE leaves cell unchanged (a tear-off then sets the tear-off point).
    BOOL Track(int x, int y, int16_t& cell);

    /// Slots
    virtual void DrawCellContent(int cell, const RECT& rect);
    virtual int GetCellImage(int cell);
    virtual void GetCellLabel(int cell, char* buffer, size_t size);
    virtual void GetCellRect(int cell, RECT* rect);
    virtual BOOL IsCellEnabled(int cell);

    /// Options, set between CreatePopup and Track
    int16_t m_layout { 0 };       // 0 cells down the columns, 1 across the rows
    int16_t m_pressedStyle { 0 }; // flat cells, hot cell inverted; may be torn off
    int16_t m_raisedFrames { 0 }; // a raised edge round every image cell
    int16_t m_keepOnTop { 0 };    // the further option the palettes set: the grid stays above every window
    int16_t m_labelPrefix { 0 };  // leading label characters drawn right-aligned in a column 6 pixels each

    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    int GetCount() const { return m_count; }
    int GetCellWidth() const { return m_cellWidth; }
    int GetCellHeight() const { return m_cellHeight; }
    int GetHotCell() const { return m_hotCell; }
    bool HasTearOff() const { return m_torn; }
    POINT GetTearOffPoint() const { return m_tearOff; }
    // The cell under a point of the grid's client area; -1 outside the cells.
    int CellAt(POINT client) const;

protected:
    void PlaceAt(int x, int y);
    void DrawCell(int cell);
    void DrawAll();
    void OnPaint() override;
    // Draws image `index` at (x, y) with the picture's black shown in `ink` (or as it is when ink is CLR_NONE).
    void DrawImage(int index, int x, int y, COLORREF ink);

    CImageList m_images;
    int m_imageWidth { 0 };
    int m_imageHeight { 0 };
    UINT m_bitmapId { 0 };
    int16_t m_cellWidth { 0 };
    int16_t m_cellHeight { 0 };
    int16_t m_rows { 1 };
    int16_t m_columns { 1 };
    int16_t m_count { 0 };
    int16_t m_hotCell { -1 };
    FontSpec m_font;
    POINT m_tearOff {};
    bool m_torn { false };

private:
    void ShowOutline(POINT at);
    void HideOutline();
    HWND m_outline { nullptr };
    RECT m_outlineRect {};
};

// A grid of the numbers min..max, with a leading "-" cell for none when asked.
class CNumMenu : public CPopup {
public:
    static constexpr int kMaxRows = 20;
    // value counts from min (0 = min, -1 none); TRUE with the chosen index written back.
    BOOL Choose(int x, int y, int min, int max, int16_t& value, BOOL withNone);
    void GetCellLabel(int cell, char* buffer, size_t size) override;

private:
    int16_t m_withNone { 0 };
    int16_t m_first { 0 };
};

// The clefs as small staves, two rows of six; the last cell stands for clef 12 and is offered only when the
// menu's flag is set.
class CClefMenu : public CPopup {
public:
    static constexpr int kCells = 12;
    static constexpr int kLastClef = 12;
    void SetFont(const FontSpec& spec) { m_clefFont = spec; }
    void EnableLastClef(BOOL on) { m_lastEnabled = on ? 1 : 0; }
    BOOL Choose(int x, int y, int16_t& clef);
    void DrawCellContent(int cell, const RECT& rect) override;
    BOOL IsCellEnabled(int cell) override;

private:
    static int CellClef(int cell) { return cell == kCells - 1 ? kLastClef : cell; }
    FontSpec m_clefFont { -1, 24, 0, 0 };
    int16_t m_lastEnabled { 0 };
};

// One row of the six quantize values, half to sixty-fourth note, from the notes palette's pictures.
class CQuantizeMenu : public CPopup {
public:
    BOOL Choose(int x, int y, int16_t& value);
    int GetCellImage(int cell) override { return 7 - cell; }
};
