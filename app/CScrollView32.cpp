/*
 * Scrolls a view in device units, with 64-bit steps where 32-bit sums or products could overflow.
 * SetScrollSizes stores the extents and UpdateBars derives the bars and their ranges from them.
 * Bar messages pass through TrackThumb and OnScroll, wheel messages through DoMouseWheel, and both
 * meet in OnScrollBy, which clamps the target. ScrollDevicePosition then sets the bars and shifts
 * the window contents. The scroll bars themselves hold the current position, so it is read back
 * from them whenever it is needed.
 */
#include "app/CScrollView32.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/app/CSplitterWnd.h"
#include "platform/app/ScrollBarLayout.h"
#include "platform/core/MulDiv.h"
#include "platform/dlg/CScrollBar.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CScrollView32, CView)

namespace {

// One word carries a code for both axes, horizontal in the low byte and vertical in the high byte.
// The handlers put 0xFF in the byte of the other axis, which matches no scroll code and leaves
// that axis still.
int ScrollCode(int axisCode, UINT scrollCode)
{
    return axisCode == SB_HORZ ? LOBYTE(scrollCode) : HIBYTE(scrollCode);
}

} // namespace

UINT GetMouseScrollLines(bool force)
{
    // The system setting is read on the first call and then kept; force reads it again.
    static bool known = false;
    static UINT lines = 3;
    if (!known || force) {
        // No wheel driver window or registry value on this platform: the system's own setting, else 3.
        UINT value = 3;
        if (SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &value, 0))
            lines = value;
        else
            lines = 3;
        known = true;
    }
    return lines;
}

void CScrollView32::SetScrollSizes(int mapMode, SIZE total, SIZE page, SIZE line)
{
    const int oldMode = m_mapMode;
    m_mapMode = mapMode;
    m_totalLog = total;
    // The sizes are device units as they stand.
    m_totalDev = CSize(total.cx, std::abs(total.cy));
    m_pageDev = CSize(page.cx, std::abs(page.cy));
    m_lineDev = CSize(line.cx, std::abs(line.cy));
    // A zero page becomes a tenth of the total and a zero line a tenth of the page: a total of
    // 5000 gives 500 and 50.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    if (m_hWnd) {
        UpdateBars();
        if (oldMode != m_mapMode)
            Invalidate(TRUE);
    }
}

void CScrollView32::SetScaleToFitSize(SIZE total)
{
    m_mapMode = kScaleToFit;
    m_totalLog = total;
    // The bars go away before the client area is measured, so the space they took counts as part
    // of it.
    if (m_hWnd && (GetStyle() & (WS_HSCROLL | WS_VSCROLL))) {
        SetScrollPos(SB_HORZ, 0);
        SetScrollPos(SB_VERT, 0);
        ShowScrollBar(SB_BOTH, FALSE);
    }
    RECT rc {};
    if (m_hWnd)
        GetClientRect(&rc);
    // The total equals the client area, which leaves nothing to scroll.
    m_totalDev = CSize(rc.right, rc.bottom);
    if (m_hWnd) {
        UpdateBars();
        Invalidate(TRUE);
    }
}

