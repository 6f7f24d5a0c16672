#pragma once
// Command-update helpers: an update handler names the CCmdUI it is updating once with BeginCmdUI, then
// each helper acts on it only when its command id is the one given (or lies in the given range).
// Also hands out ids for child controls created at run time.

#include <cstddef>

#include "platform/core/WinTypes.h"

class CCmdUI;

// Remembers ui as the object being updated and enables it (defaultState 1), disables it (0) or leaves it
// (-1). A null ui makes every helper do nothing until the next BeginCmdUI.
void BeginCmdUI(CCmdUI* ui, int defaultState);

// Each answers TRUE when the object being updated carries the id and the state was applied.
// Pop-up items are enabled and greyed by their position in the menu.
BOOL EnableCmdId(UINT id);
BOOL DisableCmdId(UINT id);
BOOL EnableCmdRange(UINT first, UINT last);
// Check marks and texts are set only on items that are no pop-up.
BOOL SetCmdIdCheck(UINT id, int check);
BOOL SetCmdIdText(UINT id, const char* text);
// Reads the menu text of the item into buffer (size bytes, terminated) when it carries the id and has a
// menu; with another id or no menu the buffer is left as it was and the answer is FALSE.
BOOL GetCmdIdMenuText(UINT id, char* buffer, size_t size = 256);

// The first id NextControlId hands out: above the dialog control ids and below the command ids.
constexpr UINT kFirstControlId = 0x7000;
// The next id for a child control created at run time; ids run from kFirstControlId to 0x7FFF and then
// start again from kFirstControlId.
UINT NextControlId();
