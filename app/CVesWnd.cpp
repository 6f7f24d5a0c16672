/*
 * Runs the frame around a score view: its title, the view's place in it, its saved position,
 * closing and activation. GetPlacement yields the values that RestorePlacement takes back later,
 * with FitPlacement doing the arithmetic without touching a window. Title and closing go through
 * the active document, while layout and activation act on the pane only when it is a CVesView.
 */
#include "app/CVesWnd.h"

#include <algorithm>

#include "app/CVesView.h"
#include "foundation/ResString.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "score/CVesDoc.h"

IMPLEMENT_DYNCREATE(CVesWnd, CMDIChildWnd)

namespace {
constexpr UINT kScoreTitlePrefix = 6060;
} // namespace

void CVesWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    // The main frame's title is refreshed even when this frame's style then keeps its own title
    // unchanged.
    if (CMDIFrameWnd* main = GetMDIFrame())
        main->OnUpdateFrameTitle(addToTitle);
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* doc = GetActiveDocument();
    auto* score = CVesDoc::From(doc);
    if (!addToTitle || doc == nullptr) {
        SetWindowText("");
        return;
    }
    char prefix[64] = {};
    LoadResString(kScoreTitlePrefix, prefix, sizeof prefix);
    CString title(prefix);
    title +=
        score != nullptr ? static_cast<const char*>(score->GetBaseTitle()) : static_cast<const char*>(doc->GetTitle());
    if (score != nullptr && score->IsModified())
        title += "*";
    SetWindowText(title);
}

void CVesWnd::RecalcLayout(BOOL notify)
{
    CMDIChildWnd::RecalcLayout(notify);
    CWnd* pane = GetPaneWindow();
    auto* view = dynamic_cast<CVesView*>(pane);
    if (view == nullptr)
        return;
    RECT rect;
    view->GetWindowRect(&rect);
    // MoveWindow takes a child's position in its parent's client coordinates, so the screen
    // rectangle is converted before the view adjusts it.
    ScreenToClient(&rect);
    view->CalcWindowRect(&rect, CWnd::adjustBorder);
    view->MoveWindow(&rect, TRUE);
}

void CVesWnd::GetPlacement(BOOL& maximized, RECT& rect) const
{
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    GetWindowPlacement(&placement);
    rect = placement.rcNormalPosition;
    maximized = placement.showCmd == SW_SHOWMAXIMIZED;
}

RECT CVesWnd::FitPlacement(const RECT& saved, SIZE client, SIZE border)
{
    // A rectangle past the client area is shrunk to fit, never moved; one left or above it starts at its edge.
    RECT rect;
    rect.left = std::max<LONG>(saved.left, 0);
    rect.top = std::max<LONG>(saved.top, 0);
    // Room left of the client area's right (bottom) edge, never less than one pixel, so the frame keeps a positive
    // width (height) even when the saved corner lies past that edge.
    rect.left = std::min<LONG>(rect.left, std::max<LONG>(client.cx - border.cx - 1, 0));
    rect.top = std::min<LONG>(rect.top, std::max<LONG>(client.cy - border.cy - 1, 0));
    // The width counts from the clamped left edge, so the part of a saved rectangle left of zero
    // is cut off. With a client width of 800 and a border of 4, a saved 700 to 1000 gives min(300,
    // 96) = 96 and ends at 796.
    const LONG width = std::min<LONG>(saved.right - rect.left, client.cx - rect.left - border.cx);
    const LONG height = std::min<LONG>(saved.bottom - rect.top, client.cy - rect.top - border.cy);
    rect.right = rect.left + std::max<LONG>(width, 1);
    rect.bottom = rect.top + std::max<LONG>(height, 1);
    return rect;
}

void CVesWnd::RestorePlacement(BOOL maximized, const RECT& saved)
{
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    // Reading the current placement first keeps valid values in the fields not set below, such as
    // the minimized position.
    GetWindowPlacement(&placement);
    placement.flags = 0;
    placement.ptMaxPosition = POINT { 0, 0 };
    RECT area {};
    if (CWnd* parent = GetParent())
        parent->GetWindowRect(&area);
    // Only the size of the parent's rectangle counts, because the saved rectangle is relative to
    // the parent.
    const SIZE client { area.right - area.left, area.bottom - area.top };
    const SIZE border { GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME) };
    placement.rcNormalPosition = FitPlacement(saved, client, border);
    placement.showCmd = maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    SetWindowPlacement(&placement);
}

void CVesWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc == nullptr) {
        CMDIChildWnd::OnClose();
        return;
    }
    // When SaveModified returns false, nothing is closed and the frame stays open.
    if (doc->SaveModified())
        doc->OnCloseDocument();
}

void CVesWnd::OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated)
{
    // Cleared on deactivation too, so a click from an earlier activation can't be taken for a new
    // one.
    m_activationClick = 0;
    CMDIChildWnd::OnMDIActivate(activate, activated, deactivated);
    if (!activate)
        return;
    if (auto* view = dynamic_cast<CVesView*>(GetPaneWindow())) {
        POINT cursor {};
        ::GetCursorPos(&cursor);
        RECT rect;
        view->GetWindowRect(&rect);
        // The buttons as of the message being handled: the press that brought the window forward.
        const bool pressed = (GetKeyState(VK_LBUTTON) & 0x8000) != 0 || (GetKeyState(VK_RBUTTON) & 0x8000) != 0;
        if (pressed && ::PtInRect(&rect, cursor))
            m_activationClick = 1;
    }
}
