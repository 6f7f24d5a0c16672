/*
 * Runs a frame window around a view: it creates the window with its menu, accelerators and view,
 * places control bars along the edges, keeps the title current and routes commands. On creation a
 * CCreateContext travels through CreateEx to OnCreate, OnCreateClient and CreateView, which makes
 * the view; InitialUpdateFrame follows once the document is filled. The bar methods share
 * m_listControlBars and the row, offset and floating window stored in each bar, and RecalcLayout
 * turns these into positions. Commands try the active view first, then the frame, then the
 * application.
 */
#include "platform/app/CFrameWnd.h"

#include <algorithm>
#include <string>

#include "platform/app/CControlBar.h"
#include "platform/app/CDocTemplate.h"
#include "platform/app/CDocument.h"
#include "platform/app/CMenu.h"
#include "platform/app/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/res/StringTable.h"
#include "platform/win/Accelerator.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

namespace {
// Bit in m_nIdleFlags that asks OnUpdateControlBars to rebuild the title at the next idle update.
constexpr UINT kIdleTitle = 0x1;

// Text of a string resource up to its first '\n' (or whole).
std::string FirstField(UINT id)
{
    // The same resource can hold all the texts of a document template; the frame wants just the
    // first, the window title. A missing resource gives an empty text.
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
    // The two title bits belong to the framework and are kept out of the creation style. Until
    // they are put back below, OnUpdateFrameTitle returns at once, so views joining a document
    // during creation do not retitle the frame.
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
    // A table loaded earlier is kept, so a second load does not leak it.
    if (!m_hAccelTable)
        m_hAccelTable = LoadAccelerators(nullptr, MAKEINTRESOURCE(resourceId));
    // With a context the caller still has to fill the document and calls InitialUpdateFrame
    // afterwards. Without one nobody else would send the first update, so it goes out here.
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
    // An all-zero rectangle asks for the system's default place and size. A rectangle of 0, 0,
    // 300, 200 is taken as it stands, at the top left corner.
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
    // This is the pointer given to CreateEx by LoadFrame or Create, so whoever creates a frame
    // must pass a CCreateContext or null there.
    auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    // Returning -1 makes the window creation fail, so a frame whose view could not be made does
    // not come up without it.
    return OnCreateClient(cs, context) ? 0 : -1;
}

// A frame without a view class is valid: its pane stays empty and creation goes on.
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
    // The view can start with an empty rectangle, because RecalcLayout below gives the pane its
    // real place.
    RECT rect {};
    if (!view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, this, id, context)) {
        delete view; // a view that failed to create has no window to delete it
        return nullptr;
    }
    RecalcLayout();
    return view;
}

