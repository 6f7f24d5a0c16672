/*
 * Divides a window into a fixed grid of panes with draggable bars between them and, if asked,
 * shared scroll bars at the right and bottom. Panes are not stored but found by child ID, which
 * encodes row and column. Each row and column has an ideal, a minimum and a current size:
 * RecalcLayout works out the current sizes from the other two and places panes and scroll bars,
 * while drawing and hit testing read the current sizes. A drag changes only an ideal size and then
 * lays out again. Scrolling is passed on to the panes that share the row or column.
 */
#include "platform/app/CSplitterWnd.h"

#include <algorithm>

#include "platform/app/CFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "platform/dlg/CScrollBar.h"
#include "platform/dlg/ControlWindow.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    // The limit of 16 follows from the pane IDs, which leave 16 columns to a row, and from the 15
    // crossings per row that HitTest counts.
    if (!parent || rows < 1 || cols < 1 || rows > 16 || cols > 16)
        return FALSE;
    m_rows.assign(static_cast<size_t>(rows), RowColInfo {});
    m_cols.assign(static_cast<size_t>(cols), RowColInfo {});
    m_splitterStyle = style;
    // The window and its scroll bars start with no size; RecalcLayout places the contents once the
    // parent gives the splitter a size.
    RECT rect {};
    // The splitter's own style carries no scroll bars: they are shared controls.
    DWORD windowStyle = (style & ~(WS_HSCROLL | WS_VSCROLL)) | WS_CHILD | WS_CLIPCHILDREN;
    if (!CWnd::CreateEx(0,
                        RegisterFrameworkClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                               reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1))),
                        "", windowStyle, rect, parent, id))
        return FALSE;
    // Shared scroll bars are scroll-bar controls, one per column and one per row.
    if (style & (WS_HSCROLL | WS_VSCROLL))
        RegisterScrollBarClass();
    for (int c = 0; (style & WS_HSCROLL) && c < cols; ++c)
        CreateWindowEx(0, kScrollBarClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                       reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_HSCROLL_FIRST + c)), nullptr, nullptr);
    for (int r = 0; (style & WS_VSCROLL) && r < rows; ++r)
        CreateWindowEx(0, kScrollBarClassName, nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, m_hWnd,
                       reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_VSCROLL_FIRST + r)), nullptr, nullptr);
    return TRUE;
}

// Fills one cell, which must still be empty. The initial size becomes the ideal of the whole row
// and column, so the view created last in a row or column decides it.
BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initSize, CCreateContext* context)
{
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount() || !viewClass || GetPane(row, col))
        return FALSE;
    m_cols[static_cast<size_t>(col)].ideal = initSize.cx;
    m_rows[static_cast<size_t>(row)].ideal = initSize.cy;
    CObject* object = viewClass->CreateObject();
    // A class that cannot be created gives null and one that is no window fails the cast; both end
    // in the same branch, where deleting null does nothing.
    auto* wnd = dynamic_cast<CWnd*>(object);
    if (!wnd) {
        delete object;
        return FALSE;
    }
    CCreateContext local;
    // The view is handed an empty context rather than none.
    if (!context)
        context = &local;
    RECT rect { 0, 0, initSize.cx, initSize.cy };
    if (!wnd->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, this, static_cast<UINT>(IdFromRowCol(row, col)),
                       context)) {
        delete wnd;
        return FALSE;
    }
    return TRUE;
}

