/*
 * Lays out and draws a table of rows and columns over a dialog control, leaving the cell contents
 * to the owner's DrawRow. Init takes the place from the control, SetColumn describes the headings,
 * and AttachRows then fits the widths and hands m_list to the owner, so they run in that order.
 * Drawing, hit testing, scrolling and dragging compute positions from m_list: its rectangle holds
 * the rows only, topRow is the first one shown, and the header lies above the rectangle.
 */
#include "edit/CDlgGrid.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "foundation/InputState.h"
#include "foundation/ResString.h"
#include "platform/app/CPaintDC.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Window.h"

namespace {

constexpr int kDlgGridCopyMode = 13;
constexpr int kInvertMode = 6;
constexpr int kTitleSize = 9;

class OwnerDrawScope {
public:
    explicit OwnerDrawScope(CWnd* wnd) : m_dc(wnd) { PushDrawDC(&m_dc); }
    ~OwnerDrawScope() { PopDrawDC(); }
    OwnerDrawScope(const OwnerDrawScope&) = delete;
    OwnerDrawScope& operator=(const OwnerDrawScope&) = delete;

private:
    CClientDC m_dc;
};

int TitleFace()
{
    return GetDefaultFonts().label.face;
}

} // namespace

void CDlgGrid::Init(CStdDlg* owner, int controlId, int scrollBarId, int columns, int rows, int columnWidth,
                    int rowHeight, BOOL rowLines, int headerHeight)
{
    m_owner = owner;
    RECT placeholder {};
    owner->GetItemRect(controlId, &placeholder);
    m_list.rect = placeholder;
    // At least 1, since the visible row count and the hit test divide by it.
    m_list.rowHeight = static_cast<int16_t>(std::max(1, rowHeight));
    m_list.columnCount = static_cast<int16_t>(std::clamp(columns, 0, kMaxColumns));
    m_list.rowCount = static_cast<int16_t>(rows);
    m_list.topRow = 0;
    // Whole rows only: a control 105 high with rows of 20 shows 5, and the rectangle is cut to
    // 100.
    m_list.visibleRows = static_cast<int16_t>((placeholder.bottom - placeholder.top) / m_list.rowHeight);
    m_list.controlId = static_cast<int16_t>(controlId);
    m_list.scrollBarId = static_cast<int16_t>(scrollBarId);
    m_list.rect.bottom = m_list.rect.top + m_list.visibleRows * m_list.rowHeight;
    m_list.rect.right = m_list.rect.left + m_list.columnCount * columnWidth;
    m_headerHeight = static_cast<int16_t>(headerHeight);
    m_rowLines = rowLines ? 1 : 0;
    m_headerLineOption = 0;
    m_scrollRoom = static_cast<int16_t>(scrollBarId != 0 ? GetSystemMetrics(SM_CXVSCROLL) + 1 : 0);
    m_headerStyle = 1;
    for (int c = 0; c < kMaxColumns; ++c) {
        const auto i = static_cast<size_t>(c);
        m_widths[i] = static_cast<int16_t>(columnWidth);
        m_placements[i] = -1;
        m_titleIds[i] = 0;
        m_titleImages[i] = 0;
        m_lineKinds[i] = kGreyLine;
    }
}

void CDlgGrid::InitAt(CStdDlg* owner, int controlId, const RECT& area, int scrollBarId, int columns, int rows,
                      int columnWidth, int rowHeight)
{
    // Moved first, as Init reads the rectangle back from the control.
    owner->MoveItem(controlId, area);
    Init(owner, controlId, scrollBarId, columns, rows, columnWidth, rowHeight, TRUE, rowHeight);
}

void CDlgGrid::AttachRows(const int16_t* widths)
{
    FitColumns(widths);
    if (m_owner != nullptr)
        m_owner->InitUserList(m_list, 0);
}

// For a text title, placement -1 means left, 0 centred and other values right. With an image it is
// the offset in pixels from the column's left edge, and titleId is passed on to DrawStripImage.
// Init resets these settings, so this call comes after it.
void CDlgGrid::SetColumn(int column, int placement, int titleId, UINT image)
{
    if (column < 0 || column >= kMaxColumns)
        return;
    const auto i = static_cast<size_t>(column);
    m_placements[i] = static_cast<int16_t>(placement);
    m_titleIds[i] = static_cast<int16_t>(titleId);
    m_titleImages[i] = image;
}