// The order matters: choose the active view, send the first update, show the frame, and only then
// tell the view that it is active.
void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    CView* view = GetActiveView();
    if (!view) {
        CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
        if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) {
            view = static_cast<CView*>(pane);
            // Without notification, because the view has not had its first update yet;
            // OnActivateView follows below if the frame is shown.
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
    // The title comes from the active view's document and not from doc, so a view must be active
    // by now for the document's name to appear.
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ShowForActivation(int cmdShow)
{
    // -1 means that the frame's state decides: a hidden frame is shown normally and a minimized
    // one restored. For a frame already on screen the value stays -1 and ShowWindow is not called,
    // so a maximized frame stays maximized.
    if (cmdShow == -1) {
        if (!IsWindowVisible())
            cmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            cmdShow = SW_RESTORE;
    }
    if (cmdShow != -1)
        ShowWindow(cmdShow);
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    ShowForActivation(cmdShow);
    BringWindowToTop();
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (view == old)
        return;
    // Set before the notifications, so a view that asks for the active view in its handler gets
    // the new one. The old view is told first, then the new one; a null view just ends the old
    // one's turn.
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

// Starts with the whole client area, cuts a strip off it for each row of bars, and gives what is
// left to the pane. Nothing is remembered between calls, so it can run after any change.
void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd)
        return;
    RECT rect;
    GetClientAreaRect(&rect);
    // Bars take their strips first: top, bottom, left, right, row by row in row order.
    const DWORD sides[] = { CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT };
    // Top and bottom come first and span the full width; left and right bars share the height that
    // remains between them.
    for (DWORD side : sides) {
        bool horizontal = side == CBRS_ALIGN_TOP || side == CBRS_ALIGN_BOTTOM;
        std::vector<CControlBar*> bars;
        for (CControlBar* bar : m_listControlBars)
            if (bar->IsVisible() && !bar->IsFloating() && (bar->GetBarStyle() & CBRS_ALIGN_ANY & side))
                bars.push_back(bar);
        // Stable, so bars of the same row stay in the order in which they were added to the frame.
        std::stable_sort(bars.begin(), bars.end(),
                         [](const CControlBar* a, const CControlBar* b) { return a->m_nDockRow < b->m_nDockRow; });
        // One pass per row. In a client area of 800 by 600, two top rows 30 and 26 deep move
        // rect.top from 0 to 30 and then 56, and a status bar 20 deep moves rect.bottom to 580,
        // which leaves a pane of 800 by 524.
        for (size_t i = 0; i < bars.size();) {
            size_t j = i;
            int depth = 0;
            int next = 0;
            while (j < bars.size() && bars[j]->m_nDockRow == bars[i]->m_nDockRow) {
                // Stretching bars (the status bar) span the edge; tool bars keep their own length.
                CSize size = bars[j]->CalcFixedLayout(TRUE, horizontal);
                depth = std::max<int>(depth, horizontal ? size.cy : size.cx);
                // A bar keeps its offset unless the one before it reaches further: with next at
                // 200 and m_nDockPos at 150 it lands at 200, so bars in a row do not overlap. The
                // stored offset is not changed.
                int pos = std::max(next, bars[j]->m_nDockPos);
                int length = horizontal ? size.cx : size.cy;
                RECT place {};
                if (side == CBRS_ALIGN_TOP)
                    place = RECT { rect.left + pos, rect.top, rect.left + pos + length, rect.top + size.cy };
                else if (side == CBRS_ALIGN_BOTTOM)
                    place = RECT { rect.left + pos, rect.bottom - size.cy, rect.left + pos + length, rect.bottom };
                else if (side == CBRS_ALIGN_LEFT)
                    place = RECT { rect.left, rect.top + pos, rect.left + size.cx, rect.top + pos + length };
                else
                    place = RECT { rect.right - size.cx, rect.top + pos, rect.right, rect.top + pos + length };
                bars[j]->MoveWindow(&place);
                next = pos + length;
                ++j;
            }
            // The whole row takes the depth of its deepest bar, so lower bars leave a gap that
            // shows the frame's background.
            if (side == CBRS_ALIGN_TOP)
                rect.top += depth;
            else if (side == CBRS_ALIGN_BOTTOM)
                rect.bottom -= depth;
            else if (side == CBRS_ALIGN_LEFT)
                rect.left += depth;
            else
                rect.right -= depth;
            i = j;
        }
    }
    // In a frame smaller than its bars the edges would cross; the pane then gets a size of zero
    // instead of a negative one.
    if (rect.right < rect.left)
        rect.right = rect.left;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;
    if (CWnd* pane = GetPaneWindow())
        pane->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CFrameWnd::AddControlBar(CControlBar* bar)
{
    if (bar && std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end()) {
        // A new bar gets a row of its own after the rows on its side.
        int row = 0;
        for (CControlBar* other : m_listControlBars)
            if ((other->GetBarStyle() & CBRS_ALIGN_ANY) == (bar->GetBarStyle() & CBRS_ALIGN_ANY))
                row = std::max(row, other->m_nDockRow + 1);
        // With bars in rows 0 and 2 on this side the new one gets row 3. Gaps do no harm, as the
        // layout only compares row numbers.
        bar->m_nDockRow = row;
        m_listControlBars.push_back(bar);
    }
}

// The list holds plain pointers, so a bar has to leave it before it is deleted. The layout is not
// redone here.
void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), bar),
                            m_listControlBars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const
{
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == id)
            return bar;
    return nullptr;
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT, LPCRECT rect)
{
    if (!bar)
        return;
    // Does nothing for a bar that is already listed, which therefore keeps its row when it comes
    // back from floating.
    AddControlBar(bar);
    bar->m_pDockSite = this;
    if (bar->m_hWndFloat) {
        // Back from floating: the bar returns into the frame and its small window goes.
        HWND floating = bar->m_hWndFloat;
        // The bar is moved out before the small window is destroyed, because destroying a window
        // destroys its children too.
        bar->m_hWndFloat = nullptr;
        ::SetParent(bar->m_hWnd, m_hWnd);
        ::DestroyWindow(floating);
    }
    DWORD side = bar->GetBarStyle() & CBRS_ALIGN_ANY;
    if (!side)
        side = CBRS_ALIGN_TOP;
    // Without a rectangle the bar keeps its stored row and offset, which LoadBarState relies on.
    if (rect) {
        RECT client;
        GetClientRect(&client);
        // The given rectangle is compared with GetWindowRect results, which are screen
        // coordinates, so the client area is converted to match.
        ClientToScreen(&client);
        // The row whose bars span the rectangle's top; else a new row after the others.
        int row = -1, lastRow = -1;
        for (CControlBar* other : m_listControlBars) {
            if (other == bar || (other->GetBarStyle() & CBRS_ALIGN_ANY) != side || !other->m_hWnd)
                continue;
            lastRow = std::max(lastRow, other->m_nDockRow);
            RECT r;
            other->GetWindowRect(&r);
            if (rect->top >= r.top && rect->top < r.bottom)
                row = other->m_nDockRow;
        }
        // A rectangle whose top is at 110 joins a row whose bar reaches from 100 to 130. If no row
        // is hit, the bar goes after the last one, or into row 0 when the side is empty, since
        // lastRow starts at -1.
        bar->m_nDockRow = row >= 0 ? row : lastRow + 1;
        // The offset is measured along the edge: a left of 350 in a client area starting at 300
        // gives 50. A rectangle that starts before the client area gives 0.
        bar->m_nDockPos =
            std::max<LONG>(0, (side & CBRS_ORIENT_HORZ) ? rect->left - client.left : rect->top - client.top);
    }
    RecalcLayout();
}

