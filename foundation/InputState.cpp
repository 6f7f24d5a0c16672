#include "foundation/InputState.h"

#include "app/ModifierKeys.h"
#include "draw/DrawContext.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/WinDefs.h"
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

void ReadModifierKeys(UINT mouseFlags)
{
    ModifierKeys& keys = GetModifierKeys();
    keys.shift = (mouseFlags & MK_SHIFT) != 0 || IsShiftDown();
    keys.ctrl = (mouseFlags & MK_CONTROL) != 0 || IsCtrlDown();
    keys.alt = IsAltDown() != FALSE;
    keys.capsLock = (GetKeyState(VK_CAPITAL) & 0x0001) != 0;
}

void GetCursorPosInView(POINT* point)
{
    if (point == nullptr)
        return;
    GetCursorPos(point);
    if (CDC* dc = GetDrawDC())
        if (HWND hwnd = WindowFromDC(dc->GetSafeHdc()))
            ScreenToClient(hwnd, point);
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