CPoint CScrollView32::GetDeviceScrollPosition() const
{
    CPoint pt(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
    if (m_center) {
        RECT rc;
        GetClientRect(&rc);
        // Content smaller than the window gets a negative position of half the spare room: 600 in
        // a client of 800 gives -100.
        if (m_totalDev.cx < rc.right)
            pt.x = -((rc.right - m_totalDev.cx) / 2);
        if (m_totalDev.cy < rc.bottom)
            pt.y = -((rc.bottom - m_totalDev.cy) / 2);
    }
    return pt;
}

CPoint CScrollView32::GetScrollPosition() const
{
    if (m_mapMode == kScaleToFit)
        return CPoint(0, 0);
    // Only the text mode is drawn here: device and logical units agree.
    return GetDeviceScrollPosition();
}

void CScrollView32::GetScrollBarSizes(CSize& barSizes)
{
    GetWindowScrollBarSizes(*this, barSizes);
}

BOOL CScrollView32::GetTrueClientSize(CSize& client, CSize& barSizes)
{
    return GetWindowTrueClientSize(*this, client, barSizes);
}

void CScrollView32::GetScrollBarState(CSize client, CSize& needBars, CSize& range, CPoint& move, BOOL insideClient)
{
    CalcScrollBarState(*this, m_totalDev, GetDeviceScrollPosition(), client, needBars, range, move, insideClient);
}

void CScrollView32::UpdateBars()
{
    // Showing or hiding a bar changes the client size, and the resulting OnSize would come back
    // here. The flag stops that recursion, so every way out below has to clear it.
    if (m_insideUpdate || !m_hWnd)
        return;
    m_insideUpdate = 1;
    CSize client;
    CSize bars;
    BOOL inside = TRUE;
    RECT parentRect {};
    CWnd* parent = GetParent();
    // A parent that answers this message dictates the available rectangle; otherwise the view
    // measures its own client area.
    if (parent != nullptr && parent->SendMessage(WM_RECALCPARENT, 0, reinterpret_cast<LPARAM>(&parentRect)) != 0) {
        client = CSize(parentRect.right - parentRect.left, parentRect.bottom - parentRect.top);
        GetScrollBarSizes(bars);
        inside = FALSE;
    } else if (!GetTrueClientSize(client, bars)) {
        RECT rc;
        GetClientRect(&rc);
        if (rc.right > 0 && rc.bottom > 0)
            ShowScrollBar(SB_BOTH, FALSE);
        m_insideUpdate = 0;
        return;
    }
    CSize need;
    CSize range;
    CPoint move;
    GetScrollBarState(client, need, range, move, inside);
    // A bar takes its strip from the other axis: the horizontal one costs height, the vertical one
    // width.
    if (need.cx)
        client.cy -= bars.cy;
    if (need.cy)
        client.cx -= bars.cx;
    // This must come before the new ranges are set. If a shrinking range clipped the position
    // first, ScrollDevicePosition would see no difference and leave the window contents unshifted.
    ScrollDevicePosition(move);
    const struct {
        int bar;
        BOOL needed;
        LONG total;
        LONG clientSize;
        LONG CSize::*page;
        LONG rangeSize;
    } axes[] = { { SB_HORZ, need.cx, m_totalDev.cx, client.cx, &CSize::cx, range.cx },
                 { SB_VERT, need.cy, m_totalDev.cy, client.cy, &CSize::cy, range.cy } };
    for (const auto& a : axes) {
        ShowScrollBar(static_cast<UINT>(a.bar), a.needed);
        if (!a.needed)
            continue;
        SCROLLINFO info {};
        info.cbSize = sizeof info;
        info.fMask = SIF_PAGE | SIF_RANGE;
        info.nMin = 0;
        // The maximum is inclusive, and the page size reduces how far the thumb can go: a total of
        // 1000 with a client of 300 allows positions up to 999 - 300 + 1 = 700.
        info.nMax = a.total - 1;
        info.nPage = static_cast<UINT>(std::max<LONG>(a.clientSize, 0));
        if (!SetScrollInfo(a.bar, &info, TRUE))
            SetScrollRange(a.bar, 0, a.rangeSize, TRUE);
        // From here on a page step is the visible extent, replacing the value from SetScrollSizes
        // on this axis.
        m_pageDev.*a.page = a.clientSize;
    }
    m_insideUpdate = 0;
}

// Maps the mouse linearly onto the scroll range, leaving a margin at both ends where the result is
// the minimum or maximum. With 800 pixels between the margins, a mouse 400 past the first one
// gives 50000 in a range of 0 to 100000.
int32_t CScrollView32::ThumbPositionFromMouse(int32_t mouse, int32_t clientExtent, int32_t minimum, int32_t maximum)
{
    const int32_t shrunk = clientExtent - 2 * kThumbMargin;
    // A view too narrow for the bar's ends has no width to divide by.
    if (shrunk <= 0 || mouse <= kThumbMargin)
        return minimum;
    if (mouse >= clientExtent - kThumbMargin)
        return maximum;
    // Long scores at high zoom: the product does not fit in 32 bits.
    const int64_t position =
        static_cast<int64_t>(mouse - kThumbMargin) * (static_cast<int64_t>(maximum) - minimum) / shrunk;
    return static_cast<int32_t>(std::clamp<int64_t>(minimum + position, minimum, maximum));
}

int32_t CScrollView32::TrackThumb(int bar, UINT code, UINT pos)
{
    int32_t& offset = bar == SB_HORZ ? m_thumbOffsetX : m_thumbOffsetY;
    int minimum = 0;
    int maximum = 0;
    GetScrollRange(bar, &minimum, &maximum);
    const int current = GetScrollPos(bar);
    // Scroll messages carry the thumb position in 16 bits, so longer ranges take it from the
    // cursor instead. Any other code, such as the end of a drag, forgets the grab offset and
    // passes pos through.
    if (code != SB_THUMBTRACK || static_cast<int64_t>(maximum) - minimum <= 32767) {
        offset = kNoThumbDrag;
        return static_cast<int32_t>(pos);
    }
    POINT cursor {};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    RECT client;
    GetClientRect(&client);
    const int32_t position = bar == SB_HORZ
                                 ? ThumbPositionFromMouse(cursor.x, client.right - client.left, minimum, maximum)
                                 : ThumbPositionFromMouse(cursor.y, client.bottom - client.top, minimum, maximum);
    // The first track message of a drag keeps the thumb where it was grabbed.
    if (offset == kNoThumbDrag)
        offset = current - position;
    // If the bar stood at 40000 when the mouse mapped to 39500, the offset stays 500 for the whole
    // drag, and a later 41000 gives 41500. The sum may leave the range; OnScrollBy clamps it.
    return position + offset;
}

void CScrollView32::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // A null bar means the window's own scroll bar. Messages from controls other than this view's
    // bar are ignored.
    if (bar != nullptr && bar != GetScrollBarCtrl(SB_HORZ))
        return;
    const int32_t position = TrackThumb(SB_HORZ, code, pos);
    OnScroll(MAKEWORD(code, 0xFF), static_cast<UINT>(position), TRUE);
}

