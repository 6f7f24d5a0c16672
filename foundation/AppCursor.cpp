/*
 * Sets, hides and shows the mouse pointer, and during long work brings back the wait cursor at
 * intervals, using an armed flag and a last tick kept in atomics.
 */
#include "foundation/AppCursor.h"

#include <atomic>

#include "foundation/EmbeddedResources.h"
#include "foundation/Ticks.h"
#include "platform/win/Input.h"

namespace {

std::atomic<bool> g_busyArmed { false };
std::atomic<DWORD> g_busyLastTick { 0 };

} // namespace

void RegisterProgramCursors()
{
    if (const EmbeddedResource* table = FindEmbeddedResource("cursors.txt"))
        SetCursorTableText(reinterpret_cast<const char*>(table->data), table->size);
}

HCURSOR LoadAppCursor(int cursorId)
{
    // A static initialiser runs once, so the cursor table is in place before the first load.
    static const bool registered = (RegisterProgramCursors(), true);
    (void)registered;
    // Program cursors carry an instance; any non-null one names the program's own resources.
    static int instance = 0;
    return LoadCursor(&instance, MAKEINTRESOURCE(cursorId));
}

void SetAppCursor(int cursorId)
{
    SetCursor(LoadAppCursor(cursorId));
}

void SetArrowCursor()
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void ShowMouseCursor()
{
    // ShowCursor answers the new count: from -3 it takes three calls to reach 0.
    while (ShowCursor(TRUE) < 0) {
    }
}

void HideMouseCursor()
{
    while (ShowCursor(FALSE) >= 0) {
    }
}

void BeginBusyCursor(BOOL armed)
{
    g_busyArmed = armed != FALSE;
    g_busyLastTick = GetTicks60();
}

void UpdateBusyCursor()
{
    if (!g_busyArmed)
        return;
    const DWORD now = GetTicks60();
    // With the last tick at 100, a step at 108 does nothing and one at 109 shows the cursor.
    if (now - g_busyLastTick.load() <= 8)
        return;
    g_busyLastTick = now;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
}
