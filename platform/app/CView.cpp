/*
 * Paints a document's window, routes its commands and prints its pages. A view joins its document
 * on WM_CREATE, when the creation context names one, and leaves it again once the window is gone,
 * just before it deletes itself. Painting and printing share OnPrepareDC and OnDraw: OnPaint calls
 * them directly, while PrintJob reaches OnDraw through OnPrint, once a page. Both print commands
 * end in PrintJob and differ in whether the user is asked first. The parent frame's active view is
 * kept in step by mouse clicks and by OnDestroy.
 */
#include "platform/app/CView.h"

#include <algorithm>

#include "platform/app/CDocument.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CPrintInfo.h"
#include "platform/app/CSplitterWnd.h"
#include "platform/app/CWinApp.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/kernel/RunPhase.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

CView::~CView()
{
    // Covers a view deleted without passing through PostNcDestroy, for instance one whose window
    // was never made, so the document is not left with a dangling pointer.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class chosen by a derived view is kept. CS_DBLCLKS is needed for double-click messages to
    // arrive at all.
    if (!cs.lpszClass)
        cs.lpszClass = RegisterFrameworkClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                              reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The creation parameter is cast unchecked, so whoever creates a view must pass a
    // CCreateContext or null there.
    auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // The frame must drop its pointer while the window still exists; the object is deleted soon
    // after.
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    // The view must have been made with new, and no member may be touched after this.
    delete this;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message)
{
    int result = CWnd::OnMouseActivate(topParent, hitTest, message);
    // When the base refuses activation, the frame's active view stays as it was.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    // A click makes this the active view of its frame.
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() != this)
            frame->SetActiveView(this);
    return result;
}

BOOL CView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Answered before the message map is searched, so the base class does not see this message.
    if (message == WM_INITIALUPDATE) {
        OnInitialUpdate();
        if (result)
            *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL activate, CView*, CView*)
{
    if (activate && m_hWnd && ::GetFocus() != m_hWnd)
        SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

void CView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    // With the page count unknown, one page is printed.
    if (info && dc && dc->IsPrinting() && info->m_nMaxPage == 0xFFFF)
        info->m_bContinuePrinting = info->m_nCurPage == 1;
}

const CCommandMap* CView::GetCommandMap() const
{
    static const CCommandMap map(CWnd::GetCommandMap(),
                                 { MapCommand(ID_FILE_PRINT, &CView::OnFilePrint),
                                   MapCommand(ID_FILE_PRINT_DIRECT, &CView::OnFilePrintDirect) });
    return &map;
}

BOOL CView::OnPreparePrinting(CPrintInfo* info)
{
    return DoPreparePrinting(info);
}
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* dc, CPrintInfo*)
{
    OnDraw(dc);
}

BOOL CView::DoPreparePrinting(CPrintInfo* info)
{
    CWinApp* app = AfxGetApp();
    if (!info || !app)
        return FALSE;
    // A preview and a direct job print on the application's printer as it is; otherwise the user chooses.
    if (info->m_bPreview || info->m_bDirect)
        return app->GetPrinterDeviceDefaults(nullptr);
    PRINTDLG& pd = info->m_pPD->m_pd;
    // The dialog's page fields are 16 bits wide. A count of 70000 is held at 65535 here; a bare
    // cast would turn it into 4464.
    pd.nMinPage = static_cast<WORD>(std::min<UINT>(info->GetMinPage(), 0xFFFF));
    pd.nMaxPage = static_cast<WORD>(std::min<UINT>(info->GetMaxPage(), 0xFFFF));
    pd.nFromPage = pd.nMinPage;
    pd.nToPage = pd.nMaxPage;
    pd.hwndOwner = GetParentFrame() ? GetParentFrame()->m_hWnd : m_hWnd;
    if (app->DoPrintDialog(info->m_pPD) != IDOK)
        return FALSE;
    // A range the user chose, kept inside the document's pages.
    if (pd.Flags & PD_PAGENUMS) {
        // For a document of pages 3 to 10, a choice of 1-5 prints 3 to 5, while 12-15 leaves from
        // 12 above to 10 and cancels the job.
        const UINT from = std::max<UINT>(pd.nFromPage, info->GetMinPage());
        const UINT to = std::min<UINT>(pd.nToPage, info->GetMaxPage());
        if (from > to)
            return FALSE;
        info->m_nFromPage = from;
        info->m_nToPage = to;
    }
    return TRUE;
}

void CView::OnFilePrintDirect()
{
    PrintJob(TRUE);
}

void CView::OnFilePrint()
{
    PrintJob(FALSE);
}

void CView::PrintJob(BOOL direct)
{
    RunPhase drawing("drawing");
    CPrintInfo info;
    info.m_bDirect = direct;
    // Comes before the printer context is made, because the dialog in it may change the
    // application's printer.
    if (!OnPreparePrinting(&info))
        return;
    CWinApp* app = AfxGetApp();
    CDC dc;
    if (!app || !app->CreatePrinterDC(dc))
        return;
    std::string title = m_pDocument ? static_cast<const char*>(m_pDocument->GetTitle()) : "";
    if (dc.StartDoc(title.c_str()) <= 0)
        return;
    OnBeginPrinting(&dc, &info);
    // Read after OnBeginPrinting, so a page count set there still counts; a later change does not
    // move the end.
    UINT last = info.GetToPage();
    for (info.m_nCurPage = info.GetFromPage(); info.m_nCurPage <= last && info.m_bContinuePrinting; ++info.m_nCurPage) {
        // Runs before StartPage so that a view can end the job without leaving a blank sheet. With
        // the page count unknown, page 1 prints and the call for page 2 clears the flag.
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        dc.StartPage();
        info.m_rectDraw = CRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        OnPrint(&dc, &info);
        dc.EndPage();
    }
    OnEndPrinting(&dc, &info);
    dc.EndDoc();
}

BOOL CView::OnScroll(UINT, UINT, BOOL)
{
    return FALSE;
}

BOOL CView::OnScrollBy(CSize, BOOL)
{
    return FALSE;
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo)
{
    // The view's own handlers win over the document's for the same command.
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // Then the view's document (which asks its template).
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

CScrollBar* CView::GetScrollBarCtrl(int bar) const
{
    CWnd* parent = GetParent();
    if (!parent || !parent->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
        return nullptr;
    int row = 0, col = 0;
    if (!static_cast<CSplitterWnd*>(parent)->IsChildPane(const_cast<CView*>(this), &row, &col))
        return nullptr;
    // Panes in one column share a horizontal bar and panes in one row a vertical one: the pane at
    // row 1, column 0 gets 0xEA00 for SB_HORZ and 0xEA11 for SB_VERT.
    int id =
        bar == SB_HORZ ? static_cast<int>(AFX_IDW_HSCROLL_FIRST) + col : static_cast<int>(AFX_IDW_VSCROLL_FIRST) + row;
    HWND control = ::GetDlgItem(parent->m_hWnd, id);
    // The scroll-bar control class is the controls' own; the framework hands its window on as such.
    return control ? reinterpret_cast<CScrollBar*>(FromHandle(control)) : nullptr;
}
