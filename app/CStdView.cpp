/*
 * Gives derived views painting and clicks in content coordinates on top of the framework's
 * scrolling view. CreateChildPane stores a placement that CalcWindowRect applies again at each
 * frame layout, and SetContentRect sets the scroll range. OnScroll works out and limits the new
 * position, then shifts the pixels through ScrollBy. OnPaint and Click prepare a device context,
 * add the scroll position and call DrawArea or OnClick. Page keys scroll here, while arrows and
 * Delete go on to the frame as characters.
 */
#include "app/CStdView.h"

#include <algorithm>
#include <climits>

#include "app/CStdWnd.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "edit/CNumeric.h"
#include "foundation/ClickCount.h"
#include "foundation/InputState.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CStdView, CScrollView)

namespace {
constexpr int kLineSize = 16;
} // namespace

// Returns FALSE without a parent. The placement is stored before Create, so any layout during
// creation already finds it.
BOOL CStdView::CreateChildPane(CWnd* parent, int x, int y, int width, int height)
{
    if (!parent)
        return FALSE;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    SetLineSize(kLineSize, kLineSize);
    RECT client {};
    parent->GetClientRect(&client);
    // The first rectangle reaches the parent's far corner; a fixed width or height takes effect
    // once the frame's layout calls CalcWindowRect.
    const RECT rect { x, y, client.right, client.bottom };
    // The first-pane id is what lets the frame find this view as its pane and lay it out.
    return Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, AFX_IDW_PANE_FIRST, nullptr);
}

void CStdView::DrawArea(const RECT&) {}

void CStdView::OnClick(int, int, UINT) {}

// Negative values move the picture left or up. Virtual, so a derived view can move its contents in
// another way.
void CStdView::ScrollBy(int dx, int dy)
{
    ScrollWindow(dx, dy);
}

// Only stored here; it reaches the scroll bars with the next SetContentRect.
void CStdView::SetLineSize(int dx, int dy)
{
    m_lineSize = SIZE { dx, dy };
}

void CStdView::SetContentRect(const RECT& rect)
{
    m_contentRect = rect;
    // Only the extent counts for scrolling: a rectangle from (10, 10) to (210, 110) gives 200 x
    // 100. The page step is left to the base class.
    SetScrollSizes(MM_TEXT, SIZE { rect.right - rect.left, rect.bottom - rect.top }, sizeDefault, m_lineSize);
}

void CStdView::ScrollToPoint(POINT point)
{
    ScrollToPosition(point);
}

void CStdView::GetScrollPoint(POINT* point) const
{
    if (point)
        *point = GetScrollPosition();
}

void CStdView::InvalidateAll()
{
    Invalidate(TRUE);
}

void CStdView::InvalidateDocRect(RECT* rect)
{
    if (!rect) {
        Invalidate(TRUE);
        return;
    }
    // Content coordinates become window coordinates for the call: scrolled down by 100, a top of
    // 150 becomes 50. The second shift gives the caller its rectangle back unchanged.
    const CPoint scroll = GetScrollPosition();
    ::OffsetRect(rect, -scroll.x, -scroll.y);
    InvalidateRect(rect, TRUE);
    ::OffsetRect(rect, scroll.x, scroll.y);
}

// Replaces left and top of the proposed rectangle; right and bottom stay as the frame proposed
// them where the stored size is 0. With m_x 10 and m_width 200 the right edge is 210. The base
// class adjusts the result for borders afterwards.
void CStdView::CalcWindowRect(LPRECT clientRect, UINT adjustType)
{
    clientRect->left = m_x;
    clientRect->top = m_y;
    if (m_width != 0)
        clientRect->right = m_x + m_width;
    if (m_height != 0)
        clientRect->bottom = m_y + m_height;
    CScrollView::CalcWindowRect(clientRect, adjustType);
}

