/*
 * Ties framework window objects to native window handles and turns window messages into calls on
 * those objects. Creating, attaching or subclassing enters the object in a permanent map;
 * FrameworkWndProc finds it there, records the message on a per-thread stack and calls WindowProc,
 * which tries the class's message map, then the standard handlers, then default processing.
 * Handlers reach default processing through Default(), which reads the top of that stack. Handles
 * without an object of their own get wrappers that live in a second map. Modal loops share a small
 * state block with their object, so that a loop can outlive the object it runs for.
 */
#include "platform/app/CWnd.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/app/CFrameWnd.h"
#include "platform/dlg/DrawItem.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {
// Windows attached to framework objects, and wrappers made for handles without one.
std::map<HWND, CWnd*> g_permanent;
// The map owns its wrappers, unlike g_permanent, which holds plain pointers to objects owned
// elsewhere. A handle is meant to be in one map at a time: Attach drops the wrapper before it
// enters the object.
std::map<HWND, std::unique_ptr<CWnd>> g_wndWrappers;
// The object whose window is being created; the create hook attaches it to the new handle.
thread_local CWnd* t_creating = nullptr;
// The messages being handled, innermost last, for Default().
thread_local std::vector<MSG> t_current;
// Filled by AfxPumpMessage and read afterwards by RunModalLoop to decide whether idle work starts
// again. A message loop nested inside a dispatch overwrites it.
thread_local MSG t_lastPumped;
// Position and kind of the last mouse move that counted as activity, kept for AfxIsIdleMessage.
POINT g_lastIdlePos { -1, -1 };
UINT g_lastIdleMessage = 0;

// Create hook: binds the object waiting in t_creating to its new handle while CreateWindowEx is
// still running, so that messages sent during creation after this point already reach the object.
// Windows created without a framework object find t_creating null and are left alone.
void OnWindowCreated(HWND hwnd)
{
    CWnd* wnd = t_creating;
    if (!wnd)
        return;
    // Cleared before anything else happens, so that a child window created while this one is still
    // being built is not taken for the same object.
    t_creating = nullptr;
    wnd->Attach(hwnd);
    WNDPROC old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    // Windows of a class made by RegisterFrameworkClass already have FrameworkWndProc. Storing
    // that as m_pfnSuper would make default processing call back into the framework without end,
    // so m_pfnSuper stays null for them and DefWindowProc goes to the system's default.
    if (old != FrameworkWndProc) {
        // A window of another class made through a framework object: the framework sees its messages first.
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrameworkWndProc));
        // Reached through a member pointer: the object is no Access, so it must not be cast to one.
        struct Access : CWnd {
            static WNDPROC CWnd::*Super() { return &Access::m_pfnSuper; }
        };
        wnd->*Access::Super() = old;
    }
}

// A wrapper made for a handle never owned the window: it lets go of it before it goes, so that its going does
// not take the window along.
void DropWrapper(HWND hwnd)
{
    auto it = g_wndWrappers.find(hwnd);
    if (it == g_wndWrappers.end())
        return;
    it->second->m_hWnd = nullptr;
    g_wndWrappers.erase(it);
}

// Destroy hook: removes the handle from both maps, so that a later window given the same handle
// value cannot find an object left over from this one. The object itself is not deleted, just
// parted from its handle.
void OnWindowDestroyed(HWND hwnd)
{
    auto it = g_permanent.find(hwnd);
    if (it != g_permanent.end()) {
        CWnd* wnd = it->second;
        g_permanent.erase(it);
        // The object may have let go of this handle, or taken another, in the meantime; only a
        // matching handle is cleared.
        if (wnd->m_hWnd == hwnd)
            wnd->m_hWnd = nullptr;
    }
    DropWrapper(hwnd);
}

// Called before a window is created, attached or wrapped, so that its creation and destruction are
// seen. The hooks are set once and later calls return at once.
void InstallHooks()
{
    static bool installed = false;
    if (installed)
        return;
    winimpl::SetCreateHook(OnWindowCreated);
    winimpl::SetDestroyHook(OnWindowDestroyed);
    installed = true;
}

// Puts a message on t_current for as long as its handler runs. The destructor takes it off on each
// way out, exceptions included, so that after a nested message the outer one is on top again. The
// time and pt fields are not filled in.
struct CurrentMessage {
    CurrentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        MSG m;
        m.hwnd = hwnd;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        t_current.push_back(m);
    }
    ~CurrentMessage() { t_current.pop_back(); }
};

// Unpacks signed 16-bit coordinates. A low word of 0xFFF6 gives x = -10, where LOWORD would give
// 65526; negative values are normal while the mouse is captured and dragged past the left or top
// edge.
CPoint PointOf(LPARAM lParam)
{
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}
} // namespace

