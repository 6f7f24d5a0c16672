/*
 * Derives scroll bar geometry from a window's style, its shared bar controls and the system
 * metrics, keeping no state of its own. Both the client measurement and the range calculation take
 * bar sizes from the same routine, so they agree on the room a bar takes. Once one bar is needed,
 * its thickness can make the other necessary, so the order of the range steps matters.
 */
#include "platform/app/ScrollBarLayout.h"

#include "platform/app/CWnd.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Window.h"

void GetWindowScrollBarSizes(const CWnd& wnd, CSize& barSizes)
{
    barSizes = CSize(0, 0);
    const DWORD style = wnd.GetStyle();
    if (!wnd.GetScrollBarCtrl(SB_VERT)) {
        barSizes.cx = GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_BORDER)
            barSizes.cx -= 1;
    }
    if (!wnd.GetScrollBarCtrl(SB_HORZ)) {
        barSizes.cy = GetSystemMetrics(SM_CYHSCROLL);
        if (style & WS_BORDER)
            barSizes.cy -= 1;
    }
}

BOOL GetWindowTrueClientSize(const CWnd& wnd, CSize& client, CSize& barSizes)
{
    RECT rc;
    wnd.GetClientRect(&rc);
    client = CSize(rc.right, rc.bottom);
    GetWindowScrollBarSizes(wnd, barSizes);
    const DWORD style = wnd.GetStyle();
    // The bars the window shows now count as client area.
    if (barSizes.cx != 0 && (style & WS_VSCROLL))
        client.cx += barSizes.cx;
    if (barSizes.cy != 0 && (style & WS_HSCROLL))
        client.cy += barSizes.cy;
    return client.cx > barSizes.cx && client.cy > barSizes.cy;
}

void CalcScrollBarState(const CWnd& wnd, CSize total, CPoint position, CSize client, CSize& needBars, CSize& range,
                        CPoint& move, BOOL insideClient)
{
    CSize bars;
    GetWindowScrollBarSizes(wnd, bars);
    range = CSize(total.cx - client.cx, total.cy - client.cy);
    move = position;
    BOOL needH = range.cx > 0;
    if (!needH)
        move.x = 0;
    else if (insideClient)
        range.cy += bars.cy;
    BOOL needV = range.cy > 0;
    if (!needV)
        move.y = 0;
    else if (insideClient)
        range.cx += bars.cx;
    // The vertical bar's own width can push the content over the edge. With 16-unit bars, a 100 x
    // 100 client and a 95 x 150 total, the ranges start at -5 and 50; the vertical bar lifts the
    // first to 11, so a horizontal bar is needed too and the vertical range becomes 66.
    if (needV && !needH && range.cx > 0) {
        needH = TRUE;
        range.cy += bars.cy;
    }
    if (range.cx > 0 && move.x >= range.cx)
        move.x = range.cx;
    if (range.cy > 0 && move.y >= range.cy)
        move.y = range.cy;
    needBars = CSize(needH, needV);
}
