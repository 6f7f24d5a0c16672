/*
 * Lays the chord library out as a scrolling grid and keeps at most one cell selected. The grid
 * counts just the entries without a root offset, so a grid index has to pass through GetEntryIndex
 * before it is used on the library. Drawing, hit testing and scrolling share m_columns, which
 * RecalcGrid derives from the client width; it must run again when the width or the library
 * changes. Clicks and keys select through Select, which repaints the two cells concerned and puts
 * the chord code into the shared chord choice.
 */
#include "views/CChordView.h"

#include <algorithm>

#include "InstrMgr/CChordLib.h"
#include "app/CMainToolBar.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "edit/CChordTool.h"
#include "foundation/CurrentTool.h"
#include "items/CSuffix.h"
#include "views/CChordWnd.h"

IMPLEMENT_DYNAMIC(CChordView, CStdView)

namespace {
// The chords are drawn on middle C.
constexpr int kLowestPitch = 60;
} // namespace

BOOL CChordView::CreateView(CWnd* frame, int top)
{
    if (!CreateChildPane(frame, 0, top, 0, 0))
        return FALSE;
    m_doc = nullptr;
    m_selection = kNone;
    m_columns = kStartColumns;
    SetLineSize(kCellWidth, kCellHeight);
    RecalcGrid();
    return TRUE;
}

void CChordView::SetDocument(CVesDoc* doc)
{
    m_doc = doc;
    RecalcGrid();
}

CSuffix* CChordView::ListedEntry(int n) const
{
    const int index = GetEntryIndex(n);
    return index < 0 ? nullptr : GetChordLib().GetEntry(index);
}

int CChordView::GetChordCount() const
{
    const CChordLib& library = GetChordLib();
    int count = 0;
    for (int i = 0; i < library.GetCount(); ++i)
        if (const CSuffix* entry = library.GetEntry(i); entry != nullptr && !entry->HasRootOffset())
            ++count;
    return count;
}

// Counts n down over the entries the grid shows. If library entry 1 has a root offset, n = 1
// passes entry 0, skips entry 1 and returns 2.
int CChordView::GetEntryIndex(int n) const
{
    if (n < 0)
        return -1;
    const CChordLib& library = GetChordLib();
    for (int i = 0; i < library.GetCount(); ++i) {
        const CSuffix* entry = library.GetEntry(i);
        if (entry == nullptr || entry->HasRootOffset())
            continue;
        if (n-- == 0)
            return i;
    }
    return -1;
}

uint16_t CChordView::GetSelectedChordCode() const
{
    const CSuffix* entry = ListedEntry(m_selection);
    return entry != nullptr ? entry->GetCode() : 0;
}

// The edges are drawn in so that the grid lines stay outside the cell. Index 9 with 8 columns is
// row 1, column 1, which gives 101, 61, 198, 118.
RECT CChordView::GetCellRect(int index) const
{
    const int row = index / m_columns, column = index % m_columns;
    return RECT { kCellWidth * column + 1, kCellHeight * row + 1, kCellWidth * column + kCellWidth - 2,
                  kCellHeight * row + kCellHeight - 2 };
}

void CChordView::RecalcGrid()
{
    const int count = GetChordCount();
    // A library loaded with fewer chords leaves no selection behind its end.
    if (m_selection >= count) {
        m_selection = kNone;
        CurrentChordChoice().entry = 0;
    }
    if (m_hWnd == nullptr)
        return;
    RECT client {};
    GetClientRect(&client);
    // At least one column, however narrow the view, because GetCellRect and the key handling
    // divide by m_columns.
    m_columns = std::max<int>(1, (client.right - client.left) / kCellWidth);
    // Rounds up so that a part-filled last row counts: 20 chords in 6 columns give (20 + 5) / 6 =
    // 4 rows.
    const int rows = (count + m_columns - 1) / m_columns;
    SetContentRect(RECT { 0, 0, 0, std::max(rows * kCellHeight, kCellHeight) });
    InvalidateAll();
}

void CChordView::OnSize(UINT type, int cx, int cy)
{
    CStdView::OnSize(type, cx, cy);
    RecalcGrid();
}

void CChordView::InvalidateCell(int index)
{
    if (index < 0 || m_hWnd == nullptr)
        return;
    RECT cell = GetCellRect(index);
    InvalidateDocRect(&cell);
}

void CChordView::Select(int index)
{
    if (index < 0 || index >= GetChordCount() || index == m_selection)
        return;
    // The old cell is invalidated before m_selection changes, or its highlight would stay on
    // screen. With no selection, InvalidateCell ignores the -1.
    InvalidateCell(m_selection);
    m_selection = index;
    CurrentChordChoice().entry = static_cast<int16_t>(GetSelectedChordCode());
    InvalidateCell(m_selection);
}