// Window procedure shared by framework windows. Only permanent objects get messages this way: a
// wrapper from FromHandle is not found here. The message record is a local of this function and
// not part of the object, so it is still popped correctly when a handler deletes the object.
LRESULT FrameworkWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd)
        return DefWindowProc(hwnd, message, wParam, lParam);
    CurrentMessage current(hwnd, message, wParam, lParam);
    return wnd->WindowProc(message, wParam, lParam);
}

// Destroys the window along with the object. The derived parts are already gone by now, so
// messages sent during the destruction reach CWnd's own handlers and not the overrides; a derived
// class that needs its own OnDestroy must destroy the window before this point.
CWnd::~CWnd()
{
    // Set first: a RunModalLoop still on the stack holds the same state block and learns from it
    // that it must not touch the object again.
    m_modal->alive = false;
    if (m_hWnd && IsWindow(m_hWnd)) {
        // An object going away takes its window with it; nothing is left pointing at the object.
        HWND hwnd = m_hWnd;
        ::DestroyWindow(hwnd);
    }
    // The handle is normally cleared while the window is destroyed. This covers a handle that is
    // still set, so that the permanent map keeps no pointer to a dead object.
    if (m_hWnd)
        Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    auto it = g_permanent.find(hwnd);
    return it == g_permanent.end() ? nullptr : it->second;
}

// Gives an object for any live window: the permanent one if there is one, otherwise a wrapper made
// on first use and returned again on later calls. A wrapper pointer must not be deleted by the
// caller, nor kept: it goes when the window is destroyed or when a permanent object is attached to
// the handle. Null or dead handles give null.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd))
        return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd))
        return wnd;
    InstallHooks();
    auto& slot = g_wndWrappers[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

// Makes this the permanent object of a window. Refused for a null handle, for an object that
// already has a window and for a window that already has an object, which keeps the pairing one to
// one. The window procedure is not changed here; SubclassWindow and the create hook do that.
BOOL CWnd::Attach(HWND hwnd)
{
    if (!hwnd || m_hWnd || FromHandlePermanent(hwnd))
        return FALSE;
    InstallHooks();
    // Pointers that FromHandle handed out earlier for this window are invalid from here on.
    DropWrapper(hwnd);
    m_hWnd = hwnd;
    g_permanent[hwnd] = this;
    return TRUE;
}

// Parts object and window without destroying either and returns the handle, null if there was
// none. The map entry goes only if it names this object, so a wrapper, which has no entry, cannot
// remove another object's.
HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (hwnd) {
        auto it = g_permanent.find(hwnd);
        if (it != g_permanent.end() && it->second == this)
            g_permanent.erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

// Takes over an existing window: its messages come to this object first, and what the object
// leaves alone goes on to the former procedure through m_pfnSuper.
BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!Attach(hwnd))
        return FALSE;
    // Called with m_hWnd set but the window procedure not yet replaced, so messages sent from an
    // override still go to the former procedure.
    PreSubclassWindow();
    WNDPROC old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrameworkWndProc)));
    // As in the create hook, FrameworkWndProc is not stored as its own successor; that would
    // recurse without end.
    if (old != FrameworkWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent)
        return FALSE;
    HWND child = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return child ? SubclassWindow(child) : FALSE;
}

// Reverses SubclassWindow: the former procedure goes back before the object is detached, so the
// window is not left with a framework procedure that finds no object. With no m_pfnSuper the
// procedure stays as it is. The window lives on and its handle is returned.
HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    if (m_pfnSuper)
        SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// Returns the name of a window class with these attributes, registering it on the first request.
// The pointer stays valid for later callers: entries are not removed and std::map does not move
// its elements.
LPCSTR CWnd::RegisterFrameworkClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // One class per combination; the name says which.
    static std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::string> names;
    auto key = std::make_tuple(classStyle, cursor, background, icon);
    auto it = names.find(key);
    if (it != names.end())
        return it->second.c_str();
    // The number is the count of classes so far: the first combination gets 0, the second 1. As
    // the map only grows, no number comes twice.
    std::string name = "BrevanoWnd:" + std::to_string(names.size());
    WNDCLASS wc;
    wc.style = classStyle;
    wc.lpfnWndProc = FrameworkWndProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name.c_str();
    RegisterClass(&wc);
    return names.emplace(key, name).first->second.c_str();
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, nullptr);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param)
{
    // Turns the edges into position and size: a rectangle of left 10, top 20, right 110, bottom 70
    // becomes x 10, y 20, width 100, height 50. The id travels in the menu argument, which for a
    // child window holds its id.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), param);
}

