/*
 * Draws the strip of column headers above the track grid and lets the mouse resize or reorder the
 * columns. The column table belongs to CTrackView and is shared, so a drag changes it directly and
 * then has the parent window refresh. Strip positions become grid positions by adding ScrollX, and
 * drawing subtracts it again. Both drags run their own loop until the button is released, showing
 * their progress with marks that a second drawing removes.
 */
#include "views/CTVLabels.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawHelpers.h"
#include "edit/CNumeric.h"
#include "foundation/AppCursor.h"
#include "foundation/InputState.h"
#include "foundation/ResString.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "views/CTrackView.h"
#include "views/CTrackWnd.h"

IMPLEMENT_DYNAMIC(CTVLabels, CView)

namespace {

constexpr int kStripWidth = 10000;
constexpr int kTVLabelsInvertMode = 6;
constexpr int kTVLabelsCopyMode = 13;

// Measures in the artist's current font, so the caller must select the bold label font first. A
// column without a header, or a missing artist, gives 0.
int HeaderWidth(const CTrackView::Column& column)
{
    CArtist* artist = Current().artist;
    if (column.header < 0 || artist == nullptr)
        return 0;
    char text[32];
    LoadResString(static_cast<UINT>(CTrackView::kHeaderStrings + column.header), text, sizeof text);
    return artist->GetTextWidth(text);
}

} // namespace

BOOL CTVLabels::CreateStrip(CWnd* frame, CTrackView* owner)
{
    m_owner = owner;
    const RECT rect { 0, 0, kStripWidth, CTrackView::kLabelsHeight };
    return Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, frame, 0, nullptr);
}

// Answers 0 until the grid has a window, so the strip can be drawn before then.
int CTVLabels::ScrollX() const
{
    return m_owner != nullptr && m_owner->m_hWnd != nullptr ? m_owner->GetScrollPosition().x : 0;
}

