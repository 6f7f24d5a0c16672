/*
 * Runs an MDI main frame and its child frames around a client window whose procedure is
 * MdiClientProc. The client keeps the active child's handle in its GWLP_USERDATA slot, and the
 * frame classes read or change it by sending WM_MDI messages. Activate stores the new handle, then
 * tells the old child and the new one; their OnMDIActivate swaps the frame's menu, notifies the
 * view and refreshes the title. Commands outside the window list are offered to the active child
 * before the main frame. The client must exist before a child can be created, and the window list
 * is rebuilt from the client's visible children, not stored.
 */
#include "platform/app/CMDIFrameWnd.h"

#include <algorithm>
#include <string>

#include "platform/app/CDocTemplate.h"
#include "platform/app/CDocument.h"
#include "platform/app/CMenu.h"
#include "platform/app/CWinApp.h"
#include "platform/win/Accelerator.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

namespace {
constexpr char kClientClass[] = "MDICLIENT";

// The stored handle may outlive its window, so it counts only while it is still a window and still
// a direct child of this client. Otherwise the client has no active child and the result is null.
HWND ActiveOf(HWND client)
{
    auto active = reinterpret_cast<HWND>(GetWindowLongPtr(client, GWLP_USERDATA));
    return (active && IsWindow(active) && ::GetParent(active) == client) ? active : nullptr;
}

// Children of the client in z-order that can be activated.
std::vector<HWND> Children(HWND client)
{
    std::vector<HWND> r;
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if ((GetWindowLong(c, GWL_STYLE) & WS_VISIBLE))
            r.push_back(c);
    return r;
}

// Makes child the active one, or none when child is null. Activating the child that is already
// active returns at once and sends no messages, so callers that need the title or menu refreshed
// in that case must do it themselves.
void Activate(HWND client, HWND child)
{
    HWND old = ActiveOf(client);
    if (old == child)
        return;
    // Stored before any message goes out, so a handler that asks for the active child while the
    // old one is being deactivated already gets the new one.
    SetWindowLongPtr(client, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(child));
    if (old) {
        // Both children get WM_NCACTIVATE for the look of their captions and WM_MDIACTIVATE with
        // the old handle in wParam and the new one in lParam. The old child hears first.
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
        RedrawWindow(old, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    }
    // Checked after the old child's handlers have run, since they may have destroyed the new
    // child.
    if (!child || !IsWindow(child))
        return;
    // A maximized active child hands its maximized state on.
    if (old && IsWindow(old) && IsZoomed(old)) {
        ShowWindow(old, SW_RESTORE);
        ShowWindow(child, SW_MAXIMIZE);
    }
    // Only the z-order changes here. Children reads that order, so the active window has to be on
    // top for the next and previous steps to come out right.
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    // The child takes the focus only while its top-level window is the active one, so activating a
    // child in the background does not pull the focus away from another window.
    HWND top = GetAncestor(client, GA_ROOT);
    if (IsWindow(child) && GetActiveWindow() == top)
        SetFocus(child);
}

// Chooses a successor among the visible children, leaving out the window being left. With no
// candidate the client ends up with no active child.
void ActivateNext(HWND client, HWND from, bool previous)
{
    std::vector<HWND> kids = Children(client);
    kids.erase(std::remove(kids.begin(), kids.end(), from), kids.end());
    if (kids.empty()) {
        Activate(client, nullptr);
        SetWindowLongPtr(client, GWLP_USERDATA, 0);
        return;
    }
    // The next window is the one below the active one in z-order; the previous one the bottom one.
    Activate(client, previous ? kids.back() : kids.front());
}

LRESULT MdiClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MDIACTIVATE:
        Activate(hwnd, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_MDIGETACTIVE: {
        HWND active = ActiveOf(hwnd);
        if (auto* maximized = reinterpret_cast<BOOL*>(lParam))
            *maximized = active && IsZoomed(active);
        return reinterpret_cast<LRESULT>(active);
    }
    // A null wParam means the active child. With z-order A, B, C and A active, going forward sends
    // A to the bottom, giving B, C, A, and activates B; going back activates C, giving C, A, B.
    // Repeating either one therefore visits each child in turn.
    case WM_MDINEXT: {
        HWND from = wParam ? reinterpret_cast<HWND>(wParam) : ActiveOf(hwnd);
        std::vector<HWND> kids = Children(hwnd);
        // An active window that was hidden hands over to the top one shown (to none when none is).
        if (from && std::find(kids.begin(), kids.end(), from) == kids.end()) {
            Activate(hwnd, kids.empty() ? nullptr : kids.front());
            return 0;
        }
        // A single shown child has nowhere to go and keeps its place.
        if (kids.size() < 2)
            return 0;
        if (!lParam) {
            // The active window goes to the bottom and the next one comes up.
            SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            // The children are read again because the move to the bottom has just changed their
            // z-order; the earlier list still has the old window in front.
            Activate(hwnd, Children(hwnd).front());
        } else {
            Activate(hwnd, kids.back());
        }
        return 0;
    }
    case WM_MDIDESTROY: {
        auto child = reinterpret_cast<HWND>(wParam);
        if (!IsWindow(child) || ::GetParent(child) != hwnd)
            return 0;
        // Noted before the window goes, because ActiveOf no longer recognises a destroyed handle.
        // The slot is then cleared first, so the dying child gets no WM_MDIACTIVATE and the next
        // one is activated with a null old window.
        bool wasActive = ActiveOf(hwnd) == child;
        if (wasActive)
            SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(child);
        if (wasActive)
            ActivateNext(hwnd, child, false);
        return 0;
    }
    case WM_MDIMAXIMIZE:
        ShowWindow(reinterpret_cast<HWND>(wParam), SW_MAXIMIZE);
        return 0;
    case WM_MDIRESTORE:
        ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
        return 0;
    // Goes from the bottom of the z-order to the top, so each window lies over the one before it,
    // 24 pixels further right and down. With three children the top one lands at 48, 48. Each
    // takes three quarters of the client's width and height.
    case WM_MDICASCADE: {
        int i = 0;
        std::vector<HWND> kids = Children(hwnd);
        RECT rc;
        GetClientRect(hwnd, &rc);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it, ++i) {
            // A maximized or minimized child is brought back to its normal state first, so that
            // the new position applies to its normal window.
            if (IsZoomed(*it) || IsIconic(*it))
                ShowWindow(*it, SW_RESTORE);
            int step = 24 * i;
            MoveWindow(*it, step, step, rc.right * 3 / 4, rc.bottom * 3 / 4, TRUE);
        }
        return 0;
    }
    // Stacks the children as full-width strips, the top of the z-order uppermost. Three children
    // in a client 600 high get tops 0, 200 and 400 and a height of 200 each. The early return for
    // an empty list also keeps the count from being a zero divisor.
    case WM_MDITILE: {
        std::vector<HWND> kids = Children(hwnd);
        if (kids.empty())
            return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        int n = static_cast<int>(kids.size());
        for (int i = 0; i < n; ++i) {
            if (IsZoomed(kids[i]) || IsIconic(kids[i]))
                ShowWindow(kids[i], SW_RESTORE);
            MoveWindow(kids[i], 0, rc.bottom * i / n, rc.right, rc.bottom / n, TRUE);
        }
        return 0;
    }
    case WM_SIZE:
        // A maximized child keeps filling the client.
        if (HWND active = ActiveOf(hwnd); active && IsZoomed(active)) {
            // The child is already maximized, so it is restored and maximized again to make it
            // take its size from the client's new area.
            ShowWindow(active, SW_RESTORE);
            ShowWindow(active, SW_MAXIMIZE);
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The window list at the end of the frame's Window menu: one command per score window, from this id on.
constexpr UINT kFirstWindowItem = 0xFF00;
// The range holds 256 ids and ends at the largest value that fits the low word of WM_COMMAND's
// wParam.
constexpr UINT kLastWindowItem = 0xFFFF;

bool IsWindowItem(UINT id)
{
    return id >= kFirstWindowItem && id <= kLastWindowItem;
}

// The listed windows: the client's shown children in the order they were made (handles are never reused and
// grow), so the list keeps its order while the windows take turns at being active.
std::vector<HWND> ListedWindows(HWND client)
{
    std::vector<HWND> kids = Children(client);
    std::sort(kids.begin(), kids.end(),
              [](HWND a, HWND b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
    // More windows than there are ids would push commands past the range, so the list stops at 256
    // entries.
    if (kids.size() > kLastWindowItem - kFirstWindowItem + 1)
        kids.resize(kLastWindowItem - kFirstWindowItem + 1);
    return kids;
}

// The menu bar's pop-up titled "Window" (the last one of that title), null when it has none.
HMENU WindowMenuOf(HMENU bar)
{
    if (!bar || !IsMenu(bar))
        return nullptr;
    for (int i = GetMenuItemCount(bar) - 1; i >= 0; --i) {
        MenuItemInfo info;
        if (GetMenuItemInfoAt(bar, i, &info) && info.popup && MenuLabel(info.text) == "Window")
            return info.popup;
    }
    return nullptr;
}

// Takes the list, and the separator before it, out of a Window menu.
void RemoveWindowList(HMENU menu)
{
    bool removed = false;
    // Runs from the end so that removing an item does not shift the positions still to be visited.
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        if (IsWindowItem(GetMenuItemID(menu, i))) {
            RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
            removed = true;
        }
    }
    // The separator goes only when list items were found before it. A menu that had no list keeps
    // a separator of its own at the end.
    const int last = GetMenuItemCount(menu) - 1;
    if (removed && last >= 0 && (GetMenuState(menu, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR))
        RemoveMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
}

// Lists the client's windows at the end of a Window menu: "&1 <title>" and so on, the active one checked.
void AppendWindowList(HMENU menu, HWND client)
{
    // With no children neither the separator nor any entry is added, which matches what
    // RemoveWindowList expects to find next time.
    std::vector<HWND> kids = ListedWindows(client);
    if (kids.empty())
        return;
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    const HWND active = ActiveOf(client);
    for (size_t i = 0; i < kids.size(); ++i) {
        char title[256] {};
        GetWindowText(kids[i], title, sizeof title);
        // Built by appending: GCC 12's optimiser warns falsely on "&" + std::to_string(...).
        std::string text;
        // Only entries 1 to 9 get a mnemonic, as a single digit key can pick them.
        if (i < 9)
            text += '&';
        text += std::to_string(i + 1);
        text += ' ';
        // An ampersand in a title is doubled so the menu shows it instead of taking the next
        // letter as a mnemonic. A second window titled "A&B" becomes "&2 A&&B".
        for (const char* p = title; *p; ++p)
            text += *p == '&' ? std::string("&&") : std::string(1, *p);
        AppendMenu(menu, MF_STRING | (kids[i] == active ? MF_CHECKED : MF_UNCHECKED), kFirstWindowItem + i,
                   text.c_str());
    }
}

// The class is registered once; later frames find it through GetClassInfo and leave it alone.
void RegisterClientClass()
{
    WNDCLASS probe;
    if (GetClassInfo(nullptr, kClientClass, &probe))
        return;
    WNDCLASS wc;
    wc.lpfnWndProc = MdiClientProc;
    wc.lpszClassName = kClientClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// The main frame

BOOL CMDIFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    return CFrameWnd::LoadFrame(resourceId, style, parent, context);
}

// Puts the MDI client where a plain frame would have its view, so the creation context is not used
// here. A failed client makes this return FALSE.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT cs, CCreateContext*)
{
    return CreateClient(cs, nullptr);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu*)
{
    RegisterClientClass();
    CLIENTCREATESTRUCT ccs;
    ccs.idFirstChild = 0xFF00;
    // Created with no size: GetPaneWindow hands this window to the frame's layout as the pane
    // between the control bars. Its id is AFX_IDW_PANE_FIRST, the default id for a pane in
    // CreateView.
    m_hWndMDIClient = CreateWindowEx(
        WS_EX_CLIENTEDGE, kClientClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0,
        m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_PANE_FIRST)), nullptr, &ccs);
    return m_hWndMDIClient != nullptr;
}

CWnd* CMDIFrameWnd::GetPaneWindow() const
{
    return m_hWndMDIClient ? FromHandle(m_hWndMDIClient) : nullptr;
}

// Asks the client and returns the child only when its handle belongs to a permanent CMDIChildWnd
// object, otherwise null. The maximized flag is set to FALSE first, so it has a value even before
// the client exists.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const
{
    if (maximized)
        *maximized = FALSE;
    if (!m_hWndMDIClient)
        return nullptr;
    auto active =
        reinterpret_cast<HWND>(::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    CWnd* wnd = FromHandlePermanent(active);
    return (wnd && wnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) ? static_cast<CMDIChildWnd*>(wnd) : nullptr;
}

void CMDIFrameWnd::MDIActivate(CWnd* child)
{
    if (child && m_hWndMDIClient)
        ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
}

void CMDIFrameWnd::MDINext()
{
    if (m_hWndMDIClient)
        ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0);
}

void CMDIFrameWnd::MDIMaximize(CWnd* child)
{
    if (child && m_hWndMDIClient)
        ::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
}

void CMDIFrameWnd::MDIRestore(CWnd* child)
{
    if (child && m_hWndMDIClient)
        ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
}

void CMDIFrameWnd::MDICascade()
{
    if (m_hWndMDIClient)
        ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, 0, 0);
}

void CMDIFrameWnd::MDITile()
{
    if (m_hWndMDIClient)
        ::SendMessage(m_hWndMDIClient, WM_MDITILE, 0, 0);
}

// Falls back to this frame when no child is active, so the result is not null.
CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo)
{
    // The active child frame (its view, document and template, then itself) comes first.
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A window chosen from the Window menu's list becomes the active one.
    const UINT id = LOWORD(static_cast<DWORD>(wParam));
    // A zero lParam marks a menu or accelerator command; a control's notification carries its
    // window handle there and goes on to the base class.
    if (lParam == 0 && IsWindowItem(id) && m_hWndMDIClient) {
        std::vector<HWND> kids = ListedWindows(m_hWndMDIClient);
        // The list is computed again in the same order AppendWindowList used, so id 0xFF02 gives
        // index 2, the entry numbered 3. An index past the end, as when a window has closed
        // meanwhile, does nothing but still counts as handled.
        const size_t index = id - kFirstWindowItem;
        if (index < kids.size()) {
            if (::IsIconic(kids[index]))
                ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(kids[index]), 0);
            ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(kids[index]), 0);
        }
        return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}

void CMDIFrameWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    HMENU menu = popup ? popup->m_hMenu : nullptr;
    const bool windowMenu = !sysMenu && menu && m_hWndMDIClient && menu == WindowMenuOf(::GetMenu(m_hWnd));
    // The list is made anew each time the menu opens, so it shows the titles as they are now; its commands
    // have no update handlers, so it joins after the others were brought up to date.
    if (windowMenu)
        RemoveWindowList(menu);
    CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
    if (windowMenu)
        AppendWindowList(menu, m_hWndMDIClient);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg)
{
    // Ctrl+F6 goes on to the next score window, Ctrl+Shift+F6 back to the previous one.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F6 && m_hWndMDIClient && ::GetKeyState(VK_CONTROL) < 0 &&
        ::GetKeyState(VK_MENU) >= 0) {
        // A negative GetKeyState means the key is down. Alt must be up, so Ctrl+Alt+F6 passes
        // through to the accelerators.
        const bool previous = ::GetKeyState(VK_SHIFT) < 0;
        ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, previous ? 1 : 0);
        return TRUE;
    }
    // The child sees the message only when it is meant for the child or a window inside it. Keys
    // typed elsewhere, such as in a control bar of the main frame, go straight to the main frame.
    if (CMDIChildWnd* child = MDIGetActive())
        if (msg->hwnd == child->m_hWnd || child->IsChild(FromHandle(msg->hwnd)))
            if (child->PreTranslateMessage(msg))
                return TRUE;
    return CFrameWnd::PreTranslateMessage(msg);
}

