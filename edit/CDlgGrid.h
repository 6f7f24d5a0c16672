#pragma once
// A table inside a dialog: a placeholder control gives the area, the grid lays rows and columns over it, draws
// the header and the lines, has the dialog draw each row (DrawRow), turns points into cells, scrolls the rows
// with the dialog's scroll bar and lets a row be dragged to a new place.

#include <array>
#include <cstdint>

#include "edit/CStdDlg.h"

class CDlgGrid {
public:
    static constexpr int kMaxColumns = 32;
    // Column line kinds: the separator at a column's left edge.
    enum LineKind : int16_t { kGreyLine = 0, kBlackLine = 1, kNoLine = 2 };

    // Lays the grid over the placeholder control: every column `columnWidth` wide, titled nothing, left-aligned.
    void Init(CStdDlg* owner, int controlId, int scrollBarId, int columns, int rows, int columnWidth, int rowHeight,
              BOOL rowLines, int headerHeight);
    // The table dialogs' start: the placeholder moved to `area`, then the grid laid over it with row lines and a
    // header one row high. Columns are set next, then AttachRows.
    void InitAt(CStdDlg* owner, int controlId, const RECT& area, int scrollBarId, int columns, int rows,
                int columnWidth, int rowHeight);
    // Fits the columns (FitColumns) and gives the rows, from the top row set by then, to the dialog's user list.
    void AttachRows(const int16_t* widths);
    // placement: -1 left-aligned, 0 centred, other right-aligned (or an image title's x offset).
    void SetColumn(int column, int placement, int titleId, UINT image);
    // Each column as wide as asked or as its title; the placeholder is moved to the grid.
    void FitColumns(const int16_t* widths);
    int16_t GetTitleWidth(int column) const;
    int GetColumnLeft(int column) const;
    // The cell's rectangle (shrunk by 1); answers its horizontal centre.
    int GetCellRect(int row, int column, RECT* rect) const;
    RECT GetCellRect(int row, int column) const;
    // The row and column under the point (the row may lie outside the shown rows: callers check it; the column
    // is the column count when none holds the point).
    int HitTest(POINT point, int* row, int* column, RECT* rect) const;
    void Draw(BOOL drawRows);
    void DrawHeader();
    // Shows `row` first: the shown rows move, only the rows that come into view are drawn. Answers the pixels.
    int ScrollToRow(int row);
    // Drags a row's frame while a mouse button is held; the row dropped on, or `row` when dropped outside.
    int TrackRowDrag(int row);
    // A page of the grid's scroll bar: the shown rows less one, at least one.
    int GetScrollPage() const;
    // The top row taken from the scroll bar's position, the grid repainted when it moved; answers the pixels the
    // rows moved down (negative: up), 0 when they stayed.
    int FollowScrollBar();
    // Has the grid's control paint it again (its paint draws the grid over the dialog's surface).
    void Invalidate() const;

    void SetRowCount(int rows) { m_list.rowCount = static_cast<int16_t>(rows); }
    void SetColumnLine(int column, int16_t kind) { m_lineKinds[static_cast<size_t>(column)] = kind; }

    // The rows' area and counts, as the dialog's user list takes them.
    UserListDescriptor m_list;
    int16_t m_headerHeight { 0 };
    int16_t m_rowLines { 0 };
    int16_t m_headerLineOption { 0 };
    int16_t m_scrollRoom { 0 };
    int16_t m_headerStyle { 1 };
    std::array<int16_t, kMaxColumns> m_widths {};
    std::array<int16_t, kMaxColumns> m_lineKinds {};
    std::array<int16_t, kMaxColumns> m_placements {};
    std::array<int16_t, kMaxColumns> m_titleIds {};
    std::array<UINT, kMaxColumns> m_titleImages {};
    CStdDlg* m_owner { nullptr };

private:
    void DrawLines(bool drawRows);
    void DrawRowFrame(int top) const;
    const RECT& Rect() const { return m_list.rect; }
};