// The creation path the other overloads end in. PreCreateWindow may change or refuse the request,
// and the create hook attaches the object during the CreateWindowEx call, so m_hWnd is set before
// this returns. An object that already has a window is refused.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs;
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.lpCreateParams = param;
    // From here on the values are taken from cs and not from the parameters, so that changes made
    // by an override take effect.
    if (!PreCreateWindow(cs))
        return FALSE;
    // No class named by the caller or by PreCreateWindow: a plain one with an arrow cursor, double
    // clicks and no background brush.
    if (!cs.lpszClass)
        cs.lpszClass = RegisterFrameworkClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    InstallHooks();
    // The former value is kept and put back for creations that nest. It also clears this object
    // from t_creating when creation fails before the hook has run; otherwise the next window made
    // on this thread would be attached to it.
    CWnd* outer = t_creating;
    t_creating = this;
    HWND hwnd = CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                               cs.cy, cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
    t_creating = outer;
    return hwnd != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

// ---------------------------------------------------------------------------------------------------------
// Messages

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// Sends a message to the child windows and, with deep, to their children in turn. With
// permanentOnly just the children that have a permanent object get it, by a direct call to
// WindowProc; otherwise it goes through SendMessage to each child.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL permanentOnly)
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child;) {
        // Fetched before the message is delivered, since the child may destroy itself while
        // handling it.
        HWND next = ::GetWindow(child, GW_HWNDNEXT);
        if (permanentOnly) {
            if (CWnd* w = FromHandlePermanent(child))
                w->WindowProc(message, wParam, lParam);
        } else {
            ::SendMessage(child, message, wParam, lParam);
        }
        // The child may be gone after the message. FromHandle, which makes a wrapper where needed,
        // lets the walk pass through children without an object and reach framework windows below
        // them.
        if (deep && IsWindow(child))
            if (CWnd* w = FromHandle(child))
                w->SendMessageToDescendants(message, wParam, lParam, deep, permanentOnly);
        child = next;
    }
}

// Gives the message now being handled to default processing, with the wParam and lParam it arrived
// with. Changing a handler's own arguments therefore has no effect here; call DefWindowProc to
// pass on other values. Outside any message it does nothing and returns 0.
LRESULT CWnd::Default()
{
    if (t_current.empty())
        return 0;
    MSG m = t_current.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// The pointer leads into the message stack: it is good only within the current handler and may
// dangle once another message is handled, as the vector can move its elements.
const MSG* CWnd::GetCurrentMessage()
{
    return t_current.empty() ? nullptr : &t_current.back();
}

// Where unhandled messages end: the procedure the window had before subclassing, which gives a
// button or an edit control its normal behaviour, or else the system's default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// Offers a message to the window it is for and then to each parent in turn, before it is
// dispatched; the first object that answers TRUE consumes it. The stop window is still asked, then
// the walk ends; a null stop walks to the top. A message without a window gives FALSE.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (CWnd* wnd = FromHandlePermanent(hwnd))
            if (wnd->PreTranslateMessage(msg))
                return TRUE;
        if (hwnd == stop)
            break;
    }
    return FALSE;
}

// Meeting point of handled and default processing: FALSE from OnWndMsg means that nobody took the
// message, and only then is default processing called from here.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A menu item or accelerator has no control handle. For example wParam 0x0001E100 with lParam
    // 0 is an accelerator for id 57600 (ID_FILE_NEW): the code 1 in the high word is replaced by
    // CN_COMMAND, so menu and keyboard reach the same handler.
    UINT id = LOWORD(static_cast<DWORD>(wParam));
    int code = HIWORD(static_cast<DWORD>(wParam));
    HWND control = reinterpret_cast<HWND>(lParam);
    if (!control)
        code = CN_COMMAND; // a menu item or an accelerator (code 1)
    if (control) {
        // A control gets its own notification first (reflection).
        if (CWnd* child = FromHandlePermanent(control))
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
                return TRUE;
    }
    // FALSE from the command routing travels back through OnWndMsg to WindowProc, which then does
    // default processing.
    return OnCmdMsg(id, code, nullptr, nullptr);
}

// Offers a notification to the sending control's own object first, then routes it as a command
// under the control's id. A handler answers through the result pointer, which belongs to the
// caller.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    if (CWnd* child = FromHandlePermanent(header->hwndFrom))
        if (child->OnChildNotify(WM_NOTIFY, 0, lParam, result))
            return TRUE;
    CNotifyParams params { header, result };
    return OnCmdMsg(static_cast<UINT>(header->idFrom), MakeNotifyCode(header->code), &params, nullptr);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

