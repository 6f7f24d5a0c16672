/*
 * Keeps a tool window alive between uses: CreateWnd makes it hidden, ShowWnd and HideWnd switch
 * it, and closing it only hides it. Each layout lets the pane put itself back in its stored place.
 * InitPlacement sets the limits that OnGetMinMaxInfo reports while the window is sized. Keys
 * reaching the frame become characters and go through HandleChar.
 */
#include "app/CStdWnd.h"

#include <algorithm>

#include "edit/CNumeric.h"
#include "foundation/ResString.h"
#include "platform/app/CWinApp.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CStdWnd, CMDIChildWnd)

namespace {
constexpr int kMinTrack = 100;
// Room kept below a maximized tool window.
constexpr int kMaximizedHeightLess = 24;
} // namespace

// Fails when the main window is not an MDI frame or the window cannot be created.
BOOL CStdWnd::CreateWnd(UINT titleStringId, int, const RECT& rect)
{
    char title[kTitleSize];
    LoadResString(titleStringId, title, sizeof title);
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!main || !Create(nullptr, title, kStyle, rect, main, nullptr))
        return FALSE;
    // Comes after Create, so the limits are still empty during creation and OnGetMinMaxInfo leaves
    // the defaults alone.
    InitPlacement();
    return TRUE;
}

void CStdWnd::HideWnd()
{
    // Restored first, so the window is not hidden while maximized.
    MDIRestore();
    ShowWindow(SW_HIDE);
    if (CMDIFrameWnd* main = GetMDIFrame())
        main->MDINext();
}

void CStdWnd::ShowWnd()
{
    MDIActivate();
    ShowWindow(SW_SHOW);
}

BOOL CStdWnd::IsOpen()
{
    return IsWindowVisible();
}

void CStdWnd::OnWndChar(UINT, UINT) {}

void CStdWnd::OnMouseMoveAt(int, int, UINT) {}

void CStdWnd::InitPlacement()
{
    // With a maximized height of 1040 the largest height is 1016.
    m_sizeLimits = RECT { kMinTrack, kMinTrack, GetSystemMetrics(SM_CXMAXIMIZED),
                          GetSystemMetrics(SM_CYMAXIMIZED) - kMaximizedHeightLess };
}

// The base layout must run first, since it gives the pane the space left by the bars. That
// rectangle is then converted from screen to client coordinates and corrected by the pane's own
// CalcWindowRect.
void CStdWnd::RecalcLayout(BOOL notify)
{
    CMDIChildWnd::RecalcLayout(notify);
    // The view keeps the place it asked for inside what the bars leave (CalcWindowRect).
    CWnd* pane = GetPaneWindow();
    if (!pane)
        return;
    RECT rect {};
    pane->GetWindowRect(&rect);
    ScreenToClient(&rect);
    pane->CalcWindowRect(&rect, adjustBorder);
    pane->MoveWindow(&rect);
}

void CStdWnd::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CMDIChildWnd::OnActivate(state, other, minimized);
    SetFocus();
}

void CStdWnd::OnClose()
{
    // Tool windows are never destroyed by the user: closing only hides them.
    HideWnd();
}

void CStdWnd::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (!info || ::IsRectEmpty(&m_sizeLimits))
        return;
    info->ptMinTrackSize = POINT { m_sizeLimits.left, m_sizeLimits.top };
    // The system sizes are read again, so a screen made smaller since InitPlacement lowers the
    // maximum.
    info->ptMaxTrackSize =
        POINT { std::min<LONG>(m_sizeLimits.right, GetSystemMetrics(SM_CXMAXIMIZED)),
                std::min<LONG>(m_sizeLimits.bottom, GetSystemMetrics(SM_CYMAXIMIZED) - kMaximizedHeightLess) };
}

void CStdWnd::OnMouseMove(UINT flags, CPoint point)
{
    OnMouseMoveAt(point.x, point.y, flags);
}

void CStdWnd::OnChar(UINT character, UINT, UINT flags)
{
    HandleChar(character, flags);
}

// Unlike in CStdView, the page keys, Home and End become characters here instead of scrolling.
void CStdWnd::OnKeyDown(UINT key, UINT, UINT flags)
{
    UINT character = 0;
    switch (key) {
    case VK_PRIOR:
        character = kCharPageUp;
        break;
    case VK_NEXT:
        character = kCharPageDown;
        break;
    case VK_END:
        character = kCharEnd;
        break;
    case VK_HOME:
        character = kCharHome;
        break;
    case VK_LEFT:
        character = kCharLeft;
        break;
    case VK_UP:
        character = kCharUp;
        break;
    case VK_RIGHT:
        character = kCharRight;
        break;
    case VK_DOWN:
        character = kCharDown;
        break;
    case VK_DELETE:
        // Has the value 8, the same as a typed Backspace, so a handler cannot tell the two apart
        // by character.
        character = kCharDelete;
        break;
    default:
        return;
    }
    HandleChar(character, flags);
}

// A number entry under way takes the character, and OnWndChar then does not see it.
void CStdWnd::HandleChar(UINT character, UINT flags)
{
    if (g_activeNumeric)
        g_activeNumeric->OnChar(character, flags);
    else
        OnWndChar(character, flags);
}