void CScrollView32::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (bar != nullptr && bar != GetScrollBarCtrl(SB_VERT))
        return;
    const int32_t position = TrackThumb(SB_VERT, code, pos);
    OnScroll(MAKEWORD(0xFF, code), static_cast<UINT>(position), TRUE);
}

BOOL CScrollView32::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    const int axes[2] = { SB_HORZ, SB_VERT };
    int64_t delta[2] = { 0, 0 };
    for (int i = 0; i < 2; ++i) {
        const int bar = axes[i];
        const int64_t old = GetScrollPos(bar);
        const int64_t line = i == 0 ? m_lineDev.cx : m_lineDev.cy;
        const int64_t page = i == 0 ? m_pageDev.cx : m_pageDev.cy;
        int64_t now = old;
        switch (ScrollCode(bar, scrollCode)) {
        case SB_LINEUP:
            now -= line;
            break;
        case SB_LINEDOWN:
            now += line;
            break;
        case SB_PAGEUP:
            now -= page;
            break;
        case SB_PAGEDOWN:
            now += page;
            break;
        case SB_THUMBTRACK:
            // The cast restores the sign of a tracked position below zero, which travelled here as
            // unsigned.
            now = static_cast<int32_t>(pos);
            break;
        case SB_TOP:
            now = 0;
            break;
        case SB_BOTTOM:
            // Aims past any possible end and relies on OnScrollBy to stop at the real limit.
            now = 0x7FFFFFFF;
            break;
        default:
            break;
        }
        delta[i] = std::clamp<int64_t>(now - old, INT_MIN, INT_MAX);
    }
    const BOOL moved = OnScrollBy(CSize(static_cast<LONG>(delta[0]), static_cast<LONG>(delta[1])), doScroll);
    if (moved && doScroll)
        UpdateWindow();
    return moved;
}

BOOL CScrollView32::OnScrollBy(CSize size, BOOL doScroll)
{
    const DWORD style = GetStyle();
    CScrollBar* vertical = GetScrollBarCtrl(SB_VERT);
    CScrollBar* horizontal = GetScrollBarCtrl(SB_HORZ);
    // An axis moves only if it has an enabled bar control or, without a control, the window's own
    // bar style.
    if ((vertical != nullptr && !vertical->IsWindowEnabled()) || (vertical == nullptr && !(style & WS_VSCROLL)))
        size.cy = 0;
    if ((horizontal != nullptr && !horizontal->IsWindowEnabled()) || (horizontal == nullptr && !(style & WS_HSCROLL)))
        size.cx = 0;
    const int xOld = GetScrollPos(SB_HORZ);
    const int yOld = GetScrollPos(SB_VERT);
    // The sum is formed in 64 bits so that a huge distance cannot wrap round before it is clamped.
    const int64_t x =
        std::clamp<int64_t>(static_cast<int64_t>(xOld) + size.cx, 0, std::max(0, GetScrollLimit(SB_HORZ)));
    const int64_t y =
        std::clamp<int64_t>(static_cast<int64_t>(yOld) + size.cy, 0, std::max(0, GetScrollLimit(SB_VERT)));
    if (x == xOld && y == yOld)
        return FALSE;
    // Without doScroll the call just reports whether the position would change.
    if (doScroll)
        ScrollDevicePosition(POINT { static_cast<LONG>(x), static_cast<LONG>(y) });
    return TRUE;
}