// Dispatches one message and returns TRUE when it was handled, with the answer in result. A case
// that returns FALSE directly hands the message on to WindowProc's default processing. Handlers
// without a return value answer 0.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    // A class's own map entry for a message comes before the standard handlers.
    if (DispatchMapMessage(message, wParam, lParam, &r)) {
        // A null result is allowed here and at the end: the caller then does not learn the answer.
        if (result)
            *result = r;
        return TRUE;
    }
    auto point = [&] { return PointOf(lParam); };
    switch (message) {
    case WM_COMMAND:
        if (!OnCommand(wParam, lParam))
            return FALSE;
        break;
    case WM_NOTIFY:
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        break;
    case WM_CREATE:
        r = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_NCDESTROY:
        OnNcDestroy();
        break;
    case WM_CLOSE:
        OnClose();
        break;
    case WM_PAINT:
        OnPaint();
        break;
    // The device context is lent by the sender of the message, so it is detached again before the
    // local CDC is destroyed.
    case WM_ERASEBKGND: {
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(wParam));
        r = OnEraseBkgnd(&dc);
        dc.Detach();
        break;
    }
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_MOVE:
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), point());
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), point());
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), point());
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), point());
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), point());
        break;
    case WM_RBUTTONUP:
        OnRButtonUp(static_cast<UINT>(wParam), point());
        break;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(static_cast<UINT>(wParam), point());
        break;
    case WM_MBUTTONDOWN:
        OnMButtonDown(static_cast<UINT>(wParam), point());
        break;
    case WM_MBUTTONUP:
        OnMButtonUp(static_cast<UINT>(wParam), point());
        break;
    case WM_MOUSEWHEEL:
        // The rotation is signed and must pass through short: a high word of 0xFF88 is -120, one
        // notch towards the user, and not 65416.
        r = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), static_cast<short>(GET_WHEEL_DELTA_WPARAM(wParam)), point());
        break;
    case WM_SETCURSOR:
        r = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<DWORD>(lParam)),
                        HIWORD(static_cast<DWORD>(lParam)));
        break;
    case WM_MOUSEACTIVATE:
        r = OnMouseActivate(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<DWORD>(lParam)),
                            HIWORD(static_cast<DWORD>(lParam)));
        break;
    case WM_CONTEXTMENU:
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), point());
        break;
    case WM_CANCELMODE:
        OnCancelMode();
        break;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
        break;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        break;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        break;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        break;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        break;
    case WM_SYSCHAR:
        OnSysChar(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // A null lParam means the window's own scroll bar, and the handlers then get a null
        // control pointer. A scroll-bar control with a permanent object is asked first; if it
        // handles the message, the break leaves the whole switch and OnHScroll or OnVScroll is not
        // called.
        HWND bar = reinterpret_cast<HWND>(lParam);
        if (bar) {
            if (CWnd* ctl = FromHandlePermanent(bar); ctl && ctl->OnChildNotify(message, wParam, lParam, &r))
                break;
        }
        auto* ctrl = reinterpret_cast<CScrollBar*>(bar ? FromHandle(bar) : nullptr);
        if (message == WM_HSCROLL)
            OnHScroll(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)), ctrl);
        else
            OnVScroll(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)), ctrl);
        break;
    }
    case WM_ACTIVATE:
        OnActivate(LOWORD(static_cast<DWORD>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)),
                   HIWORD(static_cast<DWORD>(wParam)));
        break;
    case WM_ACTIVATEAPP:
        OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
        break;
    case WM_NCACTIVATE:
        r = OnNcActivate(static_cast<BOOL>(wParam));
        break;
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        break;
    case WM_QUERYENDSESSION:
        r = OnQueryEndSession();
        break;
    case WM_ENDSESSION:
        OnEndSession(static_cast<BOOL>(wParam));
        break;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(wParam));
        break;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case WM_GETDLGCODE:
        r = OnGetDlgCode();
        break;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        break;
    case WM_NCHITTEST:
        r = OnNcHitTest(point());
        break;
    case WM_MDIACTIVATE:
        // lParam names the window being activated and wParam the one losing activation. Both
        // windows get the message, so the first argument tells this one which of the two it is.
        OnMDIActivate(reinterpret_cast<HWND>(lParam) == m_hWnd, FromHandle(reinterpret_cast<HWND>(lParam)),
                      FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_PARENTNOTIFY:
        OnParentNotify(LOWORD(static_cast<DWORD>(wParam)), lParam);
        break;
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        // An owner-drawn control draws (or measures) itself when its object wants to (reflection).
        HWND item = message == WM_DRAWITEM
                        ? (lParam ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr)
                        : ::GetDlgItem(m_hWnd, static_cast<int>(wParam));
        // WM_MEASUREITEM carries the control's id and no window handle, hence the lookup among the
        // children above. Without a permanent object that takes the message, default processing
        // follows.
        CWnd* control = item ? FromHandlePermanent(item) : nullptr;
        if (!control || !control->OnChildNotify(message, wParam, lParam, &r))
            return FALSE;
        break;
    }
    default:
        return FALSE;
    }
    if (result)
        *result = r;
    return TRUE;
}