// The low byte of scrollCode is the horizontal code, the high byte the vertical one. Returns TRUE
// when the position would change; with doScroll FALSE it only answers that question.
BOOL CStdView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    // A code moves one position: -1 when the code is none of the scroll codes (0xFF leaves the axis alone).
    auto target = [&](BYTE code, int current, int line, int page) -> long long {
        switch (code) {
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            // Stands for the far end; the clamp below brings it down to the scroll limit.
            return INT_MAX;
        case SB_LINEUP:
            // Widened before the arithmetic, so a position near the end of the int range cannot
            // overflow before it is clamped.
            return static_cast<long long>(current) - line;
        case SB_LINEDOWN:
            return static_cast<long long>(current) + line;
        case SB_PAGEUP:
            return static_cast<long long>(current) - page;
        case SB_PAGEDOWN:
            return static_cast<long long>(current) + page;
        case SB_THUMBTRACK:
            return static_cast<int>(pos);
        // Codes not listed, such as SB_THUMBPOSITION and SB_ENDSCROLL, give the current position,
        // so that axis does not move.
        default:
            return current;
        }
    };
    // An axis whose bar is disabled or absent stays where it is.
    auto canMove = [&](int which) {
        // A scroll-bar control, as panes in a splitter share, decides by being enabled; without
        // one the window's own scroll style decides.
        if (CScrollBar* bar = GetScrollBarCtrl(which))
            return ::IsWindowEnabled(reinterpret_cast<CWnd*>(bar)->m_hWnd) != FALSE;
        return (GetStyle() & (which == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
    };
    const int xOld = GetScrollPos(SB_HORZ), yOld = GetScrollPos(SB_VERT);
    long long x = target(LOBYTE(scrollCode), xOld, m_lineDev.cx, m_pageDev.cx);
    long long y = target(HIBYTE(scrollCode), yOld, m_lineDev.cy, m_pageDev.cy);
    if (!canMove(SB_HORZ))
        x = xOld;
    if (!canMove(SB_VERT))
        y = yOld;
    // A line up from 20 gives 4, the next one -12, which becomes 0. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp requires.
    x = std::clamp<long long>(x, 0, std::max(0, GetScrollLimit(SB_HORZ)));
    y = std::clamp<long long>(y, 0, std::max(0, GetScrollLimit(SB_VERT)));
    if (x == xOld && y == yOld)
        return FALSE;
    if (doScroll) {
        if (x != xOld)
            SetScrollPos(SB_HORZ, static_cast<int>(x), TRUE);
        if (y != yOld)
            SetScrollPos(SB_VERT, static_cast<int>(y), TRUE);
        // The contents move against the position: going from 0 to 48 passes -48. The new positions
        // are already set, so an override of ScrollBy can read them.
        ScrollBy(static_cast<int>(xOld - x), static_cast<int>(yOld - y));
        // Paints the uncovered strip now, so the picture keeps up while the thumb is dragged.
        UpdateWindow();
    }
    return TRUE;
}

void CStdView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    CDrawDCScope drawing(&dc);
    const CPoint scroll = GetScrollPosition();
    // rcPaint is in window coordinates; adding the scroll position gives the content area that
    // DrawArea expects.
    RECT update = dc.m_ps.rcPaint;
    ::OffsetRect(&update, scroll.x, scroll.y);
    // The prepared context draws in content coordinates, so the area to erase is the shifted one.
    if (dc.m_ps.fErase)
        dc.FillSolidRect(&update, dc.GetBkColor());
    DrawArea(update);
}

void CStdView::OnLButtonDown(UINT flags, CPoint point)
{
    g_clickCount = 1;
    Click(flags, point);
}

void CStdView::OnLButtonDblClk(UINT flags, CPoint point)
{
    // Windows sends a plain press before the double click, so OnClick runs twice for one double
    // click, first with a count of 1 and then of 2.
    g_clickCount = 2;
    Click(flags, point);
}

void CStdView::OnRButtonDown(UINT, CPoint) {}

// Modifier keys are read and a number entry under way is ended before OnClick runs, so the handler
// starts with both settled.
void CStdView::Click(UINT flags, CPoint point)
{
    CClientDC dc(this);
    ReadModifierKeys(flags);
    EndActiveNumeric();
    OnPrepareDC(&dc);
    CDrawDCScope drawing(&dc);
    if (CArtist* artist = Current().artist)
        artist->SelectLabelFont();
    const CPoint scroll = GetScrollPosition();
    OnClick(point.x + scroll.x, point.y + scroll.y, flags);
}

void CStdView::OnChar(UINT character, UINT, UINT flags)
{
    // Characters are passed on only when the parent frame is a CStdWnd; under another frame they
    // are dropped.
    if (auto* frame = dynamic_cast<CStdWnd*>(GetParentFrame()))
        frame->OnWndChar(character, flags);
}

void CStdView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    UINT character = 0;
    switch (key) {
    case VK_PRIOR:
        // 0xFF in the low byte leaves the horizontal axis alone, so the page keys, Home and End
        // scroll vertically only.
        OnScroll(MAKEWORD(0xFF, SB_PAGEUP), 0);
        return;
    case VK_NEXT:
        OnScroll(MAKEWORD(0xFF, SB_PAGEDOWN), 0);
        return;
    case VK_END:
        OnScroll(MAKEWORD(0xFF, SB_BOTTOM), 0);
        return;
    case VK_HOME:
        OnScroll(MAKEWORD(0xFF, SB_TOP), 0);
        return;
    case VK_LEFT:
        character = CStdWnd::kCharLeft;
        break;
    case VK_UP:
        character = CStdWnd::kCharUp;
        break;
    case VK_RIGHT:
        character = CStdWnd::kCharRight;
        break;
    case VK_DOWN:
        character = CStdWnd::kCharDown;
        break;
    case VK_DELETE:
        character = CStdWnd::kCharDelete;
        break;
    default:
        return;
    }
    // Sent to this same view, so the made-up character takes the path of a typed one through
    // OnChar to the frame.
    SendMessage(WM_CHAR, character, MAKELPARAM(repeat, flags));
}
