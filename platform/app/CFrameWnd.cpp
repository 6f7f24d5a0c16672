#include "platform/app/CFrameWnd.h"

#include <string>

#include "platform/app/CDocTemplate.h"
#include "platform/app/CDocument.h"
#include "platform/app/CMenu.h"
#include "platform/app/CWinApp.h"
#include "platform/res/StringTable.h"
#include "platform/win/Accelerator.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

namespace {
constexpr UINT kIdleTitle = 0x1;

// Text of a string resource up to its first '\n' (or whole).
std::string FirstField(UINT id)
{
    std::string s;
    if (!LoadStringResource(id, s))
        return {};
    size_t nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(0, nl);
}
} // namespace

CFrameWnd::~CFrameWnd()
{
    if (m_hAccelTable)
        DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    m_strTitle = FirstField(resourceId).c_str();
    HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(resourceId));
    RECT rect { CW_USEDEFAULT, CW_USEDEFAULT, 0, 0 };
    if (!CreateEx(0, nullptr, m_strTitle, style & ~FWS_ADDTOTITLE & ~FWS_PREFIXTITLE, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, menu, context)) {
        if (menu)
            DestroyMenu(menu);
        return FALSE;
    }
    (void)rect;
    // The title style stays with the frame: the framework reads it when it retitles.
    ModifyStyle(0, style & (FWS_ADDTOTITLE | FWS_PREFIXTITLE));
    m_hMenuDefault = menu;
    if (!m_hAccelTable)
        m_hAccelTable = LoadAccelerators(nullptr, MAKEINTRESOURCE(resourceId));
    if (!context)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent, LPCSTR menuName,
                       DWORD exStyle, CCreateContext* context)
{
    m_strTitle = title ? title : "";
    HMENU menu = menuName ? ::LoadMenu(nullptr, menuName) : nullptr;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    bool useDefault = rect.left == 0 && rect.top == 0 && width == 0 && height == 0;
    if (!CreateEx(exStyle, className, title, style & ~FWS_ADDTOTITLE & ~FWS_PREFIXTITLE,
                  useDefault ? CW_USEDEFAULT : rect.left, useDefault ? CW_USEDEFAULT : rect.top,
                  useDefault ? CW_USEDEFAULT : width, useDefault ? CW_USEDEFAULT : height,
                  parent ? parent->m_hWnd : nullptr, menu, context)) {
        if (menu)
            DestroyMenu(menu);
        return FALSE;
    }
    ModifyStyle(0, style & (FWS_ADDTOTITLE | FWS_PREFIXTITLE));
    m_hMenuDefault = menu;
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    return OnCreateClient(cs, context) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    RECT rect {};
    if (!view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, this, id, context)) {
        delete view; // a view that failed to create has no window to delete it
        return nullptr;
    }
    RecalcLayout();
    return view;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    CView* view = GetActiveView();
    if (!view) {
        CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
        if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) {
            view = static_cast<CView*>(pane);
            SetActiveView(view, FALSE);
        }
    }
    // Every view (and pane) gets its first update.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (makeVisible) {
        ActivateFrame();
        if (view)
            view->OnActivateView(TRUE, view, view);
    }
    (void)doc;
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    if (cmdShow == -1) {
        if (!IsWindowVisible())
            cmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            cmdShow = SW_RESTORE;
    }
    if (cmdShow != -1)
        ShowWindow(cmdShow);
    BringWindowToTop();
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (view == old)
        return;
    m_pViewActive = view;
    if (notify && old && old->m_hWnd)
        old->OnActivateView(FALSE, view, old);
    if (notify && view && view->m_hWnd)
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

CWnd* CFrameWnd::GetPaneWindow() const
{
    return GetDlgItem(AFX_IDW_PANE_FIRST);
}