// The default handlers pass the message on.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    // This handler and those below ignore their parameters because Default() reads the original
    // message from the stack. An override that calls its base version therefore gets default
    // processing of the message as it arrived. For WM_CREATE an answer of -1 makes the creation
    // fail.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnNcDestroy()
{
    // Comes before Detach, since default processing still needs m_hWnd and m_pfnSuper.
    Default();
    // The window is gone: the object lets go of it, then may delete itself.
    HWND hwnd = m_hWnd;
    Detach();
    (void)hwnd;
    // Ends a modal loop running on this window. It has to come before PostNcDestroy, where an
    // override may delete the object; no member may be touched after that call.
    m_modal->continueModal = false;
    PostNcDestroy();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return static_cast<int>(Default());
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
void CWnd::OnCancelMode()
{
    Default();
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnActivateApp(BOOL, DWORD)
{
    Default();
}
BOOL CWnd::OnNcActivate(BOOL)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnSysColorChange()
{
    Default();
}
BOOL CWnd::OnQueryEndSession()
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnEndSession(BOOL)
{
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
UINT CWnd::OnGetDlgCode()
{
    return static_cast<UINT>(Default());
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
void CWnd::OnMDIActivate(BOOL, CWnd*, CWnd*)
{
    Default();
}
void CWnd::OnParentNotify(UINT, LPARAM)
{
    Default();
}

// ---------------------------------------------------------------------------------------------------------
// Tree and identity

CWnd* CWnd::GetParent() const
{
    // Like the other lookups here that go through FromHandle, this gives null when there is no
    // such window and may give a wrapper, which is not to be kept.
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* newParent)
{
    // A null argument passes a null parent. The result is the former parent.
    return FromHandle(::SetParent(m_hWnd, newParent ? newParent->m_hWnd : nullptr));
}

// An owner set explicitly wins; otherwise the parent counts as the owner.
CWnd* CWnd::GetOwner() const
{
    return m_pOwner ? m_pOwner : GetParent();
}

CWnd* CWnd::GetTopLevelParent() const
{
    return FromHandle(GetAncestor(m_hWnd, GA_ROOT));
}

// Climbs from the parent, so a frame asking for itself gets the frame above it or null. Windows
// without a permanent object are passed over.
CFrameWnd* CWnd::GetParentFrame() const
{
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd* wnd = FromHandlePermanent(h);
        if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(wnd);
        // A window that is not a child ends the climb: the search does not go on into whatever
        // owns a popup or top-level window.
        if (!(GetWindowLong(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return nullptr;
}

// Looks at the root window alone: null if that is not a framework frame, even when there is a
// frame further down the chain.
CFrameWnd* CWnd::GetTopLevelFrame() const
{
    CWnd* top = FromHandlePermanent(GetAncestor(m_hWnd, GA_ROOT));
    return (top && top->IsKindOf(RUNTIME_CLASS(CFrameWnd))) ? static_cast<CFrameWnd*>(top) : nullptr;
}

CWnd* CWnd::GetWindow(UINT relation) const
{
    return FromHandle(::GetWindow(m_hWnd, relation));
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

int CWnd::SetDlgCtrlID(int id)
{
    return static_cast<int>(SetWindowLongPtr(m_hWnd, GWLP_ID, id));
}

BOOL CWnd::IsChild(const CWnd* wnd) const
{
    return wnd && ::IsChild(m_hWnd, wnd->m_hWnd);
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(GetWindowLong(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(GetWindowLong(m_hWnd, GWL_EXSTYLE));
}

// Clears the remove bits, then sets the add bits, so a bit in both ends up set. Style 0x50000000
// with remove 0x10000000 and add 0x00800000 becomes 0x40800000. FALSE means that nothing had to
// change, not that the call failed.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    DWORD style = GetStyle();
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
    // The style word alone does not redraw the frame. Callers pass SWP_FRAMECHANGED or similar for
    // that; position, size, order and activation are masked out, so the zeros are ignored.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    DWORD style = GetExStyle();
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(changed));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

void CWnd::SetWindowText(LPCSTR text)
{
    ::SetWindowText(m_hWnd, text);
}

int CWnd::GetWindowText(LPSTR buffer, int size) const
{
    return ::GetWindowText(m_hWnd, buffer, size);
}

void CWnd::GetWindowText(CString& text) const
{
    int length = GetWindowTextLength();
    // One byte more than the text for its terminator: 5 characters need 6 bytes. The buffer starts
    // zeroed, so if no text is written the result is an empty string.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    ::GetWindowText(m_hWnd, buffer.data(), length + 1);
    text = CString(buffer.data());
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLength(m_hWnd);
}

CWnd* CWnd::FindWindow(LPCSTR className, LPCSTR windowName)
{
    return FromHandle(::FindWindow(className, windowName));
}

// ---------------------------------------------------------------------------------------------------------
// Showing, enabling, focus

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}
BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}
CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}
BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}
void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}
CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

// ---------------------------------------------------------------------------------------------------------
// Geometry

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    // A null rectangle leaves the window where it is.
    if (rect)
        ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags)
{
    // The special insert-after values (HWND_TOP ...) come as CWnd pointers with those values.
    HWND after = reinterpret_cast<HWND>(const_cast<CWnd*>(insertAfter));
    if (insertAfter && IsWindow(insertAfter->m_hWnd))
        after = insertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, width, height, flags);
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}
void CWnd::GetClientRect(LPRECT rect) const
{
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::ClientToScreen(LPPOINT point) const
{
    ::ClientToScreen(m_hWnd, point);
}

// A RECT is laid out as two points, left/top and right/bottom, hence the count of 2. With the
// client area's corner at (100, 50) on the screen, {0, 0, 20, 10} becomes {100, 50, 120, 60}.
void CWnd::ClientToScreen(LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    ::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

// A null target stands for the screen. The points are converted in place.
void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}

void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

// Grows a client rectangle in place to the window rectangle that this window's styles need,
// without room for a menu.
void CWnd::CalcWindowRect(LPRECT clientRect, UINT adjustType)
{
    DWORD exStyle = GetExStyle();
    // With adjustBorder the sunken client edge is left out of the calculation; the window's own
    // style is not changed.
    if (adjustType == adjustBorder)
        exStyle &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(clientRect, GetStyle(), FALSE, exStyle);
}

// Centres a child in its parent's client area, any other window over its owner, and failing a
// visible, unminimised owner, in the work area of the screen. alternateOwner has no effect on a
// child that has a parent.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    RECT self;
    GetWindowRect(&self);
    RECT area;
    CWnd* owner = alternateOwner ? alternateOwner : GetOwner();
    if ((GetStyle() & WS_CHILD) && GetParent()) {
        // A child is positioned in its parent's client coordinates, so both rectangles are brought
        // into that system.
        GetParent()->GetClientRect(&area);
        ::MapWindowPoints(nullptr, GetParent()->m_hWnd, reinterpret_cast<LPPOINT>(&self), 2);
    } else if (owner && owner->IsWindowVisible() && !owner->IsIconic()) {
        owner->GetWindowRect(&area);
    } else {
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    }
    LONG w = self.right - self.left, h = self.bottom - self.top;
    // An area from 0 to 800 and a width of 300 give (0 + 800 - 300) / 2 = 250. The result is not
    // clamped: a window wider than the area sticks out on both sides, so for an area from 100 to
    // 500 and a width of 600 x is 0.
    LONG x = (area.left + area.right - w) / 2;
    LONG y = (area.top + area.bottom - h) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    return FromHandle(::ChildWindowFromPoint(m_hWnd, point));
}
CWnd* CWnd::WindowFromPoint(POINT point)
{
    return FromHandle(::WindowFromPoint(point));
}
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    return ::GetWindowPlacement(m_hWnd, placement);
}
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    return ::SetWindowPlacement(m_hWnd, placement);
}