int16_t CDlgGrid::GetTitleWidth(int column) const
{
    const auto i = static_cast<size_t>(column);
    if (m_titleIds[i] == 0 || m_owner == nullptr)
        return 0;
    if (m_titleImages[i] != 0)
        return 16 + 4;
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return 0;
    OwnerDrawScope scope(m_owner);
    char title[256];
    LoadResString(static_cast<UINT>(m_titleIds[i]), title, sizeof title);
    artist->PushFont();
    // The same face, size and style as in DrawHeader, or the measured width would not fit the
    // drawn title.
    artist->SetFont(TitleFace(), kTitleSize, m_headerStyle);
    const int width = artist->GetTextWidth(title) + 4;
    artist->PopFont();
    return static_cast<int16_t>(width);
}

void CDlgGrid::FitColumns(const int16_t* widths)
{
    int total = 0;
    for (int c = 0; c < m_list.columnCount; ++c) {
        const auto i = static_cast<size_t>(c);
        // A column is at least as wide as its title: widths 40 and 60 with titles of 52 and 30
        // give 52 and 60, and the rectangle becomes 112 wide. Null widths start from the present
        // ones.
        m_widths[i] = std::max<int16_t>(widths != nullptr ? widths[c] : m_widths[i], GetTitleWidth(c));
        total += m_widths[i];
    }
    m_list.rect.right = m_list.rect.left + total;
    if (m_owner != nullptr)
        m_owner->MoveItem(m_list.controlId, m_list.rect);
}

int CDlgGrid::GetColumnLeft(int column) const
{
    int x = Rect().left;
    for (int c = 0; c < column && c < kMaxColumns; ++c)
        x += m_widths[static_cast<size_t>(c)];
    return x;
}

// Gives the cell less one pixel on each side, which keeps the grid lines free, and returns its
// middle x. The row need not be in view: row 12 with topRow 10 and rows of 20 starts 40 below the
// top. The clamp keeps a column past the end from reading beyond the widths.
int CDlgGrid::GetCellRect(int row, int column, RECT* rect) const
{
    const int top = Rect().top + (row - m_list.topRow) * m_list.rowHeight;
    const int left = GetColumnLeft(column);
    *rect = RECT { left, top, left + m_widths[static_cast<size_t>(std::clamp(column, 0, kMaxColumns - 1))],
                   top + m_list.rowHeight };
    ::InflateRect(rect, -1, -1);
    return (rect->left + rect->right) / 2;
}

RECT CDlgGrid::GetCellRect(int row, int column) const
{
    RECT cell {};
    GetCellRect(row, column, &cell);
    return cell;
}

int CDlgGrid::GetScrollPage() const
{
    // One row less than fits, so a page step keeps a row in sight.
    return std::max<int>(m_list.visibleRows - 1, 1);
}

int CDlgGrid::FollowScrollBar()
{
    if (m_owner == nullptr || m_list.scrollBarId == 0)
        return 0;
    const int16_t top = m_owner->GetScrollPos(m_list.scrollBarId);
    if (top == m_list.topRow)
        return 0;
    // Pixels the rows move, negative for upward: from top row 3 to 5 with rows of 20 gives -40.
    const int moved = (m_list.topRow - top) * m_list.rowHeight;
    m_list.topRow = top;
    Invalidate();
    return moved;
}

void CDlgGrid::Invalidate() const
{
    if (m_owner != nullptr && m_owner->m_hWnd != nullptr)
        if (HWND grid = ::GetDlgItem(m_owner->m_hWnd, m_list.controlId))
            ::InvalidateRect(grid, nullptr, TRUE);
}