void CFrameWnd::GetClientAreaRect(RECT* rect)
{
    GetClientRect(rect);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd)
        return;
    RECT rect;
    GetClientAreaRect(&rect);
    // Control bars take their strips first (they answer WM_SIZEPARENT and shrink the rectangle).
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == static_cast<int>(AFX_IDW_PANE_FIRST))
            continue;
        ::SendMessage(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&rect));
    }
    if (CWnd* pane = GetPaneWindow())
        pane->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* old)
{
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(old);
}

void CFrameWnd::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CWnd::OnActivate(state, other, minimized);
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->OnActivateFrame(state, this);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Closing the main window closes every document first; the user may still say no.
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
        if (!m_hWnd)
            return;
    }
    if (doc && doc->m_bAutoDelete) {
        // The last frame of the document takes the document with it.
        BOOL otherFrame = FALSE;
        POSITION pos = doc->GetFirstViewPosition();
        while (pos) {
            CView* view = doc->GetNextView(pos);
            if (view && view->m_hWnd && view->GetParentFrame() != this)
                otherFrame = TRUE;
        }
        if (!otherFrame) {
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy()
{
    delete this;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* doc = GetActiveDocument();
    if (addToTitle && doc)
        UpdateFrameTitleForDocument(doc->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR docName)
{
    std::string title;
    std::string app = static_cast<const char*>(m_strTitle);
    if (docName && *docName) {
        if (GetStyle() & FWS_PREFIXTITLE)
            title = std::string(docName) + " - " + app;
        else
            title = app + " - " + docName;
    } else {
        title = app;
    }
    CString current;
    GetWindowText(current);
    if (title != static_cast<const char*>(current))
        SetWindowText(title.c_str());
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo)
{
    // The active view (and through it its document and template) first.
    if (CView* view = GetActiveView(); view && view->m_hWnd)
        if (view->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // Then the application, once, from the frame that first got the command.
    CWinApp* app = AfxGetApp();
    CFrameWnd* parentFrame = GetParentFrame();
    if (app && !parentFrame && app->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A command clears the prompt it showed.
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable &&
        TranslateAccelerator(m_hWnd, m_hAccelTable, msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    if (!sysMenu)
        UpdateMenuItems(popup, this, m_bAutoMenuEnable);
}

void CFrameWnd::OnUpdateControlBars()
{
    // Control bars update themselves on WM_IDLEUPDATECMDUI; the frame keeps its title current.
    if (m_nIdleFlags & kIdleTitle) {
        OnUpdateFrameTitle(TRUE);
        m_nIdleFlags &= ~kIdleTitle;
    }
}

CWnd* CFrameWnd::GetMessageBar()
{
    HWND bar = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_STATUS_BAR));
    return bar ? FromHandle(bar) : nullptr;
}

void CFrameWnd::GetMessageString(UINT id, CString& message) const
{
    std::string s;
    if (!LoadStringResource(id, s)) {
        message = "";
        return;
    }
    size_t nl = s.find('\n');
    message = (nl == std::string::npos ? s : s.substr(0, nl)).c_str();
}

void CFrameWnd::SetMessageText(LPCSTR text)
{
    m_strMessage = text ? text : "";
    if (CWnd* bar = GetMessageBar())
        bar->SetWindowText(m_strMessage);
}

void CFrameWnd::SetMessageText(UINT id)
{
    CString message;
    if (id)
        GetMessageString(id, message);
    SetMessageText(message);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    if (lParam)
        SetMessageText(reinterpret_cast<LPCSTR>(lParam));
    else
        SetMessageText(static_cast<UINT>(wParam));
    return 0;
}

BOOL CFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(static_cast<DWORD>(lParam)),
                        HIWORD(static_cast<DWORD>(lParam)));
        if (result)
            *result = 0;
        return TRUE;
    case WM_IDLEUPDATECMDUI:
        OnUpdateControlBars();
        if (result)
            *result = 0;
        return TRUE;
    case WM_SETMESSAGESTRING:
        if (result)
            *result = OnSetMessageString(wParam, lParam);
        else
            OnSetMessageString(wParam, lParam);
        return TRUE;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}