// ---------------------------------------------------------------------------------------------------------
// Painting and timers

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}
void CWnd::ValidateRect(LPCRECT rect)
{
    ::ValidateRect(m_hWnd, rect);
}
BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL erase)
{
    return ::GetUpdateRect(m_hWnd, rect, erase);
}
void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}
BOOL CWnd::RedrawWindow(LPCRECT rect, LPVOID region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rect, region, flags);
}
void CWnd::SetRedraw(BOOL redraw)
{
    ::SendMessage(m_hWnd, WM_SETREDRAW, static_cast<WPARAM>(redraw), 0);
}
// The caller owns the returned CDC and must hand it to ReleaseDC of the same window, which gives
// back the handle and deletes the object. Null when no device context can be had. GetWindowDC
// follows the same rule.
CDC* CWnd::GetDC()
{
    HDC hdc = ::GetDC(m_hWnd);
    if (!hdc)
        return nullptr;
    auto* dc = new CDC;
    dc->Attach(hdc);
    return dc;
}

CDC* CWnd::GetWindowDC()
{
    HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc)
        return nullptr;
    auto* dc = new CDC;
    dc->Attach(hdc);
    return dc;
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc)
        return 0;
    // The handle is detached first, so that deleting the CDC no longer concerns it. The caller's
    // pointer is dead afterwards.
    int r = ::ReleaseDC(m_hWnd, dc->Detach());
    delete dc;
    return r;
}