// Finds the cell under a point and returns its middle x. The row is set even on a miss and is not
// limited to rowCount; a column equal to columnCount tells the caller that no cell was hit.
int CDlgGrid::HitTest(POINT point, int* row, int* column, RECT* rect) const
{
    // With rows of 20, a dy from -1 to -20 gives -1 row; plain division would give 0 for -1 to -19
    // and take the header for the first row.
    const int dy = point.y - Rect().top;
    // Rounded toward minus infinity, so the header lies above the first shown row.
    const int rows = dy >= 0 ? dy / m_list.rowHeight : -((-dy + m_list.rowHeight - 1) / m_list.rowHeight);
    *row = m_list.topRow + rows;
    *column = m_list.columnCount;
    RECT cell {};
    int centre = 0;
    for (int c = 0; c < m_list.columnCount; ++c) {
        centre = GetCellRect(*row, c, &cell);
        // Grown back to the full cell, so points on the grid lines count too; neighbours do not
        // overlap because PtInRect leaves out the right and bottom edges.
        RECT hit = cell;
        ::InflateRect(&hit, 1, 1);
        if (::PtInRect(&hit, point)) {
            *column = c;
            if (rect != nullptr)
                *rect = cell;
            return centre;
        }
    }
    if (rect != nullptr)
        *rect = RECT {};
    return 0;
}

void CDlgGrid::Draw(BOOL drawRows)
{
    if (m_owner == nullptr)
        return;
    OwnerDrawScope scope(m_owner);
    DrawSunkenFrame(Rect().left, Rect().top - m_headerHeight, Rect().right + m_scrollRoom, Rect().bottom, false);
    if (CArtist* artist = Current().artist)
        artist->SetDrawMode(kDlgGridCopyMode);
    if (m_headerHeight > 0)
        DrawHeader();
    DrawLines(drawRows != FALSE);
}

void CDlgGrid::DrawLines(bool drawRows)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    for (int c = 0; c < m_list.columnCount; ++c) {
        const int16_t kind = m_lineKinds[static_cast<size_t>(c)];
        if (kind == kNoLine)
            continue;
        const int x = GetColumnLeft(c);
        if (kind == kBlackLine) {
            artist->SetBlackPen();
            artist->DrawLine(x, Rect().top, x, Rect().bottom);
        } else {
            artist->DrawGreyLine(x, Rect().top, x, Rect().bottom);
        }
    }
    for (int shown = 0; shown < m_list.visibleRows && m_list.topRow + shown < m_list.rowCount; ++shown) {
        if (drawRows)
            m_owner->DrawRow(m_list.topRow + shown, -1);
        if (m_rowLines != 0 && shown + 1 < m_list.visibleRows) {
            const int y = Rect().top + (shown + 1) * m_list.rowHeight;
            artist->DrawGreyLine(Rect().left + 1, y, Rect().right - 1, y);
        }
    }
}

void CDlgGrid::DrawHeader()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    const int top = Rect().top;
    artist->DrawCellEdge(Rect().left, top - m_headerHeight, Rect().right, top + 1);
    artist->PushFont();
    artist->SetFont(TitleFace(), kTitleSize, m_headerStyle);
    const int baseline = top + 1 - 4;
    for (int c = 0; c < m_list.columnCount; ++c) {
        const auto i = static_cast<size_t>(c);
        const int left = GetColumnLeft(c);
        const int right = left + m_widths[i];
        // With m_headerLineOption at 0 each column that has a line gets a black one in the header;
        // otherwise only columns of the black kind do.
        if (m_lineKinds[i] != kNoLine && (m_headerLineOption == 0 || m_lineKinds[i] == kBlackLine)) {
            artist->SetBlackPen();
            artist->DrawLine(left, top - m_headerHeight, left, top);
        }
        if (m_titleIds[i] == 0 && m_titleImages[i] == 0)
            continue;
        if (m_titleImages[i] != 0) {
            DrawStripImage(left + m_placements[i], top - 18, static_cast<int>(m_titleImages[i]), m_titleIds[i], 0);
            continue;
        }
        char title[256];
        LoadResString(static_cast<UINT>(m_titleIds[i]), title, sizeof title);
        if (m_placements[i] == -1)
            artist->DrawTextLeft(left + 3, baseline, title);
        else if (m_placements[i] == 0)
            artist->DrawTextCentered((left + right) / 2, baseline, title);
        else
            artist->DrawTextRight(right, baseline, title);
    }
    artist->PopFont();
}

