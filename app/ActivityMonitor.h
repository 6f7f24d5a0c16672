#pragma once
// The MIDI activity monitor: a tray icon that shows whether MIDI came in, went out, both or neither, switched by
// a worker thread that reads the driver's activity word every 20 ms. Started at start-up when the preference is
// on, toggled with it, and stopped at exit before the MIDI engine closes.

#include "platform/core/WinTypes.h"

// Icon resources of activity states 0 (none), 1 (in), 2 (out) and 3 (both).
constexpr UINT kActivityIcons[4] = { 296, 298, 297, 299 };
constexpr UINT kActivityTrayId = 3;
constexpr UINT kActivityTipString = 10014;
constexpr DWORD kActivityPollMs = 20;
// The preferences byte that turns the monitor on (default 1).
constexpr int kActivityMonitorPref = 196;

// Adds the tray icon in state 0 and starts the worker; FALSE when it runs already or cannot start.
BOOL StartActivityMonitor();
// Stops the worker (it wakes at once) and removes the icon; FALSE when it was not running.
BOOL StopActivityMonitor();
BOOL IsActivityMonitorRunning();
void ToggleActivityMonitor();
// Start-up: starts the monitor when the flag is set.
void StartActivityMonitorIf(BOOL flag);
// Exit: stops the monitor when it runs.
void CloseActivityMonitor();
