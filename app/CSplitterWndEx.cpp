/*
 * Extends the framework splitter with scroll bars whose thickness an owner can raise, its own
 * drawing of divisions and borders, and scrolling that keeps neighbouring panes in step. The
 * optional hook supplies bar sizes and adjusts each finished layout, while the optional listener
 * hears of double clicks. The two size getters feed both the inside rectangle and the drawing, so
 * layout and painting agree on where the bars lie. SyncScroll scrolls one view and then repeats
 * the scroll in the panes that share its row or column.
 */
#include "app/CSplitterWndEx.h"

#include <algorithm>

#include "platform/app/CView.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Window.h"

namespace {

HWND BarOf(const CView* view, int which)
{
    CScrollBar* bar = view->GetScrollBarCtrl(which);
    // The framework hands shared controls on as its window objects.
    return bar ? reinterpret_cast<CWnd*>(bar)->m_hWnd : nullptr;
}

// A pane need not be a view; one that isn't gives null and is left out of the scrolling.
CView* ViewPane(CWnd* pane)
{
    return pane && pane->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(pane) : nullptr;
}

} // namespace

int CSplitterWndEx::GetVScrollWidth() const
{
    // The hook can widen the bars but not shrink them below the system size: 12 from the hook
    // against 17 from the system gives 17.
    return std::max(m_hook ? m_hook->GetVScrollWidth() : 0, GetSystemMetrics(SM_CXVSCROLL));
}

int CSplitterWndEx::GetHScrollHeight() const
{
    return std::max(m_hook ? m_hook->GetHScrollHeight() : 0, GetSystemMetrics(SM_CYHSCROLL));
}

void CSplitterWndEx::ShowScrollBars(BOOL show)
{
    if (!m_hWnd)
        return;
    const int command = show ? SW_SHOWNORMAL : SW_HIDE;
    // Horizontal bars have consecutive control IDs by column, vertical ones by row; an ID without
    // a window is skipped.
    for (int c = 0; c < GetColumnCount(); ++c)
        if (HWND bar = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_HSCROLL_FIRST) + c))
            ::ShowWindow(bar, command);
    for (int r = 0; r < GetRowCount(); ++r)
        if (HWND bar = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_VSCROLL_FIRST) + r))
            ::ShowWindow(bar, command);
}

void CSplitterWndEx::RecalcLayout()
{
    // The bars stay out of sight while they are placed and the owner reshapes them.
    if (m_hook)
        ShowScrollBars(FALSE);
    // The framework places panes and bars first, because the hook reshapes that result.
    CSplitterWnd::RecalcLayout();
    if (m_hook) {
        m_hook->OnRecalcLayout(this);
        ShowScrollBars(TRUE);
    }
}

void CSplitterWndEx::GetInsideRect(CRect& rect) const
{
    // The panes' borders lie inside this rectangle (the framework layout leaves room for them); the bars, as
    // wide and high as asked, take the rest.
    RECT client;
    GetClientRect(&client);
    rect = client;
    // A client area of 800 by 600 with both bars 17 thick leaves 783 by 583.
    if (m_splitterStyle & WS_VSCROLL)
        rect.right -= GetVScrollWidth();
    if (m_splitterStyle & WS_HSCROLL)
        rect.bottom -= GetHScrollHeight();
}

int CSplitterWndEx::HitTest(CPoint point) const
{
    // The crossing with the first column division is blocked too, so that column can't be dragged
    // from there either.
    const int hit = CSplitterWnd::HitTest(point);
    // The first row division can neither be dragged nor double-clicked.
    if (hit == hSplitterBar1 || hit == splitterIntersection1)
        return noHit;
    return hit;
}