// Takes effect at the next RecalcLayout, as does SetColumnInfo. Negative sizes become 0, and a row
// outside the grid is ignored.
void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum)
{
    if (row < 0 || row >= GetRowCount())
        return;
    m_rows[static_cast<size_t>(row)].ideal = std::max(0, ideal);
    m_rows[static_cast<size_t>(row)].minimum = std::max(0, minimum);
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum)
{
    if (col < 0 || col >= GetColumnCount())
        return;
    m_cols[static_cast<size_t>(col)].ideal = std::max(0, ideal);
    m_cols[static_cast<size_t>(col)].minimum = std::max(0, minimum);
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const
{
    // Both results are set first, so a row outside the grid reports zeros rather than leaving them
    // unset.
    current = minimum = 0;
    if (row < 0 || row >= GetRowCount())
        return;
    current = m_rows[static_cast<size_t>(row)].current;
    minimum = m_rows[static_cast<size_t>(row)].minimum;
}

void CSplitterWnd::GetColumnInfo(int col, int& current, int& minimum) const
{
    current = minimum = 0;
    if (col < 0 || col >= GetColumnCount())
        return;
    current = m_cols[static_cast<size_t>(col)].current;
    minimum = m_cols[static_cast<size_t>(col)].minimum;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    // Null means that the window does not exist yet or that the cell holds no pane.
    return m_hWnd ? GetDlgItem(IdFromRowCol(row, col)) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col) const
{
    // Only direct children count; a window nested inside a pane is not itself a pane.
    if (!wnd || !m_hWnd || ::GetParent(wnd->m_hWnd) != m_hWnd)
        return FALSE;
    // The offset from the first pane ID is row * 16 + column, so 35 means row 2, column 3. Other
    // children, such as the shared scroll bars, are turned away by the range check. The results
    // are written only on success.
    int id = wnd->GetDlgCtrlID() - static_cast<int>(AFX_IDW_PANE_FIRST);
    int r = id / 16, c = id % 16;
    if (id < 0 || r >= GetRowCount() || c >= GetColumnCount())
        return FALSE;
    if (row)
        *row = r;
    if (col)
        *col = c;
    return TRUE;
}

// A window passed in takes precedence over row and column.
void CSplitterWnd::SetActivePane(int row, int col, CWnd* wnd)
{
    CWnd* pane = wnd ? wnd : GetPane(row, col);
    if (!pane)
        return;
    CFrameWnd* frame = GetParentFrame();
    // A view is activated through the frame, so that the frame's record of its active view stays
    // right; other panes just take the focus.
    if (frame && pane->IsKindOf(RUNTIME_CLASS(CView)))
        frame->SetActiveView(static_cast<CView*>(pane));
    else
        pane->SetFocus();
}

CWnd* CSplitterWnd::GetActivePane(int* row, int* col)
{
    CWnd* pane = nullptr;
    if (CFrameWnd* frame = GetParentFrame())
        pane = frame->GetActiveView();
    // The frame's active view may lie outside this splitter, or there may be none; the window with
    // the focus is tried next. On a null result row and col are left untouched.
    if (!pane || !IsChildPane(pane, row, col)) {
        pane = GetFocus();
        if (!pane || !IsChildPane(pane, row, col))
            return nullptr;
    }
    return pane;
}

void CSplitterWnd::GetInsideRect(CRect& rect) const
{
    RECT client;
    GetClientRect(&client);
    rect = client;
    // Room for the shared scroll bars at the right and bottom.
    if (m_splitterStyle & WS_VSCROLL)
        rect.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (m_splitterStyle & WS_HSCROLL)
        rect.bottom -= GetSystemMetrics(SM_CYHSCROLL);
}

namespace {
// Sizes of the rows (or columns) sharing length: each takes its ideal size, the last what is left; one that
// would fall below its minimum gets nothing.
template <class Info> void Share(std::vector<Info>& infos, int length, int gap, int border)
{
    // Two columns in a length of 400 with gap 6 and border 2 share 396. An ideal of 100 is
    // granted, 396 - 106 = 290 remain, and the last column takes them all.
    int left = length - 2 * border;
    for (size_t i = 0; i < infos.size(); ++i) {
        bool last = i + 1 == infos.size();
        // Room for the following gap is held back, so a large ideal cannot push the bar out of the
        // window.
        int size = last ? left : std::min(infos[i].ideal, std::max(0, left - gap));
        if (size < infos[i].minimum)
            size = 0;
        // Only current changes. The ideal survives a small window and is granted again when there
        // is room.
        infos[i].current = std::max(0, size);
        left -= size + (last ? 0 : gap);
        left = std::max(0, left);
    }
}
} // namespace

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect inside;
    GetInsideRect(inside);
    // The shared bars fill the room the inside rectangle leaves at the right and bottom.
    RECT client;
    GetClientRect(&client);
    // Taken from the two rectangles, so both are 0 when the style asks for no shared bars.
    const int barWidth = static_cast<int>(client.right - inside.right);
    const int barHeight = static_cast<int>(client.bottom - inside.bottom);
    // All sizes must be settled before the loop, which adds them up to find each pane's place.
    Share(m_cols, inside.Width(), m_cxSplitterGap, m_cxBorder);
    Share(m_rows, inside.Height(), m_cySplitterGap, m_cyBorder);
    int y = inside.top + m_cyBorder;
    for (int r = 0; r < GetRowCount(); ++r) {
        int height = m_rows[static_cast<size_t>(r)].current;
        int x = inside.left + m_cxBorder;
        for (int c = 0; c < GetColumnCount(); ++c) {
            int width = m_cols[static_cast<size_t>(c)].current;
            if (CWnd* pane = GetPane(r, c)) {
                pane->MoveWindow(x, y, width, height);
                // A pane with no width or height is hidden. SW_SHOWNA shows the others without
                // activating them, so a layout does not move the focus.
                pane->ShowWindow(width > 0 && height > 0 ? SW_SHOWNA : SW_HIDE);
            }
            // Each column has one horizontal bar, so it is placed during the first row only.
            if (r == 0)
                if (HWND bar = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_HSCROLL_FIRST) + c))
                    ::MoveWindow(bar, x, inside.bottom, width, barHeight, TRUE);
            x += width + m_cxSplitterGap;
        }
        if (HWND bar = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_VSCROLL_FIRST) + r))
            ::MoveWindow(bar, inside.right, y, barWidth, height, TRUE);
        y += height + m_cySplitterGap;
    }
    // The splitter's bars and borders have moved with the panes and must be drawn again.
    Invalidate();
}

