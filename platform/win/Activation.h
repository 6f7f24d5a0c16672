#pragma once
// Activation as the window system reports it. The program's SetActiveWindow asks the window system to follow;
// an activation the window system made itself is reported here and followed without asking it back, so the two
// never hand activation back and forth between windows.

#include <functional>

#include "platform/core/WinTypes.h"

// The window system activated a top-level window (its activation event): queued, and when its turn comes the
// window becomes the active one without the window system being asked again. A window already active or gone is
// left as it is; a disabled one hands the activation to the dialog that blocks it, and the window system is asked
// to bring that dialog to the front.
void WindowSystemActivated(HWND hwnd);

// Test support: told of every activation the window system is asked for (null: nobody is told).
using ActivationRequestObserver = std::function<void(HWND)>;
void SetActivationRequestObserver(ActivationRequestObserver observer);
