/*
 * Turns presses, moves and releases in the controller lane into drawn values, ramps, erasures and
 * selections. A press that starts a gesture records its start and takes the capture; moves extend
 * the gesture only while the lane holds that capture, and otherwise do no more than update the tip
 * or cursor. The release hands the collected pixels to the lane, converted to times and values
 * where its calls want them, unless the flags mean cancel. Feedback is painted straight on the
 * window meanwhile, either inverted, so that a second pass removes it, or as solid bars that the
 * repaint after the release replaces.
 */
#include "views/CValueTool.h"

#include <algorithm>

#include "foundation/AppCursor.h"
#include "foundation/AutoScroll.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "score/CBarItem.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "views/CControllerView.h"

namespace {

constexpr COLORREF kDrawn = RGB(0, 255, 0);
constexpr COLORREF kErased = RGB(255, 0, 0);

} // namespace

/// Base

void CValueTool::CancelTracking(CWnd* view)
{
    // Runs the tool's own release, so a cancelled gesture takes the same way out as a finished
    // one. The point is a dummy: the cancel flags stop the release before anything is committed.
    OnLButtonUp(view, kCancelFlags, CPoint(0, 0));
}

CControllerView* CValueTool::Lane(CWnd* wnd)
{
    return dynamic_cast<CControllerView*>(wnd);
}

bool CValueTool::Captured(CWnd* wnd)
{
    // The null test matters: GetCapture gives null when nothing is captured, which a null wnd
    // would match.
    return wnd != nullptr && wnd->m_hWnd != nullptr && CWnd::GetCapture() == wnd;
}

int CValueTool::LaneBottom(CControllerView* lane)
{
    // A range of 127 at 2 values a pixel is 63 pixels high, so a lane of 100 pixels gives 63 and
    // one of 40 gives 40. The inner max keeps the divisor from being 0.
    return std::min<int32_t>(lane->GetValueRange() / std::max(lane->GetValuesPerPixel(), 1),
                             lane->GetLaneRect().Height());
}

void CValueTool::InvertLine(CControllerView* lane, CPoint from, CPoint to)
{
    if (lane == nullptr || lane->m_hWnd == nullptr || to.x == kNone) {
        return;
    }
    CClientDC dc(lane);
    // R2_NOT flips the pixels under the pen whatever its colour, which is why the same line drawn
    // again disappears.
    const int old = dc.SetROP2(R2_NOT);
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ oldPen = dc.SelectObject(pen);
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
    // The old pen goes back first, since a pen should not be deleted while a device context still
    // has it selected.
    if (oldPen != nullptr) {
        dc.SelectObject(oldPen);
    }
    dc.SetROP2(old);
}

/// Draw

CValueToolDraw::CValueToolDraw() : CValueTool(LoadAppCursor(kCursor)) {}

void CValueToolDraw::OnLButtonDown(CWnd* view, UINT flags, CPoint point)
{
    CControllerView* lane = Lane(view);
    if (lane == nullptr) {
        return;
    }
    const int width = std::max(lane->GetLaneRect().Width(), 0);
    m_columns.assign(static_cast<size_t>(width), 0);
    // The touched range starts crossed, so that the first point sets both ends: in a lane 200 wide
    // it goes from 199..0 to 50..50 at x 50.
    m_nFirstDirty = width - 1;
    m_nLastDirty = 0;
    m_bLineMode = (flags & MK_SHIFT) != 0;
    m_anchor = point;
    m_last = CPoint(kNone, kNone);
    m_nBottom = LaneBottom(lane);
    lane->SetCapture();
    // Draws the pressed point at once, so a click without a drag still counts. The capture must be
    // taken before this, or the move would stop after the tip.
    OnMouseMove(view, flags, point);
}