void CChordView::MoveSelection(UINT key)
{
    const int s = m_selection, columns = m_columns, count = GetChordCount();
    int next = s;
    switch (key) {
    case '[':
    case '{':
        // The brackets wrap round the ends, while the arrows stop there. With no selection s is
        // -1, so this goes to the last chord and "]" to the first; in an empty grid Select refuses
        // the result.
        next = s - 1 < 0 ? count - 1 : s - 1;
        break;
    case ']':
    case '}':
        next = s + 1 >= count ? 0 : s + 1;
        break;
    case kKeyLeft:
        // Left and right stay within their row: with 8 columns, cell 8 gives 8 % 8 = 0 and does
        // not step back to cell 7.
        if (s % columns > 0)
            next = s - 1;
        break;
    case kKeyRight:
        if (s % columns < columns - 1 && s + 1 < count)
            next = s + 1;
        break;
    case kKeyUp:
        if (s - columns >= 0)
            next = s - columns;
        break;
    case kKeyDown:
        if (s + columns < count)
            next = s + columns;
        break;
    default:
        return;
    }
    Select(next);
    ScrollIntoView(m_selection);
}

void CChordView::ScrollIntoView(int index)
{
    if (index < 0 || m_hWnd == nullptr)
        return;
    RECT client {};
    GetClientRect(&client);
    const int visibleWidth = client.right - client.left, visibleHeight = client.bottom - client.top;
    POINT scroll {};
    GetScrollPoint(&scroll);
    POINT to = scroll;
    const int row = index / m_columns, column = index % m_columns;
    // Scrolls just far enough to show the whole row. With 200 visible pixels at scroll 0, row 4
    // ends at 300, so the top becomes (4 - 3 + 1) * 60 = 120 and row 4 fits.
    if (kCellHeight * row + kCellHeight > scroll.y + visibleHeight)
        to.y = (row - visibleHeight / kCellHeight + 1) * kCellHeight;
    else if (kCellHeight * row < scroll.y)
        to.y = kCellHeight * row;
    if (kCellWidth * column + kCellWidth > scroll.x + visibleWidth)
        to.x = (column - visibleWidth / kCellWidth + 1) * kCellWidth;
    else if (kCellWidth * column < scroll.x)
        to.x = kCellWidth * column;
    to.x = std::max<LONG>(to.x, 0);
    to.y = std::max<LONG>(to.y, 0);
    if (to.x != scroll.x || to.y != scroll.y) {
        ScrollToPoint(to);
        InvalidateAll();
    }
}

void CChordView::DrawArea(const RECT& update)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    const CChordLib& library = GetChordLib();
    const int zoom = artist->GetZoom();
    artist->SetZoom(100);
    artist->PushFont();
    artist->PushColor();
    artist->SetColor(CArtist::kBlack);
    const int count = GetChordCount();
    // Limits the work to rows the update touches: 130 to 250 covers rows 2 to 4.
    for (int r = std::max<int>(0, update.top / kCellHeight); r <= update.bottom / kCellHeight; ++r) {
        const int y = kCellHeight * r - 1;
        artist->DrawLine(update.left, y, update.right, y);
        for (int c = 0; c < m_columns; ++c) {
            const int x = kCellWidth * c + kCellWidth - 1;
            artist->DrawLine(x, update.top, x, update.bottom);
            const int index = r * m_columns + c;
            if (index < count)
                library.DrawChordInBox(kLowestPitch, ListedEntry(index), GetCellRect(index));
        }
    }
    // Inverted after the chords are drawn, since the highlight works on the pixels already there.
    if (m_selection >= 0 && m_selection < count)
        artist->InvertRect(GetCellRect(m_selection));
    artist->PopColor();
    artist->PopFont();
    artist->SetZoom(zoom);
}

void CChordView::OnClick(int x, int y, UINT)
{
    const int index = (y / kCellHeight) * m_columns + x / kCellWidth;
    if (x >= 0 && y >= 0 && index < GetChordCount())
        Select(index);
    TheMainToolBar().SetCurrentTool(kToolChords);
    // The tool gets the library index, not the grid index. A click past the last chord keeps the
    // selection but stores -1 here.
    CurrentTool().paletteCell = static_cast<int16_t>(GetEntryIndex(index));
    SetFocus();
    if (auto* window = dynamic_cast<CChordWnd*>(GetParentFrame()))
        window->Refresh(CChordWnd::kHintNameBox);
}
