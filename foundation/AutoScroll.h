#pragma once
// Automatic scrolling while the user holds the mouse outside a pane: after a scroll the pane posts itself a
// further mouse move once the delay has passed, so the drag goes on scrolling without the mouse moving.

#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"

// Updates `alsoUpdate` first when it is a window. Then, while the left button stays down, waits until `delayMs`
// after the current message's time and posts WM_MOUSEMOVE with MK_LBUTTON and the cursor position in `hwnd`'s
// client coordinates to `hwnd`. Answers at once, posting nothing, when the button is released meanwhile.
void PostAutoScrollMove(HWND hwnd, HWND alsoUpdate, DWORD delayMs);