namespace {
// The small window a floating bar lives in; closing it hides the bar. It never becomes active: a click on a
// palette leaves the keys with the score.
LRESULT FloatingFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The default handling would destroy the window, and with it the bar, which is its child.
    // Hiding keeps both for the next time the bar is shown.
    if (message == WM_CLOSE) {
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Registers the class on the first call and returns its name each time, so it can stand directly
// in the CreateWindowEx call.
LPCSTR FloatingFrameClass()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc;
        wc.lpfnWndProc = FloatingFrameProc;
        wc.lpszClassName = "BrevanoFloatingBar";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClass(&wc);
        registered = true;
    }
    return "BrevanoFloatingBar";
}
} // namespace

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay)
{
    if (!bar || !bar->m_hWnd)
        return;
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    // A floating bar sits inside its own window, so both have to be switched together.
    if (bar->m_hWndFloat)
        ::ShowWindow(bar->m_hWndFloat, show ? SW_SHOWNA : SW_HIDE);
    // With delay set the caller has to call RecalcLayout itself, which allows several bars to be
    // switched with a single layout.
    if (!delay)
        RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD style)
{
    if (!bar || !bar->m_hWnd)
        return;
    AddControlBar(bar);
    bar->m_pDockSite = this;
    bar->SetOwner(this);
    // A floating bar still carries a side, the given one or else the top, and DockControlBar reads
    // it when the bar returns.
    bar->SetBarStyle((bar->GetBarStyle() & ~CBRS_ALIGN_ANY) |
                     (style & CBRS_ALIGN_ANY ? style & CBRS_ALIGN_ANY : CBRS_ALIGN_TOP));
    CSize size = bar->CalcFixedLayout(FALSE, TRUE);
    RECT rect { 0, 0, size.cx, size.cy };
    // Grows the rectangle by caption and borders so that the client area is exactly the bar's
    // size. The styles must be the same as those used to create the window below.
    AdjustWindowRectEx(&rect, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW);
    if (!bar->m_hWndFloat) {
        CString title;
        bar->GetWindowText(title);
        bar->m_hWndFloat =
            CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, FloatingFrameClass(), title, WS_POPUP | WS_CAPTION | WS_SYSMENU, point.x,
                           point.y, rect.right - rect.left, rect.bottom - rect.top, m_hWnd, nullptr, nullptr, nullptr);
        // The bar has not been moved yet, so it simply stays a child of the frame.
        if (!bar->m_hWndFloat)
            return;
        ::SetParent(bar->m_hWnd, bar->m_hWndFloat);
    } else {
        ::SetWindowPos(bar->m_hWndFloat, nullptr, point.x, point.y, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    bar->MoveWindow(0, 0, size.cx, size.cy);
    // A hidden bar also gets its window, but the window is not shown.
    if (bar->IsVisible())
        ::ShowWindow(bar->m_hWndFloat, SW_SHOWNA);
    // Floating bars are left out of the layout, so the strip the bar had goes to its neighbours
    // and the pane.
    RecalcLayout();
}

void CFrameWnd::SaveBarState(LPCSTR section) const
{
    CWinApp* app = AfxGetApp();
    if (!app || !section)
        return;
    for (CControlBar* bar : m_listControlBars) {
        if (!bar->m_hWnd)
            continue;
        // With the section "Main" a bar with the control id 100 is stored under "Main-Bar100". The
        // ids must be distinct and stay the same between runs, or a bar gets another one's state.
        std::string sub = std::string(section) + "-Bar" + std::to_string(bar->GetDlgCtrlID());
        app->WriteProfileInt(sub.c_str(), "Visible", bar->IsVisible() ? 1 : 0);
        app->WriteProfileInt(sub.c_str(), "Row", bar->m_nDockRow);
        app->WriteProfileInt(sub.c_str(), "Pos", bar->m_nDockPos);
        // For a docked bar the rectangle stays zero, so X and Y are stored as 0.
        RECT r {};
        if (bar->IsFloating())
            ::GetWindowRect(bar->m_hWndFloat, &r);
        app->WriteProfileInt(sub.c_str(), "Floating", bar->IsFloating() ? 1 : 0);
        app->WriteProfileInt(sub.c_str(), "X", r.left);
        app->WriteProfileInt(sub.c_str(), "Y", r.top);
    }
}

void CFrameWnd::LoadBarState(LPCSTR section)
{
    CWinApp* app = AfxGetApp();
    if (!app || !section)
        return;
    // FloatControlBar and DockControlBar call AddControlBar, which leaves the list alone for a bar
    // it already holds, so this walk stays valid. Bars must have been added before the state is
    // loaded.
    for (CControlBar* bar : m_listControlBars) {
        if (!bar->m_hWnd)
            continue;
        std::string sub = std::string(section) + "-Bar" + std::to_string(bar->GetDlgCtrlID());
        // The default of -1 tells a bar that was never stored from one stored as hidden, which is
        // 0.
        int visible = static_cast<int>(app->GetProfileInt(sub.c_str(), "Visible", -1));
        if (visible < 0)
            continue; // nothing stored for this bar
        // Row and offset are set first, because docking without a rectangle and the final layout
        // both use them as they are.
        bar->m_nDockRow = static_cast<int>(app->GetProfileInt(sub.c_str(), "Row", bar->m_nDockRow));
        bar->m_nDockPos = static_cast<int>(app->GetProfileInt(sub.c_str(), "Pos", bar->m_nDockPos));
        bar->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
        if (app->GetProfileInt(sub.c_str(), "Floating", 0))
            FloatControlBar(bar, CPoint(static_cast<int>(app->GetProfileInt(sub.c_str(), "X", 0)),
                                        static_cast<int>(app->GetProfileInt(sub.c_str(), "Y", 0))));
        else if (bar->IsFloating())
            DockControlBar(bar);
    }
    RecalcLayout();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimized frame has no useful client area, and a layout would squeeze the pane to nothing.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* old)
{
    // The frame hands the focus on, so that keys reach the active view.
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

BOOL CFrameWnd::OnEraseBkgnd(CDC* dc)
{
    // What the bars and the pane leave uncovered shows the bars' face colour.
    RECT rc;
    GetClientRect(&rc);
    dc->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    // Asks about unsaved changes only when no other frame shows the document; a refusal leaves
    // everything open.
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
            // Destroys the frames that show the document, this one among them, so DestroyWindow
            // below must not run as well.
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    CWinApp* app = AfxGetApp();
    // Only the main window ends the message loop; other frames can close while the program runs
    // on.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy()
{
    // This runs after the window's last message, so no further handler needs the object. Frames
    // must therefore be created with new and not used once their window is destroyed.
    delete this;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    // A frame created without FWS_ADDTOTITLE keeps whatever title it was given.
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
    // For the frame title "App" and the document "song.sco" the result is "App - song.sco", or
    // "song.sco - App" with FWS_PREFIXTITLE. An empty name gives "App" alone, without the dash.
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
    // The title is rebuilt often, so the window text is set only when it differs, which saves
    // repainting the caption.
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
    // A frame inside another frame does not ask the application; it returns FALSE, and the command
    // can still go on outward.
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
    // Accelerators are tried before the other message handling. TRUE means that the key became a
    // command and must not be dispatched as a key too.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable &&
        TranslateAccelerator(m_hWnd, m_hAccelTable, msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    // Items are brought up to date just before the popup appears; the system menu is not the
    // program's to change.
    if (!sysMenu)
        UpdateMenuItems(popup, this, m_bAutoMenuEnable);
}

// The bars are walked over a copy of the list, so an update handler that adds or removes a bar
// does not upset the loop.
void CFrameWnd::OnUpdateControlBars()
{
    // Floating bars are not descendants of the frame: they are updated from here.
    for (CControlBar* bar : std::vector<CControlBar*>(m_listControlBars))
        if (bar->IsFloating() && bar->IsVisible())
            bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    // Control bars update themselves on WM_IDLEUPDATECMDUI (sent to the frame's descendants); the frame keeps
    // its title current.
    if (m_nIdleFlags & kIdleTitle) {
        OnUpdateFrameTitle(TRUE);
        // Cleared after use, so one request rebuilds the title once and not at every idle update.
        m_nIdleFlags &= ~kIdleTitle;
    }
}

// Looks the status bar up by its id each time, so a bar that was destroyed or never made gives
// null instead of a stale pointer.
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
    // Only the first field is the prompt: "Opens a file\nOpen" gives "Opens a file".
    size_t nl = s.find('\n');
    message = (nl == std::string::npos ? s : s.substr(0, nl)).c_str();
}

void CFrameWnd::SetMessageText(LPCSTR text)
{
    // The text is kept even when there is no status bar to show it.
    m_strMessage = text ? text : "";
    if (CWnd* bar = GetMessageBar())
        bar->SetWindowText(m_strMessage);
}

void CFrameWnd::SetMessageText(UINT id)
{
    // The id 0 loads nothing, so the empty message clears the status bar.
    CString message;
    if (id)
        GetMessageString(id, message);
    SetMessageText(message);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    // A text pointer in lParam wins; otherwise wParam is a string id. The text is read during the
    // call, so the message has to be sent and not posted if the text is temporary.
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
        // The low word of lParam is the popup's position in its parent menu, the high word tells
        // whether it is the system menu.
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
        // A caller may pass no result pointer; the message is handled all the same.
        if (result)
            *result = OnSetMessageString(wParam, lParam);
        else
            OnSetMessageString(wParam, lParam);
        return TRUE;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}
