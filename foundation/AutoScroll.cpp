#include "foundation/AutoScroll.h"

#include <algorithm>

#include "platform/kernel/Kernel.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"

void PostAutoScrollMove(HWND hwnd, HWND alsoUpdate, DWORD delayMs)
{
    if (alsoUpdate && IsWindow(alsoUpdate))
        UpdateWindow(alsoUpdate);
    const DWORD due = static_cast<DWORD>(GetMessageTime()) + delayMs;
    // Reading the button's state takes in the user's input (or a scripted user's next step) as it comes.
    while (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
        const DWORD now = GetTickCount();
        if (static_cast<int32_t>(now - due) >= 0) {
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(hwnd, &pt);
            PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
            return;
        }
        // A scripted user's steps come before time passes; otherwise sleep briefly and look at the button again.
        if (ScriptedInput().IsDone())
            Sleep(std::min<DWORD>(due - now, 10));
    }
}