void CSplitterWndEx::DrawAllSplitBars(CDC* dc, int insideWidth, int insideHeight)
{
    // There is one division fewer than there are columns. They run left to right, so the first one
    // beyond the inside width ends the loop.
    for (int c = 0; c + 1 < GetColumnCount(); ++c) {
        const CRect bar = BarRect(vSplitterBar1 + c);
        if (bar.left >= insideWidth)
            break;
        OnDrawSplitter(dc, splitBar, bar);
    }
    for (int r = 0; r + 1 < GetRowCount(); ++r) {
        const CRect bar = BarRect(hSplitterBar1 + r);
        if (bar.top >= insideHeight)
            break;
        OnDrawSplitter(dc, splitBar, bar);
    }
    // Every pane's border, the last column's and row's reaching over the scroll bars beside them.
    const bool vertical = (m_splitterStyle & WS_VSCROLL) != 0;
    const bool horizontal = (m_splitterStyle & WS_HSCROLL) != 0;
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            CWnd* pane = GetPane(r, c);
            if (!pane)
                continue;
            CRect border;
            pane->GetWindowRect(&border);
            ScreenToClient(&border);
            // The window rectangle excludes the border drawn around the pane, so it is grown by
            // the border's thickness.
            border.InflateRect(m_cxBorder, m_cyBorder);
            // A bar 17 wide pushes the last column's right edge out by 16.
            if (vertical && c + 1 == GetColumnCount())
                border.right += GetVScrollWidth() - 1;
            if (horizontal && r + 1 == GetRowCount())
                border.bottom += GetHScrollHeight() - 1;
            OnDrawSplitter(dc, splitBorder, border);
        }
    CRect inside;
    GetInsideRect(inside);
    // This is the corner where the two bars meet, from 783,583 to 800,600 in a client area of 800
    // by 600 with bars 17 thick. Without a device context it is invalidated instead of filled.
    RECT box { inside.right, inside.bottom, inside.right + GetVScrollWidth(), inside.bottom + GetHScrollHeight() };
    if (dc)
        dc->FillSolidRect(&box, GetSysColor(COLOR_BTNFACE));
    else
        InvalidateRect(&box, TRUE);
}

void CSplitterWndEx::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The listener is told before the framework acts on the click, while the panes are still as
    // the user saw them. It gets the filtered hit, so the first row division arrives as noHit.
    if (m_listener)
        m_listener->OnSplitterDoubleClick(HitTest(point));
    CSplitterWnd::OnLButtonDblClk(flags, point);
}

BOOL CSplitterWndEx::OnMouseWheel(UINT, short, CPoint)
{
    // Reports the wheel as handled, so a notch over the splitter itself scrolls nothing and goes
    // no further.
    return TRUE;
}

BOOL CSplitterWndEx::SyncScroll(CView* view, int horizontalCode, int verticalCode, int position, BOOL doScroll)
{
    int row = 0, col = 0;
    if (!view || !IsChildPane(view, &row, &col))
        return FALSE;
    const HWND horizontalBar = BarOf(view, SB_HORZ);
    const HWND verticalBar = BarOf(view, SB_VERT);
    // Both positions are read before the view scrolls, because its scroll moves the bars it shares
    // with its partners.
    const int horizontalPos = horizontalBar ? ::GetScrollPos(horizontalBar, SB_CTL) : 0;
    const int verticalPos = verticalBar ? ::GetScrollPos(verticalBar, SB_CTL) : 0;
    const UINT pos = static_cast<UINT>(position);
    // The low byte carries the horizontal code and the high byte the vertical one. A code of -1
    // becomes 0xFF, which means no scroll along that axis: -1 with SB_LINEDOWN gives 0x01FF.
    BOOL moved = view->OnScroll(MAKEWORD(static_cast<BYTE>(horizontalCode), static_cast<BYTE>(verticalCode)), pos,
                                doScroll) != FALSE;
    // Each partner finds its bar where the view's scroll found it, so that it moves by the same distance.
    if (verticalBar && verticalCode != -1)
        for (int c = 0; c < GetColumnCount(); ++c) {
            CView* partner = c == col ? nullptr : ViewPane(GetPane(row, c));
            if (!partner)
                continue;
            // If a thumb drag took the shared bar from 100 to 110, a partner starting at 110 would
            // have no distance left to cover, so the bar goes back to 100 first. It is not
            // redrawn, which avoids a visible jump.
            if (HWND bar = BarOf(partner, SB_VERT))
                ::SetScrollPos(bar, SB_CTL, verticalPos, FALSE);
            if (partner->OnScroll(MAKEWORD(0xFF, static_cast<BYTE>(verticalCode)), pos, doScroll))
                moved = TRUE;
        }
    // Panes of the same column share the horizontal bar and follow in the same way, with the
    // vertical code masked out.
    if (horizontalBar && horizontalCode != -1)
        for (int r = 0; r < GetRowCount(); ++r) {
            CView* partner = r == row ? nullptr : ViewPane(GetPane(r, col));
            if (!partner)
                continue;
            if (HWND bar = BarOf(partner, SB_HORZ))
                ::SetScrollPos(bar, SB_CTL, horizontalPos, FALSE);
            if (partner->OnScroll(MAKEWORD(static_cast<BYTE>(horizontalCode), 0xFF), pos, doScroll))
                moved = TRUE;
        }
    return moved;
}