void CValueToolDraw::OnMouseMove(CWnd* view, UINT flags, CPoint point)
{
    CValueTool::OnMouseMove(view, flags, point);
    CControllerView* lane = Lane(view);
    if (lane == nullptr) {
        return;
    }
    lane->ShowTip(lane->XToTime(point.x), lane->PointToValue(point.y));
    if (!Captured(view)) {
        return;
    }
    if (m_bLineMode) {
        // The first pass removes the previous line and the second draws the new one. On the first
        // move m_last is no point yet, and the first pass does nothing.
        InvertLine(lane, m_anchor, m_last);
        InvertLine(lane, m_anchor, point);
        m_last = point;
        return;
    }
    const int count = static_cast<int>(m_columns.size());
    if (count <= 0) {
        return;
    }
    const int x = std::clamp<int>(point.x, 0, count - 1);
    const int y = std::clamp<int>(point.y, 0, m_nBottom);
    // The + 1 keeps a point drawn at the very top, y 0, apart from the 0 of an untouched column.
    m_columns[static_cast<size_t>(x)] = y + 1;
    m_nFirstDirty = std::min(m_nFirstDirty, x);
    m_nLastDirty = std::max(m_nLastDirty, x);
    // Velocities take the last value over the columns jumped over; the other kinds leave gaps there.
    if (m_last.x != kNone && std::abs(x - m_last.x) > 1 && lane->GetEventType() == 0) {
        const int32_t entry = m_columns[static_cast<size_t>(m_last.x)];
        // Only the columns strictly between are filled: a jump from x 10 at y 30 to x 14 gives
        // columns 11 to 13 the entry 31, while 14 keeps its own.
        for (int c = std::min<int>(x, m_last.x) + 1; c < std::max<int>(x, m_last.x); ++c) {
            m_columns[static_cast<size_t>(c)] = entry;
        }
    }
    if (lane->m_hWnd != nullptr) {
        CClientDC dc(lane);
        const int from = m_last.x != kNone ? std::min<int>(m_last.x, x) : x;
        const int to = m_last.x != kNone ? std::max<int>(m_last.x, x) : x;
        // At least a pixel high, so that a value drawn at the very bottom still shows.
        dc.FillSolidRect(from, y, to - from + 1, std::max(m_nBottom - y, 1), kDrawn);
    }
    m_last = CPoint(x, y);
}

void CValueToolDraw::OnLButtonUp(CWnd* view, UINT flags, CPoint point)
{
    CControllerView* lane = Lane(view);
    if (lane == nullptr || !Captured(view)) {
        return;
    }
    CValueTool::OnLButtonUp(view, flags, point);
    lane->Invalidate();
    const int count = static_cast<int>(m_columns.size());
    point.x = std::clamp<int>(point.x, 0, std::max(count - 1, 0));
    point.y = std::clamp<int>(point.y, 0, m_nBottom);
    if (!IsCancel(flags)) {
        if (m_bLineMode) {
            lane->CommitLine(m_anchor, m_last, point);
        } else if (m_nFirstDirty <= m_nLastDirty) {
            // Velocities go by the time span of the touched columns; the other kinds go by the
            // column entries, with the press and release points.
            if (lane->GetEventType() == 0) {
                lane->SetVelocities(lane->XToTime(m_nFirstDirty), lane->XToTime(m_nLastDirty), &m_columns, CPoint(),
                                    CPoint());
            } else {
                lane->ApplyValues(m_anchor, point.x, point.y, 1, m_columns);
            }
        }
    }
    // Reached after a cancel too. The next press sizes the columns anew from the lane's width at
    // that time.
    m_columns.clear();
    m_columns.shrink_to_fit();
}

/// Line

CValueToolLine::CValueToolLine() : CValueTool(LoadCursor(nullptr, IDC_CROSS)) {}

void CValueToolLine::OnLButtonDown(CWnd* view, UINT, CPoint point)
{
    CControllerView* lane = Lane(view);
    if (lane == nullptr) {
        return;
    }
    m_anchor = point;
    m_last = CPoint(kNone, kNone);
    m_nBottom = LaneBottom(lane);
    lane->SetCapture();
}

void CValueToolLine::OnMouseMove(CWnd* view, UINT flags, CPoint point)
{
    CValueTool::OnMouseMove(view, flags, point);
    CControllerView* lane = Lane(view);
    if (lane == nullptr) {
        return;
    }
    lane->ShowTip(lane->XToTime(point.x), lane->PointToValue(point.y));
    if (Captured(view)) {
        InvertLine(lane, m_anchor, m_last);
        InvertLine(lane, m_anchor, point);
        m_last = point;
    }
}

void CValueToolLine::OnLButtonUp(CWnd* view, UINT flags, CPoint point)
{
    CControllerView* lane = Lane(view);
    if (lane == nullptr || !Captured(view)) {
        return;
    }
    CValueTool::OnLButtonUp(view, flags, point);
    lane->Invalidate();
    if (IsCancel(flags)) {
        return;
    }
    point.x = std::clamp<int>(point.x, 0, std::max(lane->GetLaneRect().Width() - 1, 0));
    point.y = std::clamp<int>(point.y, 0, m_nBottom);
    // A release without a move leaves m_last at INT32_MIN, which must not reach CommitLine as a
    // coordinate. The draw tool's ramp needs no such test, because its press already runs a move.
    if (m_last.x == kNone) {
        m_last = point;
    }
    lane->CommitLine(m_anchor, m_last, point);
}