// Passes the focus on to the active child, so keys reach it when the main frame is given the
// focus. A hidden or minimized child is passed over and the base class decides.
void CMDIFrameWnd::OnSetFocus(CWnd* old)
{
    CMDIChildWnd* child = MDIGetActive();
    if (child != nullptr && child->m_hWnd != nullptr && child->IsWindowVisible() && !child->IsIconic()) {
        child->SetFocus();
        return;
    }
    CFrameWnd::OnSetFocus(old);
}

// Works in one of three ways: a maximized child's title is merged in, as "App - [Song]"; a frame
// without FWS_ADDTOTITLE keeps its own title; otherwise the active child's document supplies the
// text. m_bCaptionMerged remembers the first case so that the second knows it has a title to put
// back.
void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    BOOL maximized = FALSE;
    CMDIChildWnd* child = MDIGetActive(&maximized);
    if (child && maximized) {
        // A maximized child has no caption of its own: the frame shows its title in brackets.
        CString childTitle;
        child->GetWindowText(childTitle);
        std::string title =
            std::string(static_cast<const char*>(m_strTitle)) + " - [" + static_cast<const char*>(childTitle) + "]";
        CString current;
        GetWindowText(current);
        // This runs on each activation and resize of the active child, so the text is set only
        // when it differs.
        if (title != static_cast<const char*>(current))
            SetWindowText(title.c_str());
        m_bCaptionMerged = TRUE;
        return;
    }
    if (!(GetStyle() & FWS_ADDTOTITLE)) {
        // A frame that keeps its own title gets it back when no child is maximized any more.
        if (m_bCaptionMerged)
            SetWindowText(m_strTitle);
        m_bCaptionMerged = FALSE;
        return;
    }
    m_bCaptionMerged = FALSE;
    CDocument* doc = child ? child->GetActiveDocument() : nullptr;
    UpdateFrameTitleForDocument(addToTitle && doc ? static_cast<LPCSTR>(doc->GetTitle()) : nullptr);
}

