#include "foundation/InputState.h"

#include "foundation/ModifierKeys.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

BOOL IsKeyDown(int virtualKey)
{
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0 ? TRUE : FALSE;
}

BOOL IsShiftDown()
{
    return IsKeyDown(VK_SHIFT);
}

BOOL IsCtrlDown()
{
    return IsKeyDown(VK_CONTROL);
}

BOOL IsAltDown()
{
    return IsKeyDown(VK_MENU);
}

BOOL IsMouseButtonDown()
{
    // The right button is asked only when the left one is up: each reading takes in pending input.
    return IsKeyDown(VK_LBUTTON) || IsKeyDown(VK_RBUTTON) ? TRUE : FALSE;
}

BOOL IsPressHeld()
{
    // Reading the buttons takes in the input that came meanwhile, so the queue then holds any release.
    if (!IsMouseButtonDown())
        return FALSE;
    for (UINT release : { WM_LBUTTONUP, WM_RBUTTONUP, WM_NCLBUTTONUP, WM_NCRBUTTONUP }) {
        MSG msg {};
        if (PeekMessage(&msg, nullptr, release, release, PM_NOREMOVE))
            return FALSE;
    }
    return TRUE;
}

BOOL IsPressBeingHandled()
{
    // The buttons as of the message taken last from the queue, not as they are now.
    return (GetKeyState(VK_LBUTTON) & 0x8000) != 0 || (GetKeyState(VK_RBUTTON) & 0x8000) != 0 ? TRUE : FALSE;
}

namespace {
bool IsButtonUp(UINT message)
{
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}
bool IsButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}
} // namespace

CHeldPress::CHeldPress(HWND window, bool leaveRelease)
    : m_window(window), m_held(::GetCapture()), m_leaveRelease(leaveRelease)
{
    const DWORD pressedAt = ::GetMessagePos();
    m_start = POINT { GET_X_LPARAM(pressedAt), GET_Y_LPARAM(pressedAt) };
    m_last = m_start;
    if (m_window != nullptr && m_held != m_window)
        ::SetCapture(m_window);
}

CHeldPress::~CHeldPress()
{
    if (m_window == nullptr || m_held == m_window)
        return;
    if (m_held != nullptr && ::IsWindow(m_held))
        ::SetCapture(m_held);
    else if (::GetCapture() == m_window)
        ::ReleaseCapture();
}

BOOL CHeldPress::MoveWaiting() const
{
    MSG msg {};
    return !m_released && ::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) ? TRUE : FALSE;
}

BOOL CHeldPress::Next(POINT* point)
{
    bool polled = false;
    while (!m_released) {
        MSG msg {};
        if (::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
            // A press before any release: the release went elsewhere, and the press is the next one's to handle.
            if (IsButtonDown(msg.message)) {
                m_released = true;
                break;
            }
            if (IsButtonUp(msg.message) && (msg.pt.x != m_last.x || msg.pt.y != m_last.y)) {
                // The hand's last step came with the release: a move there first, the release on the next call.
                m_last = msg.pt;
                *point = m_last;
                return TRUE;
            }
            if (IsButtonUp(msg.message) && m_leaveRelease) {
                m_released = true;
                break;
            }
            ::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE);
            if (IsButtonUp(msg.message)) {
                m_released = true;
                break;
            }
            if (msg.message != WM_MOUSEMOVE)
                continue;
            m_last = msg.pt;
            *point = m_last;
            return TRUE;
        }
        if (polled) {
            // Nothing new came with the poll and the button is held: the same point again.
            *point = m_last;
            return TRUE;
        }
        polled = true;
        // Polling the button takes in the input that arrived meanwhile; what it brought is read first.
        if (!IsMouseButtonDown() && !MoveWaiting())
            m_released = true; // the release did not reach this queue
    }
    *point = m_last;
    return FALSE;
}

void ReadModifierKeys(UINT mouseFlags)
{
    ModifierKeys& keys = GetModifierKeys();
    keys.shift = (mouseFlags & MK_SHIFT) != 0 || IsShiftDown();
    keys.ctrl = (mouseFlags & MK_CONTROL) != 0 || IsCtrlDown();
    keys.alt = IsAltDown() != FALSE;
    keys.capsLock = (GetKeyState(VK_CAPITAL) & 0x0001) != 0;
}

void ForgetReleasedModifierKey(int virtualKey)
{
    ModifierKeys& keys = GetModifierKeys();
    switch (virtualKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        keys.shift = keys.shift && IsShiftDown();
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        keys.ctrl = keys.ctrl && IsCtrlDown();
        break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        keys.alt = keys.alt && IsAltDown();
        break;
    default:
        break;
    }
}

int GetMenuBarHeight()
{
    return GetSystemMetrics(SM_CYMENU);
}

BOOL Has256Colors()
{
    HDC screen = CreateCompatibleDC(nullptr);
    if (screen == nullptr)
        return FALSE;
    const int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    DeleteDC(screen);
    return bits >= 8 ? TRUE : FALSE;
}