CRect CSplitterWnd::BarRect(int hit) const
{
    CRect inside;
    GetInsideRect(inside);
    // One bar fewer than columns exists. With columns of 100 and 150, gap 6, border 2 and
    // inside.left 0, the second bar starts at 2 + 250 + 6 = 258 and ends at 264.
    if (hit >= vSplitterBar1 && hit < vSplitterBar1 + GetColumnCount() - 1) {
        int x = inside.left + m_cxBorder;
        for (int c = 0; c <= hit - vSplitterBar1; ++c)
            x += m_cols[static_cast<size_t>(c)].current;
        x += (hit - vSplitterBar1) * m_cxSplitterGap;
        return CRect(x, inside.top, x + m_cxSplitterGap, inside.bottom);
    }
    if (hit >= hSplitterBar1 && hit < hSplitterBar1 + GetRowCount() - 1) {
        int y = inside.top + m_cyBorder;
        for (int r = 0; r <= hit - hSplitterBar1; ++r)
            y += m_rows[static_cast<size_t>(r)].current;
        y += (hit - hSplitterBar1) * m_cySplitterGap;
        return CRect(inside.left, y, inside.right, y + m_cySplitterGap);
    }
    return CRect();
}

int CSplitterWnd::HitTest(CPoint point) const
{
    int col = -1, row = -1;
    for (int c = 0; c + 1 < GetColumnCount(); ++c)
        if (BarRect(vSplitterBar1 + c).PtInRect(point))
            col = c;
    for (int r = 0; r + 1 < GetRowCount(); ++r)
        if (BarRect(hSplitterBar1 + r).PtInRect(point))
            row = r;
    // Bars run across the whole inside area, so a point can lie on one of each kind. At most 15
    // bars per direction make the code unique: row bar 1 and column bar 2 give
    // splitterIntersection1 + 17.
    if (row >= 0 && col >= 0)
        return splitterIntersection1 + row * 15 + col;
    if (row >= 0)
        return hSplitterBar1 + row;
    if (col >= 0)
        return vSplitterBar1 + col;
    return noHit;
}

void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect)
{
    // Without a device context the part is marked for repainting instead of drawn.
    if (!dc) {
        RECT r = rect;
        InvalidateRect(&r, TRUE);
        return;
    }
    RECT r = rect;
    dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    if (type == splitBorder)
        dc->DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
}

