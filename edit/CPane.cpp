#include "edit/CPane.h"

#include <cstring>

#include "draw/DrawContext.h"
#include "edit/CNumeric.h"
#include "foundation/ClickCount.h"
#include "foundation/Geometry.h"
#include "foundation/InputState.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "score/CMouseTask.h"

namespace {

// Class style of panes: double clicks, own context, global scope.
constexpr UINT kPaneClassStyle = 0x4028;

// The client context of a window made the drawing context for the scope's life.
class PaneClientDrawScope {
public:
    explicit PaneClientDrawScope(CWnd* wnd) : m_dc(wnd) { PushDrawDC(&m_dc); }
    ~PaneClientDrawScope() { PopDrawDC(); }
    PaneClientDrawScope(const PaneClientDrawScope&) = delete;
    PaneClientDrawScope& operator=(const PaneClientDrawScope&) = delete;

private:
    CClientDC m_dc;
};

} // namespace

BOOL CPane::Create(CWnd* owner, UINT commandId, const RECT& rect, int16_t horizontalAnchor, int16_t verticalAnchor)
{
    static LPCSTR className = RegisterFrameworkClass(kPaneClassStyle);
    m_owner = owner;
    m_commandId = commandId;
    m_horizontalAnchor = horizontalAnchor;
    m_verticalAnchor = verticalAnchor;
    m_x = rect.left;
    m_y = rect.top;
    m_width = static_cast<int16_t>(rect.right - rect.left);
    m_height = static_cast<int16_t>(rect.bottom - rect.top);
    if (!CWnd::Create(className, kWindowText, WS_CHILD | WS_VISIBLE, rect, owner, 0))
        return FALSE;
    Enable(TRUE);
    return TRUE;
}

void CPane::DrawPane(const RECT&) {}
void CPane::OnClick(int, int, UINT) {}
void CPane::OnRightClick(int, int, UINT) {}
void CPane::OnPaneChar(UINT, UINT) {}
void CPane::OnMouseOver(int, int, UINT) {}

void CPane::MoveTo(int x, int y, BOOL invalidate)
{
    m_x = x;
    m_y = y;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    if (invalidate)
        Invalidate(TRUE);
}

void CPane::SetBounds(int x, int y, int width, int height)
{
    m_x = x;
    m_y = y;
    m_width = static_cast<int16_t>(width);
    m_height = static_cast<int16_t>(height);
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    Invalidate(TRUE);
}

void CPane::AdjustFollowing(const RECT& rect)
{
    for (CWnd* next = GetWindow(GW_HWNDNEXT); next != nullptr; next = next->GetWindow(GW_HWNDNEXT)) {
        char text[8] = {};
        next->GetWindowText(text, sizeof text);
        if (std::strcmp(text, kWindowText) != 0)
            continue;
        if (auto* pane = dynamic_cast<CPane*>(CWnd::FromHandlePermanent(next->m_hWnd))) {
            pane->OnParentAdjusted(rect);
            // A pane hands the change on to the panes after it itself.
            return;
        }
    }
}

void CPane::AdjustBy(const RECT& delta, BOOL update)
{
    SetBounds(m_x + delta.left, m_y + delta.top, m_width + delta.right, m_height + delta.bottom);
    AdjustFollowing(delta);
    if (update)
        UpdateWindow();
}

void CPane::StretchToParent(BOOL byWidth, BOOL byHeight)
{
    if (m_owner != nullptr)
        m_owner->GetClientRect(&m_ownerRect);
    int x = m_x;
    int y = m_y;
    int width = m_width;
    int height = m_height;
    if (byWidth) {
        x = 0;
        width = m_ownerRect.right - m_ownerRect.left;
    }
    if (byHeight) {
        y = 0;
        height = m_ownerRect.bottom - m_ownerRect.top;
    }
    SetBounds(x, y, width, height);
}

void CPane::OnParentAdjusted(const RECT& rect)
{
    RECT owner {};
    if (m_owner != nullptr)
        m_owner->GetClientRect(&owner);
    int x = m_x;
    int y = m_y;
    int width = m_width;
    int height = m_height;
    switch (m_horizontalAnchor) {
    case 0:
        x = owner.left;
        break;
    case 1:
        x = owner.right - width;
        break;
    case 3:
        x += rect.left;
        width += rect.right;
        break;
    default:
        break;
    }
    switch (m_verticalAnchor) {
    case 0:
        y = owner.top;
        break;
    case 1:
        y = owner.bottom - height;
        break;
    case 3:
        y += rect.top;
        height += rect.bottom;
        break;
    default:
        break;
    }
    SetBounds(x, y, width, height);
    const RECT bounds { x, y, width, height };
    AdjustFollowing(bounds);
}