// A null menuAlt means the frame's default menu. The menu that is replaced is not destroyed, as it
// may be shown again for another child.
void CMDIFrameWnd::OnUpdateFrameMenu(HMENU menuAlt)
{
    if (!m_hWnd)
        return;
    HMENU menu = menuAlt ? menuAlt : m_hMenuDefault;
    if (::GetMenu(m_hWnd) == menu)
        return;
    ::SetMenu(m_hWnd, menu);
    ::DrawMenuBar(m_hWnd);
}

// The system destroys the menu attached to a window along with the window. The default menu must
// therefore be back in place before the window is gone, or a template would be left holding a dead
// handle.
void CMDIFrameWnd::OnDestroy()
{
    // The frame's own menu goes with its window; a document type's menu stays its template's.
    if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault)
        ::SetMenu(m_hWnd, m_hMenuDefault);
    CFrameWnd::OnDestroy();
}

// ---------------------------------------------------------------------------------------------------------
// Child frames

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    // The help id and the shared menu are set before Create, so they are in place for the messages
    // that creation and activation send.
    m_nIDHelp = resourceId;
    if (context && context->m_pNewDocTemplate)
        m_hMenuShared = context->m_pNewDocTemplate->m_hMenuShared;
    CWinApp* app = AfxGetApp();
    CWnd* main = parent ? parent : (app ? app->m_pMainWnd : nullptr);
    // The parent, or the application's main window when none is given, must be a CMDIFrameWnd;
    // anything else makes loading fail.
    auto* frame = dynamic_cast<CMDIFrameWnd*>(main);
    if (!frame)
        return FALSE;
    // An empty rectangle makes Create choose a cascaded position and a default size.
    RECT rect {};
    if (!Create(nullptr, "", style, rect, frame, context))
        return FALSE;
    return TRUE;
}