/// Erase

CValueToolErase::CValueToolErase() : CValueTool(LoadAppCursor(kCursor)), m_hNotHere(LoadAppCursor(kNotHereCursor)) {}

void CValueToolErase::OnLButtonDown(CWnd* view, UINT flags, CPoint point)
{
    CControllerView* lane = Lane(view);
    if (lane == nullptr || lane->GetEventType() == 0) {
        return;
    }
    // Starts crossed as in the draw tool, so the first point sets both ends.
    m_nFirstDirty = lane->GetLaneRect().Width();
    m_nLastDirty = 0;
    m_nLastX = kNone;
    lane->SetCapture();
    OnMouseMove(view, flags, point);
}

void CValueToolErase::OnMouseMove(CWnd* view, UINT flags, CPoint point)
{
    CControllerView* lane = Lane(view);
    if (lane == nullptr) {
        return;
    }
    if (lane->GetEventType() == 0) {
        // Velocities are never erased.
        SetCursor(m_hNotHere);
        return;
    }
    CValueTool::OnMouseMove(view, flags, point);
    lane->ShowTip(lane->XToTime(point.x), lane->PointToValue(point.y));
    if (!Captured(view)) {
        return;
    }
    // Held at 0 on the left and top only: a drag past the right edge stretches the range beyond
    // the lane's width.
    const int x = std::max<int>(point.x, 0), y = std::max<int>(point.y, 0);
    m_nFirstDirty = std::min(m_nFirstDirty, x);
    m_nLastDirty = std::max(m_nLastDirty, x);
    if (lane->m_hWnd != nullptr) {
        CClientDC dc(lane);
        const int from = m_nLastX != kNone ? std::min(m_nLastX, x) : x;
        const int to = m_nLastX != kNone ? std::max(m_nLastX, x) : x;
        dc.FillSolidRect(from, y, to - from + 1, std::max(lane->GetLaneRect().bottom - y, 1), kErased);
    }
    m_nLastX = x;
}

void CValueToolErase::OnLButtonUp(CWnd* view, UINT flags, CPoint point)
{
    CControllerView* lane = Lane(view);
    if (lane != nullptr && lane->GetEventType() == 0) {
        SetCursor(m_hNotHere);
        return;
    }
    if (lane == nullptr || !Captured(view)) {
        return;
    }
    CValueTool::OnLButtonUp(view, flags, point);
    lane->Invalidate();
    // Only the horizontal extent counts: a drag through x 40, 90 and 60 erases the times of 40 to
    // 90, whatever the pointer's height.
    if (!IsCancel(flags) && m_nFirstDirty <= m_nLastDirty) {
        lane->EraseValues(lane->XToTime(m_nFirstDirty), lane->XToTime(m_nLastDirty));
    }
}

/// Select

CValueToolSelect::CValueToolSelect() : CValueTool(LoadCursor(nullptr, IDC_ARROW)) {}

void CValueToolSelect::InvertBand(CControllerView* lane, const CRect& band)
{
    InvertOutline(lane, band, PS_DOT, 1);
}

void CValueToolSelect::OnLButtonDown(CWnd* view, UINT flags, CPoint point)
{
    CControllerView* lane = Lane(view);
    CVesDoc* doc = lane != nullptr ? lane->GetOwnerDoc() : nullptr;
    if (doc == nullptr) {
        return;
    }
    int32_t time = 0;
    CTrkBar* trkBar = nullptr;
    CBarItem* item = nullptr;
    int head = 0;
    if (lane->HitTest(point, &time, &trkBar, &item, &head)) {
        CSelect* selection = doc->GetSelection();
        const auto part = static_cast<int16_t>(head);
        // A plain click replaces the selection with the hit part; with Shift or Ctrl it toggles
        // that part and leaves the rest. Either way the click is finished here: no capture is
        // taken, so the moves and release that follow start no band.
        if ((flags & (MK_SHIFT | MK_CONTROL)) == 0) {
            selection->Clear();
            selection->SelectItem(item, part, trkBar);
        } else if (item->IsSelected(part)) {
            selection->DeselectItem(item, part, trkBar);
        } else {
            selection->SelectItem(item, part, trkBar);
        }
        doc->SelectInView(lane);
        lane->Invalidate();
        return;
    }
    lane->SetCapture();
    // Left and top stay the anchor while right and bottom follow the pointer, so a drag up or to
    // the left gives a reversed rectangle until the release normalizes it.
    m_band = CRect(point, point);
}