void CSplitterWnd::DrawAllSplitBars(CDC* dc, int insideWidth, int insideHeight)
{
    for (int c = 0; c + 1 < GetColumnCount(); ++c) {
        CRect bar = BarRect(vSplitterBar1 + c);
        // Bars come in order from left to right, so none after this one can be visible either.
        if (bar.left >= insideWidth)
            break;
        OnDrawSplitter(dc, splitBar, bar);
    }
    for (int r = 0; r + 1 < GetRowCount(); ++r) {
        CRect bar = BarRect(hSplitterBar1 + r);
        if (bar.top >= insideHeight)
            break;
        OnDrawSplitter(dc, splitBar, bar);
    }
    // A sunken border around each pane.
    for (int r = 0; r < GetRowCount(); ++r) {
        for (int c = 0; c < GetColumnCount(); ++c) {
            CWnd* pane = GetPane(r, c);
            if (!pane || !pane->IsWindowVisible())
                continue;
            CRect border;
            // The pane's rectangle comes in screen coordinates and is converted to the splitter's
            // own. Inflating it puts the edge just outside the pane, in the border space the
            // layout left.
            pane->GetWindowRect(&border);
            ScreenToClient(&border);
            border.InflateRect(m_cxBorder, m_cyBorder);
            OnDrawSplitter(dc, splitBorder, border);
        }
    }
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    // The background goes first, since it covers the whole client area, and the bars and borders
    // are drawn over it.
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    CRect inside;
    GetInsideRect(inside);
    DrawAllSplitBars(&dc, inside.right, inside.bottom);
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimized window has no useful size; laying out then would shrink the panes to nothing.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CSplitterWnd::DrawTracker(const CRect& rect)
{
    // Inverted twice leaves the image as it was: the tracker needs no saving.
    CClientDC dc(this);
    RECT r = rect;
    dc.InvertRect(&r);
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    int hit = HitTest(point);
    // Only a single bar starts a drag. A crossing, or a point on no bar, is ignored.
    if (hit < hSplitterBar1 || hit >= splitterIntersection1)
        return;
    m_tracking = hit;
    m_trackStart = point;
    m_trackRect = BarRect(hit);
    // Capture keeps the mouse messages coming when the pointer leaves the splitter or passes over
    // a pane.
    SetCapture();
    DrawTracker(m_trackRect);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_tracking == noHit)
        return;
    // The old tracker must be inverted away before m_trackRect changes, or its trace stays on the
    // screen.
    DrawTracker(m_trackRect);
    // The offset is measured from the bar's place and the point of the press, not from the last
    // move, so errors cannot add up.
    CRect next = BarRect(m_tracking);
    if (m_tracking >= vSplitterBar1)
        next.OffsetRect(point.x - m_trackStart.x, 0);
    else
        next.OffsetRect(0, point.y - m_trackStart.y);
    m_trackRect = next;
    DrawTracker(m_trackRect);
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint point)
{
    if (m_tracking == noHit)
        return;
    int hit = m_tracking;
    // Removes the last tracker before the layout changes what lies beneath it.
    DrawTracker(m_trackRect);
    m_tracking = noHit;
    ReleaseCapture();
    // The pane before the bar takes the distance the bar moved.
    if (hit >= vSplitterBar1) {
        RowColInfo& info = m_cols[static_cast<size_t>(hit - vSplitterBar1)];
        // The distance is added to the current size, which may differ from the ideal. A column of
        // 100 pressed at x = 103 and released at x = 143 gets an ideal of 140; a drag past its
        // start gives 0.
        info.ideal = std::max(0, info.current + point.x - m_trackStart.x);
    } else {
        RowColInfo& info = m_rows[static_cast<size_t>(hit - hSplitterBar1)];
        info.ideal = std::max(0, info.current + point.y - m_trackStart.y);
    }
    RecalcLayout();
}

// The window class asks for double clicks, so the second press arrives here and starts no drag.
void CSplitterWnd::OnLButtonDblClk(UINT, CPoint) {}

void CSplitterWnd::OnCancelMode()
{
    // Ends a drag without a new layout: the tracker is erased and the ideal sizes stay as they
    // were. Capture is released only if the splitter still holds it.
    if (m_tracking != noHit) {
        DrawTracker(m_trackRect);
        m_tracking = noHit;
        if (GetCapture() == this)
            ReleaseCapture();
    }
    CWnd::OnCancelMode();
}

