#pragma once
// The mouse pointer as the editor's code sets it: the program's own cursors by resource id, the arrow, hiding
// and showing whatever the show count was, and the busy cursor that long walks keep alive step by step.

#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"

// Makes the program's cursor resource with that id current (its picture from the program's cursor table).
void SetAppCursor(int cursorId);
// The handle of the program's cursor resource with that id, for a tool that keeps it.
HCURSOR LoadAppCursor(int cursorId);
void SetArrowCursor();

// Repeat the system call until the show count has crossed zero, so one call suffices whatever came before.
void ShowMouseCursor();
void HideMouseCursor();

// Registers the program's cursor pictures with the window layer; done on first use by SetAppCursor, and at
// start-up so that cursors loaded directly by resource id show their pictures.
void RegisterProgramCursors();

// The busy cursor: armed (TRUE) it restarts its tick count, disarmed (FALSE) it stops. While armed, each step
// that comes more than 8 ticks (1/60 s) after the last one shows the wait cursor again and restarts the count;
// the display's wait cursor animates by itself.
void BeginBusyCursor(BOOL armed);
void UpdateBusyCursor();

// The busy cursor armed for the life of the scope, disarmed on every way out.
class CBusyCursorScope {
public:
    CBusyCursorScope() { BeginBusyCursor(TRUE); }
    ~CBusyCursorScope() { BeginBusyCursor(FALSE); }
    CBusyCursorScope(const CBusyCursorScope&) = delete;
    CBusyCursorScope& operator=(const CBusyCursorScope&) = delete;
};
