/*
 * Keeps a window's scroll position, scroll bars and drawing origin in step with a content size
 * held in device units. Callers set that size; UpdateBars then decides which bars are needed and
 * sets their ranges, and OnSize repeats this when the window changes. Bar messages pass through
 * OnScroll and wheel turns through DoMouseWheel, and both end in OnScrollBy, which limits the
 * move, shifts the image and stores the new position. The position lives in the bars alone, and
 * OnPrepareDC reads it back to offset drawing.
 */
#include "platform/app/CScrollView.h"

#include <algorithm>
#include <climits>

#include "platform/app/CSplitterWnd.h"
#include "platform/app/ScrollBarLayout.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CScrollView, CView)

const SIZE CScrollView::sizeDefault { 0, 0 };

namespace {
// Stored in m_nMapMode in place of a mapping mode; the methods below test for it to leave out bars
// and offset.
constexpr int kScaleToFit = -1;
} // namespace

// Heights may be negative and lose their sign in device units. A total of 1000 by -2000 with
// default page and line gives a page of 100 by 200 and a line of 10 by 20.
void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line)
{
    int oldMode = m_nMapMode;
    m_nMapMode = mapMode;
    m_totalLog = total;
    m_totalDev = CSize(total.cx, std::abs(total.cy));
    m_pageDev = CSize(page.cx, std::abs(page.cy));
    m_lineDev = CSize(line.cx, std::abs(line.cy));
    // Missing page sizes are a tenth of the total, missing line sizes a tenth of the page.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    // Before the window exists the sizes are only stored; OnSize sets up the bars later.
    if (m_hWnd) {
        UpdateBars();
        if (oldMode != m_nMapMode)
            Invalidate(TRUE);
    }
}

