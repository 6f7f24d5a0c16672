#pragma once
// The menu entries and keyboard accelerators of the commands the edit tasks carry out, as the score window's menu
// and accelerator table take them: the Edit menu's Undo, Redo, Cut, Copy and Clear, and the Notes menu's Delete
// sub-menu.

#include <vector>

#include "platform/win/Accelerator.h"

// The Edit pop-up in the menu resource text form (platform/win/Menu.h), at the top level.
const char* GetEditMenuText();
// The Notes menu's Delete pop-up in the same form, indented one level (it lies inside the Notes pop-up).
const char* GetNotesDeleteMenuText();
// Ctrl+C, Ctrl+X, Delete, Ctrl+Z and Ctrl+Shift+Z.
std::vector<ACCEL> GetEditAccelerators();