void CWnd::ScrollWindow(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect)
{
    ::ScrollWindow(m_hWnd, dx, dy, scrollRect, clipRect);
}

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect, HRGN updateRegion, LPRECT updateRect,
                         UINT flags)
{
    return ::ScrollWindowEx(m_hWnd, dx, dy, scrollRect, clipRect, updateRegion, updateRect, flags);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    return ::SetTimer(m_hWnd, id, elapse, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}

// ---------------------------------------------------------------------------------------------------------
// Scroll bars

CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    // No shared control by default. A window whose scroll bars are separate controls overrides
    // this, and the scroll functions below then work on those controls through TargetOf.
    return nullptr;
}
namespace {
// A window's scroll bar: its own (hwnd, bar), or the shared scroll-bar control it names (control, SB_CTL).
struct BarTarget {
    HWND hwnd;
    int bar;
};
// Picks the handle and bar code for the system call. Only SB_HORZ and SB_VERT can be redirected to
// a shared control; another bar value goes to the window itself unchanged.
BarTarget TargetOf(const CWnd* wnd, int bar)
{
    if (bar == SB_HORZ || bar == SB_VERT)
        if (CScrollBar* control = wnd->GetScrollBarCtrl(bar))
            return BarTarget { reinterpret_cast<CWnd*>(control)->m_hWnd, SB_CTL };
    return BarTarget { wnd->m_hWnd, bar };
}
} // namespace

// Each scroll-bar call reaches the shared control where the window has one (a pane of a splitter).
int CWnd::GetScrollPos(int bar) const
{
    BarTarget t = TargetOf(this, bar);
    return ::GetScrollPos(t.hwnd, t.bar);
}
int CWnd::SetScrollPos(int bar, int pos, BOOL redraw)
{
    BarTarget t = TargetOf(this, bar);
    return ::SetScrollPos(t.hwnd, t.bar, pos, redraw);
}
void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const
{
    BarTarget t = TargetOf(this, bar);
    ::GetScrollRange(t.hwnd, t.bar, minPos, maxPos);
}

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw)
{
    BarTarget t = TargetOf(this, bar);
    ::SetScrollRange(t.hwnd, t.bar, minPos, maxPos, redraw);
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask)
{
    if (!info)
        return FALSE;
    // The caller's mask is overwritten: the mask argument decides which fields are filled.
    info->fMask = mask;
    BarTarget t = TargetOf(this, bar);
    return ::GetScrollInfo(t.hwnd, t.bar, info);
}

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw)
{
    if (!info)
        return FALSE;
    BarTarget t = TargetOf(this, bar);
    ::SetScrollInfo(t.hwnd, t.bar, info, redraw);
    // TRUE says that the values were passed on; the system call's own result is not returned.
    return TRUE;
}

int CWnd::GetScrollLimit(int bar)
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    BarTarget t = TargetOf(this, bar);
    if (!::GetScrollInfo(t.hwnd, t.bar, &si))
        return 0;
    // Highest position the thumb can reach: range 0 to 99 with a page of 10 gives 99 - 9 = 90. A
    // page of 0 gives 99; the cast to int comes before the subtraction because an unsigned 0 - 1
    // would wrap. A page of 200 would give -100, so the result is held at nMin.
    return std::max(si.nMin, si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0));
}

void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show);
}

BOOL CWnd::EnableScrollBarCtrl(int bar, BOOL enable)
{
    // Each direction is looked up separately, as one may have a shared control and the other not.
    // The result is that of the vertical bar.
    if (bar == SB_BOTH) {
        EnableScrollBarCtrl(SB_HORZ, enable);
        return EnableScrollBarCtrl(SB_VERT, enable);
    }
    // A shared control is enabled or disabled (its owner keeps it shown); the window's own bar is shown or hidden.
    BarTarget t = TargetOf(this, bar);
    if (t.bar == SB_CTL) {
        ::EnableWindow(t.hwnd, enable);
        return TRUE;
    }
    return ::ShowScrollBar(m_hWnd, bar, enable);
}

// ---------------------------------------------------------------------------------------------------------
// Modal loops

BOOL AfxIsIdleMessage(const MSG* msg)
{
    // Tells whether a message just handled should start idle processing again. It remembers the
    // last mouse move, so asking twice about the same move gives TRUE and then FALSE.
    if (!msg)
        return FALSE;
    // After a move at (40, 30), a second one at (40, 30) gives FALSE and one at (41, 30) gives
    // TRUE. A change between client and non-client area counts as new even at the same point.
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
        // A mouse move that did not move (the pointer resting) does not start idle processing again.
        if (msg->message == g_lastIdleMessage && msg->pt.x == g_lastIdlePos.x && msg->pt.y == g_lastIdlePos.y)
            return FALSE;
        g_lastIdlePos = msg->pt;
        g_lastIdleMessage = msg->message;
        return TRUE;
    }
    // Painting does not count as activity: idle work that causes a repaint would otherwise start
    // itself again and again.
    return msg->message != WM_PAINT && msg->message != 0x0118;
}

BOOL AfxPumpMessage()
{
    MSG& msg = t_lastPumped;
    // GetMessage waits for a message and returns zero for WM_QUIT. The quit message is then used
    // up, so a nested loop has to post it again for the loop outside it.
    if (!GetMessage(&msg, nullptr, 0, 0))
        return FALSE;
    // Objects from the target window up to the top may consume the message, as dialogs do with
    // navigation keys; it is then neither translated nor dispatched.
    if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return TRUE;
}

