#pragma once
// The keyboard, mouse buttons and pointer as the editor's code asks about them: held keys now (asynchronous
// state), the modifier flags as the last press found them, and the pointer in the coordinates of the window
// that is being drawn on.

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

// Whether the key is held now.
BOOL IsKeyDown(int virtualKey);
BOOL IsShiftDown();
BOOL IsCtrlDown();
BOOL IsAltDown();
// Nonzero while the left or the right mouse button is held. Nothing is dispatched.
BOOL IsMouseButtonDown();
// Whether the press being handled is still held: a button is down and no release waits in the queue. On a busy
// machine the press's release and the next press may both have come by the time a press-and-hold is decided; the
// button's state then tells of the later press.
BOOL IsPressHeld();

// Stores Shift, Ctrl and Alt (held) and Caps Lock (toggled) in the program's modifier flags
// (app/ModifierKeys.h). With a mouse message's flags, Shift and Ctrl are taken from them.
void ReadModifierKeys(UINT mouseFlags = 0);

// The pointer position, in the client coordinates of the window whose context is the current drawing context;
// in screen coordinates when none is current or it belongs to no window.
void GetCursorPosInView(POINT* point);

// The height of a one-line menu bar.
int GetMenuBarHeight();
// TRUE when the display shows 256 colours or more.
BOOL Has256Colors();