BOOL CMDIChildWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* context)
{
    if (!parent || !parent->m_hWndMDIClient)
        return FALSE;
    m_strTitle = title ? title : "";
    BOOL maximized = FALSE;
    // Asked before the new window exists, to learn whether the current active child is maximized;
    // the new child then starts maximized as well.
    parent->MDIGetActive(&maximized);
    // Child frames start hidden; ActivateFrame shows and activates them.
    DWORD childStyle = (style | WS_CHILD | WS_CLIPSIBLINGS) & ~(WS_VISIBLE | FWS_ADDTOTITLE | FWS_PREFIXTITLE);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    bool useDefault = width == 0 && height == 0;
    RECT client;
    ::GetClientRect(parent->m_hWndMDIClient, &client);
    // Shared by child frames of every parent and advanced only for default placement. The offsets
    // run 0, 24, up to 168 and then start again at 0. In a client of 1000 by 600 the default size
    // is 750 by 450, and it does not go below 200 by 150.
    static int cascade = 0;
    int offset = useDefault ? 24 * (cascade++ % 8) : 0;
    if (!CreateEx(WS_EX_MDICHILD, className, title, childStyle, useDefault ? offset : rect.left,
                  useDefault ? offset : rect.top, useDefault ? std::max<LONG>(200, client.right * 3 / 4) : width,
                  useDefault ? std::max<LONG>(150, client.bottom * 3 / 4) : height, parent->m_hWndMDIClient, nullptr,
                  context))
        return FALSE;
    // The two title bits were masked out of the creation style and are added now, because
    // OnUpdateFrameTitle reads FWS_ADDTOTITLE from the window's style.
    ModifyStyle(0, style & (FWS_ADDTOTITLE | FWS_PREFIXTITLE));
    if (maximized)
        ShowWindow(SW_MAXIMIZE);
    return TRUE;
}