void CTVLabels::OnDraw(CDC* dc)
{
    CDrawDCScope drawing(dc);
    CArtist* artist = Current().artist;
    RECT client {};
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    DrawEdgeRect(client, false);
    DrawStripImage(1, 1, kHeaderImages, kHeaderImage, kTVLabelsCopyMode);
    if (artist == nullptr)
        return;
    const int shift = -ScrollX();
    artist->PushFont();
    artist->SelectLabelFont();
    // Starts from the label font's own description and adds bold; PushFont and PopFont keep the
    // change from reaching later drawing.
    FontSpec bold = artist->GetFontSpec();
    bold.style |= FontSpec::kBold;
    artist->SetFontSpec(bold);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    const auto& columns = CTrackView::Columns();
    // The first two positions get neither a divider nor a header text.
    for (int p = 2; p < CTrackView::kColumnCount; ++p) {
        const int left = CTrackView::ColumnLeft(p) + shift;
        const int width = columns[static_cast<size_t>(p)].width;
        CPen dark(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        CPen white(PS_SOLID, 1, RGB(255, 255, 255));
        HGDIOBJ old = dc->SelectObject(&dark);
        dc->MoveTo(left, 1);
        dc->LineTo(left, CTrackView::kLabelsHeight - 1);
        dc->SelectObject(&white);
        dc->MoveTo(left + 1, 1);
        dc->LineTo(left + 1, CTrackView::kLabelsHeight - 1);
        // The old pen goes back before the two local pens are destroyed at the end of the pass, as
        // GDI requires.
        dc->SelectObject(old);
        if (columns[static_cast<size_t>(p)].header >= 0) {
            char text[32];
            LoadResString(static_cast<UINT>(CTrackView::kHeaderStrings + columns[static_cast<size_t>(p)].header), text,
                          sizeof text);
            artist->DrawTextCentered(left + width / 2, CTrackView::kLabelsHeight - 5, text);
        }
    }
    artist->PopFont();
}

// Accepts one pixel on either side of a column's right edge: with the edge at 120 and the grid
// scrolled by 50, x from 69 to 71 hits. Answers -1 when no edge is near, and the leftmost where
// bands overlap.
int CTVLabels::ResizeColumnAt(int x) const
{
    const int at = x + ScrollX();
    for (int p = kFirstResizable; p < CTrackView::kColumnCount; ++p) {
        const int right = CTrackView::ColumnLeft(p + 1);
        if (at >= right - 1 && at <= right + 1)
            return p;
    }
    return -1;
}

int CTVLabels::MoveColumnAt(int x) const
{
    const int p = CTrackView::ColumnAt(x + ScrollX());
    return p >= kFirstMovable ? p : -1;
}

void CTVLabels::OnMouseMove(UINT, CPoint point)
{
    if (ResizeColumnAt(point.x) >= 0)
        SetAppCursor(kResizeCursor);
    else
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
}

// The resize test comes first because the edge bands lie inside the columns, where the move test
// would claim them too.
void CTVLabels::OnLButtonDown(UINT, CPoint point)
{
    EndActiveNumeric();
    POINT start { point.x, point.y };
    // Presses are compared with the columns as drawn, that is shifted by the grid's scroll position.
    if (const int p = ResizeColumnAt(point.x); p >= 0)
        Resize(p, start);
    else if (const int q = MoveColumnAt(point.x); q >= 0)
        Move(q, start);
}

void CTVLabels::Resize(int position, POINT start)
{
    CClientDC dc(this);
    CDrawDCScope drawing(&dc);
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    artist->PushFont();
    artist->SelectLabelFont();
    FontSpec bold = artist->GetFontSpec();
    bold.style |= FontSpec::kBold;
    artist->SetFontSpec(bold);
    auto& column = CTrackView::Columns()[static_cast<size_t>(position)];
    // A column cannot become narrower than its bold header plus 4 pixels, or just 4 when it has no
    // header.
    const int least = HeaderWidth(column) + 4;
    artist->PopFont();
    const int left = CTrackView::ColumnLeft(position) - ScrollX();
    int width = column.width;
    artist->SetDrawMode(kTVLabelsInvertMode);
    // Drawn in invert mode, so drawing the line again at the same place removes it; each change of
    // width needs a mark before and after.
    auto mark = [&] { artist->DrawLine(left + width, 0, left + width, CTrackView::kLabelsHeight); };
    mark();
    CHeldPress press(m_hWnd);
    POINT now {};
    int shown = width;
    while (press.Next(&now)) {
        ScreenToClient(&now);
        // Counted from the unchanged stored width and the whole drag, so rounding or limits do not
        // add up: a width of 60 pressed at x 200 and dragged to 230 gives 90.
        const int next = std::max(least, column.width + static_cast<int>(now.x - start.x));
        if (next != shown) {
            mark();
            width = shown = next;
            mark();
        }
    }
    width = shown;
    mark();
    ScreenToClient(&now);
    width = std::max(least, column.width + static_cast<int>(now.x - start.x));
    // The artist is shared, so the normal drawing mode must be restored before anything else
    // draws.
    artist->SetDrawMode(kTVLabelsCopyMode);
    column.width = static_cast<int16_t>(width);
    Invalidate(TRUE);
    RefreshWindow();
}

// Drags an outline of the column and moves it in the table only on release, to the position under
// the mouse, not under the outline.
void CTVLabels::Move(int position, POINT start)
{
    CClientDC dc(this);
    CDrawDCScope drawing(&dc);
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    const int scroll = ScrollX();
    const int left = CTrackView::ColumnLeft(position) - scroll;
    const int width = CTrackView::Columns()[static_cast<size_t>(position)].width;
    int dx = 0;
    artist->SetDrawMode(kTVLabelsInvertMode);
    auto outline = [&] { artist->FrameRect(RECT { left + dx, 1, left + dx + width, 1 + CTrackView::kRowHeight }); };
    outline();
    CHeldPress press(m_hWnd);
    POINT now {};
    while (press.Next(&now)) {
        ScreenToClient(&now);
        // Redraws only when the offset changes, which avoids flicker while the mouse rests.
        if (now.x - start.x != dx) {
            outline();
            dx = now.x - start.x;
            outline();
        }
    }
    outline();
    artist->SetDrawMode(kTVLabelsCopyMode);
    ScreenToClient(&now);
    // Back to grid coordinates for ColumnAt. Left of the grid means the first movable position,
    // and a place where ColumnAt finds no column means the last.
    const int x = now.x + scroll;
    int target = x < 1 ? kFirstMovable : CTrackView::ColumnAt(x);
    if (target < 0)
        target = CTrackView::kColumnCount - 1;
    // The fixed columns at the left cannot be a target; a drop on one goes to the first movable
    // position.
    target = std::max(target, kFirstMovable);
    if (target != position)
        CTrackView::MoveColumn(position, target);
    Invalidate(TRUE);
    RefreshWindow();
}

// The grid must be rebuilt too, since it shares the column table; under any other kind of parent
// nothing happens.
void CTVLabels::RefreshWindow()
{
    if (auto* frame = dynamic_cast<CTrackWnd*>(GetParent()))
        frame->Refresh(CTrackView::kHintRebuild);
}
