#pragma once
// The menu entries of the commands the edit tasks carry out, as the score window's menu takes them: the Edit menu's
// Undo, Redo, Cut, Copy and Clear, and the Notes menu's Delete sub-menu. Their keys are the main frame's accelerator
// table's (resources/shell-accelerators.txt), but for Delete, which the score view turns into Clear.

// The Edit pop-up in the menu resource text form (platform/win/Menu.h), at the top level.
const char* GetEditMenuText();
// The Notes menu's Delete pop-up in the same form, indented one level (it lies inside the Notes pop-up).
const char* GetNotesDeleteMenuText();