// The child's parent is the client, and the client's parent is the main frame, hence two steps up.
// The result is null when there is no such frame, and callers must check for that.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    HWND client = ::GetParent(m_hWnd);
    CWnd* frame = client ? FromHandlePermanent(::GetParent(client)) : nullptr;
    return dynamic_cast<CMDIFrameWnd*>(frame);
}

void CMDIChildWnd::MDIActivate()
{
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIActivate(this);
}

void CMDIChildWnd::MDIDestroy()
{
    HWND client = ::GetParent(m_hWnd);
    if (client)
        ::SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIMaximize()
{
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIMaximize(this);
}

void CMDIChildWnd::MDIRestore()
{
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIRestore(this);
}

// The client sends no deactivation to a child it destroys, so OnMDIActivate does not put the
// default menu back when the last child goes. This method does it instead. It returns TRUE when
// the window is really gone.
BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Children go through their client, which then activates the next one.
    HWND hwnd = m_hWnd;
    // The handles and the frame are copied to locals first, so nothing after MDIDestroy reads a
    // member of this object, which may no longer exist by then.
    CMDIFrameWnd* frame = GetMDIFrame();
    HWND frameWnd = frame ? frame->m_hWnd : nullptr;
    MDIDestroy();
    // With the last child gone the frame shows its own menu and title again.
    if (frame && IsWindow(frameWnd) && !frame->MDIGetActive()) {
        frame->OnUpdateFrameMenu(nullptr);
        frame->OnUpdateFrameTitle(TRUE);
    }
    return !IsWindow(hwnd);
}

