#pragma once
// The program's main window: the multiple-document frame holding the score windows and tool windows, with the
// standard, main and transport bars along its top and the status bar below. It keeps its placement and its bars'
// state in the registry when it closes or the session ends, hands typed characters to a number being edited, and
// clears the flag of a modifier key that is let go.

#include <array>
#include <vector>

#include "app/CMDIClientWnd.h"
#include "app/CMainToolBar.h"
#include "app/CStatBar.h"
#include "platform/app/CMDIFrameWnd.h"

class CDesktop : public CMDIFrameWnd {
public:
    static constexpr UINT kStandardBarId = 2604;
    static constexpr const char* kBarStateSection = "Toolbars\\Toolbar";
    static constexpr const char* kPlacementValue = "WindowPlacement";

    CDesktop() = default;

    // Saves the frame's placement under the program key; FALSE when the key cannot be written.
    BOOL SaveWindowPlacement();
    // Applies the stored placement; FALSE when there is none of the right size (the caller then maximises).
    BOOL RestoreWindowPlacement();
    // A stored placement made fit for a screen: FALSE unless it is 44 bytes with its length field 44; a normal
    // rectangle starting off the right or bottom edge is pulled back so an icon's size of it shows; minimised
    // comes back restored.
    static BOOL PlacementFromRecord(const std::vector<BYTE>& record, SIZE screen, SIZE icon, WINDOWPLACEMENT& out);
    static std::array<BYTE, 44> RecordOfPlacement(const WINDOWPLACEMENT& placement);

    CVesToolBar& GetStandardBar() { return m_standardBar; }
    CStatBar& GetStatusBar() { return m_statusBar; }
    CMDIClientWnd& GetClientWnd() { return m_client; }
    bool IsInactive() const { return m_inactive; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnActivateApp(BOOL active, DWORD threadId) override;
    void OnSysColorChange() override;
    void OnClose() override;
    void OnEndSession(BOOL ending) override;
    void GetMessageString(UINT id, CString& message) const override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    CMDIClientWnd m_client;
    CVesToolBar m_standardBar;
    CStatBar m_statusBar;
    bool m_inactive { false };
};