void CPane::Enable(BOOL flag)
{
    m_enabled = flag ? 1 : 0;
    EnableWindow(flag);
}

BOOL CPane::IsVisible() const
{
    return IsWindowVisible();
}

void CPane::GetLocalRect(RECT* rect) const
{
    GetClientRect(rect);
    ::OffsetRect(rect, -rect->left, -rect->top);
}

void CPane::ConvertPoint(int x, int y, POINT* out) const
{
    out->x = x;
    out->y = y;
}

void CPane::TrackMouseTask(CMouseTask& task, POINT start, const RECT& clip)
{
    {
        PaneClientDrawScope scope(this);
        task.OnButtonDown(start);
    }
    // The drag follows the mouse messages in the order they came, each at its own point: on a busy machine the
    // moves and the release may all be waiting by the time the loop looks, and the pointer's position (or the
    // button's state) then already tells of the end.
    const auto inPane = [&](POINT screen) {
        ::ScreenToClient(m_hWnd, &screen);
        POINT point {};
        ConvertPoint(screen.x, screen.y, &point);
        ClampPointToRect(clip, point);
        return point;
    };
    // The moves outside the pane belong to the drag as well.
    struct CaptureScope {
        HWND pane;
        HWND held;
        explicit CaptureScope(HWND hwnd) : pane(hwnd), held(::GetCapture())
        {
            if (held != pane)
                ::SetCapture(pane);
        }
        ~CaptureScope()
        {
            if (held == pane)
                return;
            if (held != nullptr)
                ::SetCapture(held);
            else
                ::ReleaseCapture();
        }
    } capture(m_hWnd);
    POINT previous = start;
    for (;;) {
        MSG msg {};
        while (::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            if (msg.message == WM_LBUTTONUP) {
                // A release away from the last move carries the hand's last step: the task is moved there first,
                // as its button-up only drops what was dragged.
                const POINT end = inPane(msg.pt);
                PaneClientDrawScope scope(this);
                if (end.x != previous.x || end.y != previous.y) {
                    task.OnMouseMove(end, previous, start);
                    previous = end;
                }
                task.OnButtonUp(end, previous, start);
                return;
            }
            if (msg.message != WM_MOUSEMOVE)
                continue;
            const POINT point = inPane(msg.pt);
            if (point.x == previous.x && point.y == previous.y)
                continue;
            PaneClientDrawScope scope(this);
            task.OnMouseMove(point, previous, start);
            previous = point;
        }
        // Polling the button takes in the input that arrived meanwhile; what it brought is read first.
        const bool down = IsMouseButtonDown() != FALSE;
        if (::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
            continue;
        if (!down)
            break;
        // Nothing new: the task goes on at the same point (it may scroll or blink meanwhile).
        PaneClientDrawScope scope(this);
        task.OnMouseMove(previous, previous, start);
    }
    // The button went up without its message reaching this queue.
    PaneClientDrawScope scope(this);
    task.OnButtonUp(previous, previous, start);
}

void CPane::OnPaint()
{
    CPaintDC dc(this);
    PushDrawDC(&dc);
    if (dc.m_ps.fErase)
        dc.FillSolidRect(&dc.m_ps.rcPaint, dc.GetBkColor());
    DrawPane(dc.m_ps.rcPaint);
    ValidateRect(&dc.m_ps.rcPaint);
    PopDrawDC();
}

void CPane::OnLButtonDown(UINT flags, CPoint point)
{
    CClientDC dc(this);
    ReadModifierKeys(flags);
    EndActiveNumeric();
    PushDrawDC(&dc);
    g_clickCount = 1;
    SetCapture();
    OnClick(point.x, point.y, flags);
    ::ReleaseCapture();
    PopDrawDC();
}

void CPane::OnRButtonDown(UINT flags, CPoint point)
{
    CClientDC dc(this);
    ReadModifierKeys(flags);
    EndActiveNumeric();
    PushDrawDC(&dc);
    g_clickCount = 1;
    OnRightClick(point.x, point.y, flags);
    PopDrawDC();
}

void CPane::OnLButtonDblClk(UINT flags, CPoint point)
{
    CClientDC dc(this);
    ReadModifierKeys(flags);
    EndActiveNumeric();
    PushDrawDC(&dc);
    g_clickCount = 2;
    OnClick(point.x, point.y, flags);
    PopDrawDC();
}

void CPane::OnMouseMove(UINT flags, CPoint point)
{
    OnMouseOver(point.x, point.y, flags);
}

BOOL CPane::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // Panes and their owners choose the cursor themselves.
    if (hitTest == HTCLIENT)
        return TRUE;
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CPane::OnChar(UINT character, UINT, UINT flags)
{
    OnPaneChar(character, flags);
}