// Shows the window before activating it. The title is refreshed explicitly because a child that
// was already active gets no WM_MDIACTIVATE.
void CMDIChildWnd::ActivateFrame(int cmdShow)
{
    ShowForActivation(cmdShow);
    MDIActivate();
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->OnUpdateFrameTitle(TRUE);
}

// Sets the child's own caption first and then has the main frame refresh, since a maximized
// child's caption is read back into the frame's title.
void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if ((GetStyle() & FWS_ADDTOTITLE) && addToTitle) {
        CDocument* doc = GetActiveDocument();
        std::string title = doc ? static_cast<const char*>(doc->GetTitle()) : static_cast<const char*>(m_strTitle);
        // With several frames on one document, each shows its number.
        if (doc) {
            std::vector<CFrameWnd*> frames;
            POSITION pos = doc->GetFirstViewPosition();
            while (pos) {
                CView* view = doc->GetNextView(pos);
                CFrameWnd* f = view && view->m_hWnd ? view->GetParentFrame() : nullptr;
                // Several views can share one frame, as in a split window, so each frame is
                // counted once, in the order of the document's views. Two frames on "Song" become
                // "Song:1" and "Song:2"; a single frame gets no number.
                if (f && std::find(frames.begin(), frames.end(), f) == frames.end())
                    frames.push_back(f);
            }
            if (frames.size() > 1) {
                auto it = std::find(frames.begin(), frames.end(), this);
                title += ':';
                title += std::to_string((it - frames.begin()) + 1);
            }
        }
        CString current;
        GetWindowText(current);
        if (title != static_cast<const char*>(current)) {
            SetWindowText(title.c_str());
            // The caption shows the new text.
            RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        }
    }
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->OnUpdateFrameTitle(TRUE);
}

// Accelerator commands are sent to the main frame, whose OnCmdMsg offers them to the active child
// first. FALSE lets the main frame try its own table next.
BOOL CMDIChildWnd::PreTranslateMessage(MSG* msg)
{
    // The child's own accelerators; the main frame's come after.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable &&
        TranslateAccelerator(GetMDIFrame() ? GetMDIFrame()->m_hWnd : m_hWnd, m_hAccelTable, msg))
        return TRUE;
    return FALSE;
}

// A click anywhere in the child activates it, unless the base class's answer says the click must
// not activate.
int CMDIChildWnd::OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message)
{
    int result = CFrameWnd::OnMouseActivate(topParent, hitTest, message);
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    MDIActivate();
    return result;
}

void CMDIChildWnd::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    // Maximized or restored, the frame's caption takes in or gives back the child's title.
    CMDIFrameWnd* frame = GetMDIFrame();
    // Only the active child can be merged into the caption, so resizing the others leaves the
    // frame's title alone.
    if (frame && frame->MDIGetActive() == this)
        frame->OnUpdateFrameTitle(TRUE);
}

// Runs once for the child losing activation and once for the one gaining it. When another child
// follows, the loser leaves the menu alone and the newcomer sets its own; the default menu returns
// only when no child follows. That avoids switching menus twice.
void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated)
{
    CWnd::OnMDIActivate(activate, activated, deactivated);
    if (CMDIFrameWnd* frame = GetMDIFrame()) {
        if (activate)
            frame->OnUpdateFrameMenu(m_hMenuShared);
        else if (!activated)
            frame->OnUpdateFrameMenu(nullptr);
    }
    if (activate) {
        // The view is told after the menu has been changed, and the frame's title is brought up to
        // date last.
        if (CView* view = GetActiveView())
            view->OnActivateView(TRUE, view, view);
    } else if (CView* view = GetActiveView()) {
        view->OnActivateView(FALSE, view, view);
    }
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnClose()
{
    CFrameWnd::OnClose();
}