void CScrollView32::ScrollToPosition(POINT position)
{
    POINT pt = position;
    // Clamps as OnScrollBy does, but without asking whether the bars are present or enabled.
    pt.x = std::clamp<LONG>(pt.x, 0, std::max(0, GetScrollLimit(SB_HORZ)));
    pt.y = std::clamp<LONG>(pt.y, 0, std::max(0, GetScrollLimit(SB_VERT)));
    ScrollDevicePosition(pt);
}

void CScrollView32::ScrollDevicePosition(POINT position)
{
    const int xOld = GetScrollPos(SB_HORZ);
    const int yOld = GetScrollPos(SB_VERT);
    SetScrollPos(SB_HORZ, position.x, TRUE);
    SetScrollPos(SB_VERT, position.y, TRUE);
    // The bars may clip what they are given, so the window shifts by the distance they really
    // moved and the picture stays in step with the thumbs.
    const int x = GetScrollPos(SB_HORZ);
    const int y = GetScrollPos(SB_VERT);
    if (x != xOld || y != yOld)
        ScrollWindow(xOld - x, yOld - y);
}

BOOL CScrollView32::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // A wheel turn with Shift or Control, or in a pane of a splitter, is reported as not handled
    // here. DoMouseWheel has neither test and can be called directly.
    if (flags & (MK_SHIFT | MK_CONTROL))
        return FALSE;
    if (GetParent() != nullptr && GetParent()->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
        return FALSE;
    return DoMouseWheel(flags, delta, point);
}

BOOL CScrollView32::DoMouseWheel(UINT, short delta, CPoint)
{
    const DWORD style = GetStyle();
    auto takes = [&](int bar, DWORD barStyle) {
        CScrollBar* control = GetScrollBarCtrl(bar);
        return (control != nullptr && control->IsWindowEnabled()) || (style & barStyle) != 0;
    };
    bool vertical;
    // The wheel scrolls vertically where it can and turns to the horizontal axis only when there
    // is no usable vertical bar.
    if (takes(SB_VERT, WS_VSCROLL))
        vertical = true;
    else if (takes(SB_HORZ, WS_HSCROLL))
        vertical = false;
    else
        return FALSE;
    const UINT lines = GetMouseScrollLines();
    const int page = vertical ? m_pageDev.cy : m_pageDev.cx;
    const int line = vertical ? m_lineDev.cy : m_lineDev.cx;
    // Turning the wheel forward gives a positive delta and must lower the position, hence the
    // minus: at 3 lines per notch, a delta of 120 gives -3.
    const int notches = MulDiv(-delta, static_cast<int>(lines == WHEEL_PAGESCROLL ? 1 : lines), WHEEL_DELTA);
    int move;
    if (notches == -1 || lines == WHEEL_PAGESCROLL) {
        move = delta > 0 ? -page : page;
    } else {
        // With a line of 20, a count of -3 moves by -60; the distance is capped at one page.
        move = std::min(std::abs(notches * line), page) * (notches < 0 ? -1 : 1);
    }
    const BOOL moved = OnScrollBy(vertical ? CSize(0, move) : CSize(move, 0), TRUE);
    if (moved)
        UpdateWindow();
    return moved;
}

void CScrollView32::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    // The score view draws into page panes moved as a whole: the origin stays where it is.
    CView::OnPrepareDC(dc, info);
}

void CScrollView32::CalcWindowRect(LPRECT clientRect, UINT adjustType)
{
    // Where the content exceeds the rectangle, the window is made larger by a bar's thickness, so
    // that the bar does not eat into the requested client area.
    if (adjustType == adjustOutside && m_mapMode != kScaleToFit) {
        CSize bars;
        GetScrollBarSizes(bars);
        if (m_totalDev.cy > clientRect->bottom - clientRect->top)
            clientRect->right += bars.cx;
        if (m_totalDev.cx > clientRect->right - clientRect->left)
            clientRect->bottom += bars.cy;
    }
    CView::CalcWindowRect(clientRect, adjustType);
}

void CScrollView32::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    // In scale-to-fit mode the extents follow the client area and must be taken anew, while
    // otherwise only the bars depend on the window size.
    if (m_mapMode == kScaleToFit)
        SetScaleToFitSize(m_totalLog);
    else
        UpdateBars();
}
