#pragma once
// The framework's frame window: a top-level (or MDI child) window holding a view or other client windows,
// control bars around them, a menu and accelerators, and the title of its document. It routes commands to its
// active view first, then handles them itself, then hands them to the application; it keeps menus and
// control bars up to date through their update handlers.

#include "platform/app/CControlBar.h"
#include "platform/app/CView.h"
#include "platform/app/CWnd.h"
#include "platform/core/CString.h"

#include <vector>

class CDocTemplate;
class CDocument;
class CMenu;

// Frame style: the document's title goes into the frame's title.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000;

// What a frame needs to make its view: the view class, the document, the template.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass { nullptr };
    CDocument* m_pCurrentDoc { nullptr };
    CDocTemplate* m_pNewDocTemplate { nullptr };
    CView* m_pLastView { nullptr };
    CFrameWnd* m_pCurrentFrame { nullptr };
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    // Creates the frame with the menu, accelerators and title (string resource, text before the first '\n')
    // of resourceId.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent = nullptr,
                LPCSTR menuName = nullptr, DWORD exStyle = 0, CCreateContext* context = nullptr);

    /// Views and documents
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The frame whose view is active: for an MDI frame its active child, otherwise this frame.
    virtual CFrameWnd* GetActiveFrame();
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void ActivateFrame(int cmdShow = -1);

    /// Layout: control bars take their place along the edges, the pane (view) fills the rest.
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void GetClientAreaRect(RECT* rect);
    // The window that fills the frame's client area between the bars.
    virtual CWnd* GetPaneWindow() const;

    /// Control bars. Docked bars lie in rows along the frame's edges, each row as deep as its deepest bar.
    void EnableDocking(DWORD dockStyle) { m_dwDockStyle = dockStyle; }
    // Docks the bar on the side it aligns to; with a rectangle (screen coordinates) on the row that holds the
    // rectangle's top (or a new row), at its left edge.
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    // Takes the bar out of the frame into a small window of its own at a screen point; closing that window
    // hides the bar, docking it again brings it back into the frame.
    void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = CBRS_ALIGN_TOP);
    CControlBar* GetControlBar(UINT id) const;
    // Keeps and restores each bar's visibility and place in the profile section.
    void SaveBarState(LPCSTR section) const;
    void LoadBarState(LPCSTR section);
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    const std::vector<CControlBar*>& ControlBars() const { return m_listControlBars; }

    /// Titles
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    void UpdateFrameTitleForDocument(LPCSTR docName);
    void SetTitle(LPCSTR title) { m_strTitle = title ? title : ""; }
    const CString& GetTitle() const { return m_strTitle; }

    /// Commands and their update
    BOOL OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnUpdateControlBars();
    // Shows a command's prompt (its string resource after the first '\n') in the status bar, 0 for idle.
    virtual void SetMessageText(LPCSTR text);
    void SetMessageText(UINT id);
    CWnd* GetMessageBar();
    virtual void GetMessageString(UINT id, CString& message) const;

    HACCEL m_hAccelTable { nullptr };
    BOOL m_bAutoMenuEnable { TRUE };
    UINT m_nIDHelp { 0 };
    CString m_strTitle;
    HMENU m_hMenuDefault { nullptr };
    DWORD m_dwDockStyle { 0 };

protected:
    // Shows the frame for activation: -1 shows a hidden frame normally and restores an iconic one.
    void ShowForActivation(int cmdShow);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnClose() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* old) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void PostNcDestroy() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    // The framework's WM_SETMESSAGESTRING: wParam a command id whose prompt to show, or lParam a text.
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);

    CView* m_pViewActive { nullptr };
    std::vector<CControlBar*> m_listControlBars;
    UINT m_nIdleFlags { 0 };
    CString m_strMessage;
};