// The device total becomes the client size, so it is out of date after a resize; OnSize calls this
// again with the stored logical total to renew it.
void CScrollView::SetScaleToFitSize(SIZE total)
{
    m_nMapMode = kScaleToFit;
    m_totalLog = total;
    if (m_hWnd) {
        SetScrollPos(SB_HORZ, 0);
        SetScrollPos(SB_VERT, 0);
        EnableScrollBarCtrl(SB_BOTH, FALSE);
        RECT rc;
        GetClientRect(&rc);
        m_totalDev = CSize(rc.right, rc.bottom);
        Invalidate(TRUE);
    }
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    CPoint pt(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
    // Content 200 wide in a client area 300 wide gives x = -50, which OnPrepareDC turns into an
    // origin of +50.
    if (m_bCenter) {
        RECT rc;
        GetClientRect(&rc);
        // Content smaller than the window sits in its middle: a negative position.
        if (m_totalDev.cx < rc.right)
            pt.x = -((rc.right - m_totalDev.cx) / 2);
        if (m_totalDev.cy < rc.bottom)
            pt.y = -((rc.bottom - m_totalDev.cy) / 2);
    }
    return pt;
}

CPoint CScrollView::GetScrollPosition() const
{
    if (m_nMapMode == kScaleToFit)
        return CPoint(0, 0);
    return GetDeviceScrollPosition();
}

void CScrollView::GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const
{
    mapMode = m_nMapMode;
    total = m_totalDev;
    page = m_pageDev;
    line = m_lineDev;
}

void CScrollView::ScrollToPosition(POINT position)
{
    CPoint pt(position);
    // The inner max keeps the upper bound from falling below 0, since std::clamp needs its bounds
    // in order.
    pt.x = std::clamp<LONG>(pt.x, 0, std::max(0, const_cast<CScrollView*>(this)->GetScrollLimit(SB_HORZ)));
    pt.y = std::clamp<LONG>(pt.y, 0, std::max(0, const_cast<CScrollView*>(this)->GetScrollLimit(SB_VERT)));
    ScrollToDevicePosition(pt);
}

void CScrollView::ScrollToDevicePosition(POINT position)
{
    int xOld = GetScrollPos(SB_HORZ), yOld = GetScrollPos(SB_VERT);
    SetScrollPos(SB_HORZ, position.x);
    SetScrollPos(SB_VERT, position.y);
    // The positions are read back because the bar may have limited them; the image must shift by
    // what the bar really moved, or the two drift apart.
    int x = GetScrollPos(SB_HORZ), y = GetScrollPos(SB_VERT);
    if (x != xOld || y != yOld)
        ScrollWindow(xOld - x, yOld - y);
}

void CScrollView::FillOutsideRect(CDC* dc, COLORREF color)
{
    RECT rc;
    GetClientRect(&rc);
    CPoint origin = GetDeviceScrollPosition();
    // Right and bottom edges of the content in client coordinates. Uncentred content of 200 by 100
    // in a client area of 300 by 150 leaves a full-height strip from x = 200 and a strip 200 wide
    // from y = 100, which do not overlap.
    int right = m_totalDev.cx - origin.x, bottom = m_totalDev.cy - origin.y;
    if (right < rc.right)
        dc->FillSolidRect(right, 0, rc.right - right, rc.bottom, color);
    if (bottom < rc.bottom)
        dc->FillSolidRect(0, bottom, std::min<LONG>(right, rc.right), rc.bottom - bottom, color);
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    // A printing context keeps its own origin: the scroll position concerns the window only.
    if (dc && m_nMapMode != kScaleToFit && !dc->IsPrinting()) {
        CPoint pt = GetDeviceScrollPosition();
        dc->SetViewportOrg(-pt.x, -pt.y);
    }
    CView::OnPrepareDC(dc, info);
}

void CScrollView::CalcWindowRect(LPRECT clientRect, UINT adjustType)
{
    // A vertical bar costs width and a horizontal one costs height, so each overflow widens the
    // rectangle along the other axis.
    if (adjustType == adjustOutside && m_nMapMode != kScaleToFit) {
        CSize bars;
        GetScrollBarSizes(bars);
        if (m_totalDev.cy > clientRect->bottom - clientRect->top)
            clientRect->right += bars.cx;
        if (m_totalDev.cx > clientRect->right - clientRect->left)
            clientRect->bottom += bars.cy;
    }
    CView::CalcWindowRect(clientRect, adjustType);
}

void CScrollView::GetScrollBarSizes(CSize& barSizes)
{
    GetWindowScrollBarSizes(*this, barSizes);
}

BOOL CScrollView::GetTrueClientSize(CSize& client, CSize& barSizes)
{
    return GetWindowTrueClientSize(*this, client, barSizes);
}

void CScrollView::GetScrollBarState(CSize client, CSize& needBars, CSize& range, CPoint& move, BOOL insideClient)
{
    CalcScrollBarState(*this, m_totalDev, GetDeviceScrollPosition(), client, needBars, range, move, insideClient);
}

void CScrollView::UpdateBars()
{
    if (m_bInsideUpdate || m_nMapMode == kScaleToFit || !m_hWnd)
        return;
    // Showing or hiding a bar changes the client size, which can lead back here through OnSize.
    // The flag stops that nested call, and every way out from here on must clear it.
    m_bInsideUpdate = TRUE;
    CSize client, bars;
    if (!GetTrueClientSize(client, bars)) {
        RECT rc;
        GetClientRect(&rc);
        if (rc.right > 0 && rc.bottom > 0)
            EnableScrollBarCtrl(SB_BOTH, FALSE);
        m_bInsideUpdate = FALSE;
        return;
    }
    CSize need, range;
    CPoint move;
    GetScrollBarState(client, need, range, move, TRUE);
    // Each bar shown takes its thickness from the other axis, and the page sizes below must use
    // what is left.
    if (need.cx)
        client.cy -= bars.cy;
    if (need.cy)
        client.cx -= bars.cx;
    ScrollToDevicePosition(move);
    SCROLLINFO info;
    info.fMask = SIF_PAGE | SIF_RANGE;
    info.nMin = 0;
    EnableScrollBarCtrl(SB_HORZ, need.cx);
    if (need.cx) {
        info.nPage = static_cast<UINT>(client.cx);
        // The range includes its last value, hence the minus one. With a total of 1000 and a page
        // of 300 the highest position is 999 - 300 + 1 = 700, where the end of the content meets
        // the window's edge.
        info.nMax = m_totalDev.cx - 1;
        SetScrollInfo(SB_HORZ, &info, TRUE);
        m_pageDev.cx = std::max<LONG>(m_pageDev.cx, 1);
    }
    EnableScrollBarCtrl(SB_VERT, need.cy);
    if (need.cy) {
        info.nPage = static_cast<UINT>(client.cy);
        info.nMax = m_totalDev.cy - 1;
        SetScrollInfo(SB_VERT, &info, TRUE);
    }
    m_bInsideUpdate = FALSE;
}

// The low byte of scrollCode is the horizontal action and the high byte the vertical one. A byte
// that matches no case, such as 0xFF, leaves its axis alone. With doScroll FALSE the result only
// tells whether a move is possible.
BOOL CScrollView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    int x = GetScrollPos(SB_HORZ), xOrig = x;
    switch (LOBYTE(scrollCode)) {
    case SB_TOP:
        x = 0;
        break;
    case SB_BOTTOM:
        x = INT_MAX;
        break;
    case SB_LINEUP:
        x -= m_lineDev.cx;
        break;
    case SB_LINEDOWN:
        x += m_lineDev.cx;
        break;
    case SB_PAGEUP:
        x -= m_pageDev.cx;
        break;
    case SB_PAGEDOWN:
        x += m_pageDev.cx;
        break;
    case SB_THUMBTRACK:
        x = static_cast<int>(pos);
        break;
    default:
        break;
    }
    int y = GetScrollPos(SB_VERT), yOrig = y;
    switch (HIBYTE(scrollCode)) {
    case SB_TOP:
        y = 0;
        break;
    case SB_BOTTOM:
        y = INT_MAX;
        break;
    case SB_LINEUP:
        y -= m_lineDev.cy;
        break;
    case SB_LINEDOWN:
        y += m_lineDev.cy;
        break;
    case SB_PAGEUP:
        y -= m_pageDev.cy;
        break;
    case SB_PAGEDOWN:
        y += m_pageDev.cy;
        break;
    case SB_THUMBTRACK:
        y = static_cast<int>(pos);
        break;
    default:
        break;
    }
    // Wide sums stay in range: INT_MAX is clamped by the scroll-by, never added to.
    long long dx = static_cast<long long>(x) - xOrig, dy = static_cast<long long>(y) - yOrig;
    BOOL moved = OnScrollBy(CSize(static_cast<LONG>(std::clamp<long long>(dx, INT_MIN, INT_MAX)),
                                  static_cast<LONG>(std::clamp<long long>(dy, INT_MIN, INT_MAX))),
                            doScroll);
    // Paints the strip uncovered by the shift at once, so that fast scrolling does not lag behind
    // the bar.
    if (moved && doScroll)
        UpdateWindow();
    return moved;
}

BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll)
{
    DWORD style = GetStyle();
    // An axis without a bar does not move.
    if (!(style & WS_VSCROLL) && !GetScrollBarCtrl(SB_VERT))
        size.cy = 0;
    if (!(style & WS_HSCROLL) && !GetScrollBarCtrl(SB_HORZ))
        size.cx = 0;
    int xOrig = GetScrollPos(SB_HORZ), yOrig = GetScrollPos(SB_VERT);
    long long x = static_cast<long long>(xOrig) + size.cx, y = static_cast<long long>(yOrig) + size.cy;
    // At position 690 with a limit of 700, a step of 50 ends at 700 and the image shifts by -10. A
    // step that changes nothing returns FALSE, which tells the caller the end is reached.
    x = std::clamp<long long>(x, 0, std::max(0, GetScrollLimit(SB_HORZ)));
    y = std::clamp<long long>(y, 0, std::max(0, GetScrollLimit(SB_VERT)));
    if (x == xOrig && y == yOrig)
        return FALSE;
    if (doScroll) {
        ScrollWindow(static_cast<int>(xOrig - x), static_cast<int>(yOrig - y));
        if (x != xOrig)
            SetScrollPos(SB_HORZ, static_cast<int>(x));
        if (y != yOrig)
            SetScrollPos(SB_VERT, static_cast<int>(y));
    }
    return TRUE;
}

void CScrollView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    if (m_nMapMode == kScaleToFit)
        SetScaleToFitSize(m_totalLog);
    else
        UpdateBars();
}

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    (void)bar;
    // 0xFF in the vertical byte keeps that axis still; OnVScroll does the reverse.
    OnScroll(MAKEWORD(code, 0xFF), pos);
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    (void)bar;
    OnScroll(MAKEWORD(0xFF, code), pos);
}

BOOL CScrollView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // Shift and Ctrl turns belong to others, and panes of a splitter leave the wheel to it.
    if (flags & (MK_SHIFT | MK_CONTROL))
        return FALSE;
    if (GetParent() && GetParent()->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
        return FALSE;
    return DoMouseWheel(flags, delta, point);
}

BOOL CScrollView::DoMouseWheel(UINT, short delta, CPoint)
{
    // Used as it stands if the system query does not fill it in.
    UINT lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    DWORD style = GetStyle();
    // The wheel drives the vertical axis when there is a vertical bar, and the horizontal one only
    // without it.
    bool vertical = (style & WS_VSCROLL) != 0;
    if (!vertical && !(style & WS_HSCROLL))
        return FALSE;
    int page = vertical ? m_pageDev.cy : m_pageDev.cx;
    int line = vertical ? m_lineDev.cy : m_lineDev.cx;
    int move;
    if (lines == WHEEL_PAGESCROLL) {
        // A forward turn goes up (or left) a page.
        move = delta > 0 ? -page : page;
    } else {
        // A forward notch of 120 at 3 lines gives -3; with a line of 20 that is 60 units, cut to
        // the page size if that is smaller, and the sign is then put back: -60.
        int notches = MulDiv(-delta, static_cast<int>(lines), WHEEL_DELTA);
        move = std::min(std::abs(notches * line), page) * (notches < 0 ? -1 : 1);
    }
    BOOL moved = OnScrollBy(vertical ? CSize(0, move) : CSize(move, 0), TRUE);
    if (moved)
        UpdateWindow();
    return moved;
}
