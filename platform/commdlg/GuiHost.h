#pragma once
// Where the common dialogs may appear: only inside a GUI application on a real window system, never
// in a headless (offscreen) run, where a shown box would wait for a user who is not there.

#include <functional>

// TRUE when a GUI application runs on a window system a user can see.
bool CanShowDialogs();
// Runs show on the GUI thread (directly when called there, else waiting for it) and answers its result.
int RunOnGuiThread(const std::function<int()>& show);
