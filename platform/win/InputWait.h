#pragma once
// Waiting for the user inside a loop that follows a held mouse button (a pop-up grid, a menu box) without
// dispatching anything: the loop takes the input count before it looks at the buttons and the pointer, acts on
// what it saw, then waits until input came after that look instead of looking again at once, which kept a core
// busy for as long as the button was held.

#include "platform/core/WinTypes.h"

// A count of the input the window system (or a scripted user) delivered to the program: keys, buttons, moves.
DWORD InputSequence();
// Waits until input beyond `seen` came, a scripted user has a step to take (the loop's own look takes it), or
// timeoutMs passed (-1: no bound). Messages sent from other threads are run meanwhile, as a look would run them;
// nothing else is dispatched. TRUE when input came or a step waits.
BOOL WaitForInputAfter(DWORD seen, int timeoutMs = -1);