void CValueToolSelect::OnMouseMove(CWnd* view, UINT flags, CPoint point)
{
    CValueTool::OnMouseMove(view, flags, point);
    CControllerView* lane = Lane(view);
    if (lane == nullptr) {
        return;
    }
    if (!Captured(view)) {
        lane->ShowTip(lane->XToTime(point.x), lane->PointToValue(point.y));
        return;
    }
    // The old band has to be inverted away before scrolling, which changes both the picture and
    // the band's anchor; a later second pass would not match the first.
    InvertBand(lane, m_band);
    const bool scrolled = AutoScroll(lane, point);
    m_band.right = point.x;
    m_band.bottom = point.y;
    InvertBand(lane, m_band);
    if (scrolled) {
        // Asks for another move after the delay, so the lane goes on scrolling under a pointer
        // that rests past the edge. It ends when no scroll step succeeds.
        PostAutoScrollMove(lane->m_hWnd, nullptr, kAutoScrollDelay);
    }
}

bool CValueToolSelect::AutoScroll(CControllerView* lane, CPoint& point)
{
    const CRect client = lane->GetLaneRect();
    bool scrolled = false;
    if (point.x < client.left || point.x >= client.right) {
        const bool left = point.x < client.left;
        point.x = left ? client.left : std::max(client.right - 1, 0);
        const int32_t time = lane->GetScrollTime();
        if (lane->ScrollStep(MAKEWORD(left ? SB_LINELEFT : SB_LINERIGHT, 0xFF))) {
            // After the scroll, TimeToX of the old left-edge time tells how far the content moved:
            // if that time is now at x -20, an anchor at 100 goes to 80.
            m_band.left += lane->TimeToX(time);
            scrolled = true;
        }
    }
    if (point.y < client.top || point.y >= client.bottom) {
        const bool up = point.y < client.top;
        point.y = up ? client.top : std::max(client.bottom - 1, 0);
        const int32_t top = lane->GetTopValue();
        if (lane->ScrollStep(MAKEWORD(0xFF, up ? SB_LINEUP : SB_LINEDOWN))) {
            // Raising the top value moves the content down: 12 values at 4 a pixel shift the
            // anchor by 3 pixels.
            m_band.top += (lane->GetTopValue() - top) / std::max(lane->GetValuesPerPixel(), 1);
            scrolled = true;
        }
    }
    return scrolled;
}

void CValueToolSelect::OnLButtonUp(CWnd* view, UINT flags, CPoint point)
{
    CControllerView* lane = Lane(view);
    CVesDoc* doc = lane != nullptr ? lane->GetOwnerDoc() : nullptr;
    if (lane == nullptr || !Captured(view)) {
        return;
    }
    CValueTool::OnLButtonUp(view, flags, point);
    if (IsCancel(flags) || doc == nullptr) {
        lane->Invalidate();
        return;
    }
    InvertBand(lane, m_band);
    // A plain band replaces the selection, while Shift or Ctrl keeps what was there. A plain click
    // on empty space comes here as a band of no size, so it clears the selection and moves the
    // cursor to its time.
    if ((flags & (MK_SHIFT | MK_CONTROL)) == 0) {
        doc->GetSelection()->Clear();
        lane->Invalidate();
    }
    CRect band(m_band);
    band.NormalizeRect();
    const int32_t t0 = std::max<int32_t>(lane->XToTime(band.left), 0), t1 = lane->XToTime(band.right);
    const int32_t top = lane->GetTopValue(), step = lane->GetValuesPerPixel();
    // y grows downwards, so the band's bottom gives the low value: with 127 at the top and 2
    // values a pixel, a band from y 20 to 50 covers 27 to 87.
    const int32_t low = std::clamp<int32_t>(top - band.bottom * step, 0, top);
    const int32_t high = std::clamp<int32_t>(top - band.top * step, 0, top);
    doc->SetCursorTime(t0);
    lane->SelectRange(t0, t1, low, high, (flags & MK_CONTROL) != 0);
}

/// Scrub

CValueToolScrub::CValueToolScrub() : CValueTool(LoadAppCursor(CValueToolDraw::kCursor)) {}