// Runs a message loop until EndModalLoop is called, the window is destroyed or the program quits.
// It alternates between an idle phase, while the queue is empty, and a pump phase, which handles
// messages until the queue is empty again. Returns the value given to EndModalLoop, or -1 without
// a window, on quit, or when the window goes without a result.
int CWnd::RunModalLoop(DWORD flags)
{
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return -1;
    // A shared pointer of its own keeps the state block alive when the object is deleted by a
    // message handled inside the loop.
    std::shared_ptr<ModalState> state = m_modal;
    state->continueModal = true;
    state->result = -1;
    HWND captureBefore = ::GetCapture();
    // ShowCursor returns the changed count, so raising it, subtracting one and lowering it again
    // reads the count without altering it: at 0 the first call gives 1, 0 is stored, and the
    // second call brings it back to 0.
    int cursorCount = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    bool idle = true;
    LONG idleCount = 0;
    // With MLF_SHOWONIDLE a hidden window is shown only once the queue is first empty, after the
    // messages from its set-up have been handled.
    bool showOnIdle = (flags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND parent = ::GetParent(hwnd);
    bool quit = false;
    for (;;) {
        MSG msg;
        // PM_NOREMOVE only looks: the message stays in the queue for AfxPumpMessage.
        while (idle && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (showOnIdle) {
                ::ShowWindow(hwnd, SW_SHOWNORMAL);
                ::RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                showOnIdle = false;
            }
            // The parent is told once at the start of an idle stretch; later passes have a count
            // above 0.
            if (!(flags & MLF_NOIDLEMSG) && parent && idleCount == 0)
                ::SendMessage(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hwnd));
            // The window does its idle work with a growing count, 0, 1, 2 and so on, and gets
            // another pass as long as it answers nonzero. With MLF_NOKICKIDLE the message is not
            // sent and a single pass ends the phase.
            if ((flags & MLF_NOKICKIDLE) || !::SendMessage(hwnd, WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
                idle = false;
            // Idle handlers may end the loop or destroy the window. This break leaves the idle
            // phase; the same test below then leaves the loop.
            if (!state->alive || !state->continueModal || !IsWindow(hwnd))
                break;
        }
        if (!state->alive || !state->continueModal || !IsWindow(hwnd))
            break;
        bool more = true;
        do {
            if (!AfxPumpMessage()) {
                quit = true;
                break;
            }
            // The window (or its object) may be gone now: look at the shared state only.
            if (!state->alive || !IsWindow(hwnd) || !ContinueModal()) {
                // The flag in the shared block is tested first, because ContinueModal is a call on
                // an object that may already be deleted.
                more = false;
                break;
            }
            // The queue hands out paints only when nothing else waits: while input or posted work keeps coming
            // (a person clicking on, the screen being read) the window would stay half drawn. Its pending paints
            // are delivered after every message instead.
            ::RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            if (AfxIsIdleMessage(&t_lastPumped)) {
                // Activity allows a new idle phase, counted from 0, as soon as the queue is empty.
                idle = true;
                idleCount = 0;
            }
        } while (more && PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
        if (quit || !more)
            break;
    }
    // Posted again so that the loop outside this one ends too.
    if (quit)
        PostQuitMessage(0);
    // Leave capture and the cursor as the loop found them.
    HWND capture = ::GetCapture();
    // Releases a capture taken during the loop if it belongs to this window or one of its
    // children, or whoever holds it when the window is gone. The capture held before the loop is
    // not set again.
    if (capture && capture != captureBefore && (!IsWindow(hwnd) || capture == hwnd || ::IsChild(hwnd, capture)))
        ReleaseCapture();
    if (capture && !IsWindow(capture))
        ReleaseCapture();
    int now = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    // Here the returned count is the new one, so nothing is subtracted: from -1 back to 0 takes
    // one ShowCursor(TRUE), which returns 0 and ends the loop.
    while (now < cursorCount)
        now = ShowCursor(TRUE);
    while (now > cursorCount)
        now = ShowCursor(FALSE);
    state->continueModal = false;
    return quit ? -1 : state->result;
}

BOOL CWnd::ContinueModal()
{
    return m_modal->continueModal ? TRUE : FALSE;
}

// Asks the loop to stop; it returns the result once the current message has been handled. The
// window is neither hidden nor destroyed here, which is left to the caller of RunModalLoop.
void CWnd::EndModalLoop(int result)
{
    m_modal->result = result;
    m_modal->continueModal = false;
    // Wake the loop if it waits for a message.
    if (m_hWnd)
        ::PostMessage(m_hWnd, WM_NULL, 0, 0);
}