// Moves the picture and redraws the uncovered strip. From top row 3 to 5 with six rows of 20 in
// view, the picture goes up 40 pixels and rows 9 and 10 are drawn; going back draws rows 3 and 4.
// The row is not checked against the range, and the scroll bar is not set here.
int CDlgGrid::ScrollToRow(int row)
{
    if (m_owner == nullptr || row == m_list.topRow)
        return 0;
    OwnerDrawScope scope(m_owner);
    const int oldTop = m_list.topRow;
    const int pixels = (oldTop - row) * m_list.rowHeight;
    RECT area = Rect();
    ::InflateRect(&area, -1, -1);
    // Right and bottom get their pixel back, so only the lines at the left and top edges stay out
    // of the scroll.
    ++area.right;
    ++area.bottom;
    RECT uncovered {};
    ScrollDCArea(area, 0, pixels, uncovered);
    CArtist* artist = Current().artist;
    if (artist != nullptr) {
        artist->PushClip();
        artist->SetClipRect(uncovered);
    }
    // Must follow the pixel count, which needs the old value, and precede the drawing, which
    // places rows by topRow.
    m_list.topRow = static_cast<int16_t>(row);
    DrawLines(false);
    // Only the rows that came into view are drawn again.
    const int shownEnd = std::min<int>(row + m_list.visibleRows, m_list.rowCount);
    int first = row;
    int last = shownEnd;
    if (row > oldTop)
        first = std::max(row, oldTop + m_list.visibleRows);
    else
        last = std::min(shownEnd, oldTop);
    for (int r = first; r < last; ++r)
        m_owner->DrawRow(r, -1);
    if (artist != nullptr)
        artist->PopClip();
    return pixels;
}

// Inverting makes a second call at the same top erase the frame, so TrackRowDrag must pair each
// drawing call with one that takes the frame away.
void CDlgGrid::DrawRowFrame(int top) const
{
    if (CArtist* artist = Current().artist) {
        const RECT frame { Rect().left, top, Rect().right, top + m_list.rowHeight };
        artist->SetDrawMode(kInvertMode);
        artist->DrawRect(frame);
        artist->SetDrawMode(kDlgGridCopyMode);
    }
}

// Drags a frame, not the row itself, and returns the row under the release, or the given row when
// the release is outside the grid.
int CDlgGrid::TrackRowDrag(int row)
{
    if (m_owner == nullptr)
        return row;
    OwnerDrawScope scope(m_owner);
    // The row follows the mouse messages in order from the press's own point; a poll that brings nothing scrolls
    // on while the pointer is above or below the grid.
    CHeldPress press(m_owner->m_hWnd);
    POINT start = press.Start();
    ScreenToView(&start);
    const int startTop = Rect().top + (row - m_list.topRow) * m_list.rowHeight;
    int shownTop = startTop;
    bool shown = true;
    DrawRowFrame(shownTop);
    POINT now = start;
    while (press.Next(&now)) {
        ScreenToView(&now);
        const bool inside = ::PtInRect(&Rect(), now) != FALSE;
        if (inside) {
            // The frame keeps its distance from the pointer: a row at 140 grabbed at 150 is framed
            // at 165 when the pointer is at 175, as long as that lies within the rectangle.
            const int top = std::clamp<int>(startTop + now.y - start.y, Rect().top, Rect().bottom - m_list.rowHeight);
            if (!shown || top != shownTop) {
                if (shown)
                    DrawRowFrame(shownTop);
                shownTop = top;
                DrawRowFrame(shownTop);
                shown = true;
            }
            continue;
        }
        // The frame goes before any scrolling, or the inverted pixels could move and a later erase
        // would miss them.
        if (shown) {
            DrawRowFrame(shownTop);
            shown = false;
        }
        const int id = m_list.scrollBarId;
        if (id == 0)
            continue;
        const int16_t pos = m_owner->GetScrollPos(id);
        if (now.y >= Rect().bottom && pos < m_owner->GetScrollMax(id))
            m_owner->SetScrollPos(id, static_cast<int16_t>(pos + 1));
        else if (now.y < Rect().top && pos > m_owner->GetScrollMin(id))
            m_owner->SetScrollPos(id, static_cast<int16_t>(pos - 1));
    }
    ScreenToView(&now);
    if (shown)
        DrawRowFrame(shownTop);
    // Counted from the present topRow, which may have changed since the press: 45 below the top
    // with rows of 20 and topRow 4 is row 6.
    if (::PtInRect(&Rect(), now))
        return m_list.topRow + (now.y - Rect().top) / m_list.rowHeight;
    return row;
}