BOOL CSplitterWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // The message can also come up from a pane, whose cursor is not the splitter's business.
    if (wnd == this && hitTest == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(&p);
        int hit = HitTest(p);
        // The hit codes are ordered: row bars, then column bars, then crossings. A crossing gets
        // neither sizing cursor and falls through to the base class.
        if (hit >= vSplitterBar1 && hit < splitterIntersection1) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        if (hit >= hSplitterBar1 && hit < vSplitterBar1) {
            SetCursor(LoadCursor(nullptr, IDC_SIZENS));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Commands from the panes go on to the frame.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    CWnd* parent = GetParent();
    if (!parent)
        return FALSE;
    // The command counts as handled once it has been sent to the parent, whatever the parent
    // answers.
    parent->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (CWnd::OnNotify(wParam, lParam, result))
        return TRUE;
    CWnd* parent = GetParent();
    // The parent's answer is handed back as the result, so the pane that sent the notification
    // receives it.
    if (parent && result)
        *result = parent->SendMessage(WM_NOTIFY, wParam, lParam);
    return parent != nullptr;
}

// Scrolls one view and lets its neighbours follow on the axis they share with it. Returns nonzero
// if at least one pane moved, or could move when doScroll is FALSE; a view that is no pane here
// scrolls nothing.
BOOL CSplitterWnd::DoScroll(CView* viewFrom, UINT scrollCode, BOOL doScroll)
{
    int row = 0, col = 0;
    if (!IsChildPane(viewFrom, &row, &col))
        return FALSE;
    BOOL moved = viewFrom->OnScroll(scrollCode, 0, doScroll);
    // Panes on the same row follow vertically, panes in the same column horizontally.
    for (int c = 0; c < GetColumnCount(); ++c) {
        // The 0xFF byte stands for no action on the other axis, so a pane in the same row keeps
        // its horizontal position.
        CWnd* pane = GetPane(row, c);
        if (c != col && pane && pane->IsKindOf(RUNTIME_CLASS(CView)))
            moved |= static_cast<CView*>(pane)->OnScroll(MAKEWORD(0xFF, HIBYTE(scrollCode)), 0, doScroll);
    }
    for (int r = 0; r < GetRowCount(); ++r) {
        CWnd* pane = GetPane(r, col);
        if (r != row && pane && pane->IsKindOf(RUNTIME_CLASS(CView)))
            moved |= static_cast<CView*>(pane)->OnScroll(MAKEWORD(LOBYTE(scrollCode), 0xFF), 0, doScroll);
    }
    return moved;
}

BOOL CSplitterWnd::DoScrollBy(CView* viewFrom, CSize size, BOOL doScroll)
{
    int row = 0, col = 0;
    if (!IsChildPane(viewFrom, &row, &col))
        return FALSE;
    // A move of (30, 20) reaches the view whole, the other panes of its row as (0, 20) and those
    // of its column as (30, 0).
    BOOL moved = viewFrom->OnScrollBy(size, doScroll);
    for (int c = 0; c < GetColumnCount(); ++c) {
        CWnd* pane = GetPane(row, c);
        if (c != col && pane && pane->IsKindOf(RUNTIME_CLASS(CView)))
            moved |= static_cast<CView*>(pane)->OnScrollBy(CSize(0, size.cy), doScroll);
    }
    for (int r = 0; r < GetRowCount(); ++r) {
        CWnd* pane = GetPane(r, col);
        if (r != row && pane && pane->IsKindOf(RUNTIME_CLASS(CView)))
            moved |= static_cast<CView*>(pane)->OnScrollBy(CSize(size.cx, 0), doScroll);
    }
    return moved;
}

void CSplitterWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    ScrollPanesFromBar(WM_HSCROLL, code, pos, bar);
}

void CSplitterWnd::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    ScrollPanesFromBar(WM_VSCROLL, code, pos, bar);
}

void CSplitterWnd::ScrollPanesFromBar(UINT message, UINT code, UINT pos, CScrollBar* bar)
{
    // A shared bar's code reaches every pane of its column (or row), each seeing the bar as it was, so that
    // all of them move alike; thumb positions go with it.
    HWND barWnd = bar ? reinterpret_cast<CWnd*>(bar)->m_hWnd : nullptr;
    // A scroll message without a control does not come from a shared bar.
    if (!barWnd)
        return;
    const bool horizontal = message == WM_HSCROLL;
    // The control's ID gives the column of a horizontal bar or the row of a vertical one; other
    // controls fall outside the range.
    const int index =
        ::GetDlgCtrlID(barWnd) - static_cast<int>(horizontal ? AFX_IDW_HSCROLL_FIRST : AFX_IDW_VSCROLL_FIRST);
    if (index < 0 || index >= (horizontal ? GetColumnCount() : GetRowCount()))
        return;
    // If the first pane moves the bar from 50 to 60, the next would start from 60 and go further.
    // The bar is therefore put back to 50 before each pane, and the last pane's move is the one
    // that remains.
    const int before = ::GetScrollPos(barWnd, SB_CTL);
    const int count = horizontal ? GetRowCount() : GetColumnCount();
    for (int k = 0; k < count; ++k) {
        CWnd* pane = horizontal ? GetPane(k, index) : GetPane(index, k);
        if (!pane)
            continue;
        ::SetScrollPos(barWnd, SB_CTL, before, FALSE);
        // The message carries the thumb position in 16 bits, next to the scroll code.
        pane->SendMessage(message, MAKEWPARAM(static_cast<int>(code), static_cast<int>(pos & 0xFFFF)),
                          reinterpret_cast<LPARAM>(barWnd));
    }
}
