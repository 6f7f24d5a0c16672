#pragma once
// The multiple-document frame and its child frames. The main frame's client area holds the MDI client window,
// which keeps the child frames, knows the active one, and activates, cycles, maximizes and destroys them on
// request (WM_MDI* messages). Commands go to the active child frame (its view, document, template) first.
// The frame's Window menu lists the child frames when it opens (choosing one activates it); Ctrl+F6 and
// Ctrl+Shift+F6 go to the next and the previous child.
// The main frame shows the active child's document-type menu (its own menu when no child is active), and its
// caption takes in the title of a maximized child. Child frames move by their captions.

#include "platform/app/CFrameWnd.h"

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd() = default;

    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;
    // Makes the MDI client window.
    virtual BOOL CreateClient(LPCREATESTRUCT cs, CMenu* windowMenu);
    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(CWnd* child);
    void MDINext();
    void MDIMaximize(CWnd* child);
    void MDIRestore(CWnd* child);
    void MDICascade();
    void MDITile();

    CFrameWnd* GetActiveFrame() override;
    CWnd* GetPaneWindow() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    // Shows menuAlt in the menu bar, or the frame's own menu for null.
    virtual void OnUpdateFrameMenu(HMENU menuAlt);

    HWND m_hWndMDIClient { nullptr };

protected:
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The focus given to the frame goes on to the active child frame (and so to its view), as keys are meant for
    // the document being worked on; without an active child the frame keeps it.
    void OnSetFocus(CWnd* old) override;
    // The Window menu (the bar's pop-up titled "Window") lists the score windows when it opens.
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;

private:
    BOOL m_bCaptionMerged { FALSE };
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd() = default;

    BOOL LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                CCreateContext* context);
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void MDIRestore();
    BOOL DestroyWindow() override;
    void ActivateFrame(int cmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The menu of the child's document type (the template's), shown by the main frame while it is active.
    HMENU m_hMenuShared { nullptr };

protected:
    int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) override;
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnClose() override;
};
