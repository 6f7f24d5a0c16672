#pragma once
// The framework's view: a child window of a frame that shows its document. It paints through OnDraw with a
// prepared device context, hears the document's hints in OnUpdate, becomes the frame's active view on a click,
// and routes commands on to its document. A view deletes itself when its window goes.

#include "platform/app/CWnd.h"
#include "platform/core/CRect.h"

class CDocument;
class CFrameWnd;
struct CPrintInfo;

// Ids of the framework's panes and bars.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
constexpr UINT AFX_IDW_HSCROLL_FIRST = 0xEA00;
constexpr UINT AFX_IDW_VSCROLL_FIRST = 0xEA10;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();
    // By default the whole view is repainted.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    virtual void OnActivateFrame(UINT state, CFrameWnd* frame);
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    // Scroll requests of a splitter's shared bars; a plain view does not scroll.
    virtual BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE);
    virtual BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE);

    /// Printing: the loop asks the view for its pages (OnPreparePrinting), then for each page prepares the
    /// printer context (OnPrepareDC) and prints it (OnPrint, by default OnDraw).
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    // The printer choice for the job; without a print dialog the default printer and every page.
    // Runs the print dialog over the application's printer (not for a preview or a direct job) and takes the
    // page range the user chose; FALSE on Cancel.
    BOOL DoPreparePrinting(CPrintInfo* info);
    void OnFilePrint();
    // Prints without asking (the shell's print command).
    void OnFilePrintDirect();

    BOOL OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // In a splitter the view's bars are the splitter's shared scroll-bar controls of its column and row.
    CScrollBar* GetScrollBarCtrl(int bar) const override;

    CDocument* m_pDocument { nullptr };

protected:
    friend class CDocument;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) override;
    void PostNcDestroy() override;
    const CCommandMap* GetCommandMap() const override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The printing loop of a job, asking the user first unless it is direct.
    void PrintJob(BOOL direct);
};
