/*
 * Keeps one process-wide state with four icons, the worker thread and its stop event; a non-null
 * thread handle is what counts as running. Starting puts the tray icon up before the worker
 * exists, and the worker then polls the MIDI driver and swaps the icon when the state changes.
 * Stopping signals the event, waits up to five seconds for the thread, then removes the icon and
 * closes both handles.
 */
#include "app/ActivityMonitor.h"

#include <atomic>

#include "foundation/AppCursor.h"
#include "foundation/ResString.h"
#include "platform/kernel/Kernel.h"
#include "platform/midi/MidiDriver.h"
#include "platform/shell/TrayIcon.h"
#include "platform/win/Input.h"

namespace {

struct MonitorState {
    HICON icons[4] {};
    HANDLE thread { nullptr };
    HANDLE stopEvent { nullptr };
    std::atomic<DWORD> lastState { 0 };
};

MonitorState& State()
{
    static MonitorState state;
    return state;
}

NOTIFYICONDATA IconData(DWORD state)
{
    NOTIFYICONDATA data;
    data.hWnd = nullptr;
    data.uID = kActivityTrayId;
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = State().icons[state];
    LoadResString(kActivityTipString, data.szTip, sizeof data.szTip);
    return data;
}

DWORD Worker(LPVOID)
{
    MonitorState& s = State();
    for (;;) {
        // Just the low word is taken as the state, and the test below drops values of 4 and up,
        // which would index past the four icons.
        const DWORD state = _GetActivity(200) & 0xFFFF;
        // Comparing with the last state shown spares the shell needless calls: readings 0, 1, 1, 0
        // cause two changes, not four.
        if (state < 4 && state != s.lastState.load()) {
            NOTIFYICONDATA data = IconData(state);
            Shell_NotifyIcon(NIM_MODIFY, &data);
            s.lastState.store(state);
        }
        // The stop request wakes the wait at once.
        if (WaitForSingleObject(s.stopEvent, kActivityPollMs) == WAIT_OBJECT_0)
            return 0;
    }
}

} // namespace

BOOL StartActivityMonitor()
{
    MonitorState& s = State();
    if (s.thread != nullptr)
        return FALSE;
    RegisterProgramCursors(); // the icons share the program's picture table
    static int instance = 0;  // any non-null instance names the program's own pictures
    for (int i = 0; i < 4; ++i)
        s.icons[i] = LoadIcon(&instance, MAKEINTRESOURCE(kActivityIcons[i]));
    NOTIFYICONDATA data = IconData(0);
    // NIM_ADD fails when an icon with this id is already there; NIM_MODIFY then takes that one
    // over.
    if (!Shell_NotifyIcon(NIM_ADD, &data) && !Shell_NotifyIcon(NIM_MODIFY, &data))
        return FALSE;
    s.lastState.store(0);
    s.stopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // Created suspended so that the lower priority is in force before the worker runs its first
    // instruction.
    s.thread = s.stopEvent != nullptr ? CreateThread(nullptr, 0, Worker, nullptr, CREATE_SUSPENDED, nullptr) : nullptr;
    // Undoes the earlier steps; the thread handle stays null, so a later start can try again.
    if (s.thread == nullptr) {
        if (s.stopEvent != nullptr)
            CloseHandle(s.stopEvent);
        s.stopEvent = nullptr;
        NOTIFYICONDATA remove = IconData(0);
        Shell_NotifyIcon(NIM_DELETE, &remove);
        return FALSE;
    }
    SetThreadPriority(s.thread, THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(s.thread);
    return TRUE;
}

BOOL StopActivityMonitor()
{
    MonitorState& s = State();
    if (s.thread == nullptr)
        return FALSE;
    SetEvent(s.stopEvent);
    WaitForSingleObject(s.thread, 5000);
    NOTIFYICONDATA data = IconData(0);
    Shell_NotifyIcon(NIM_DELETE, &data);
    CloseHandle(s.thread);
    CloseHandle(s.stopEvent);
    s.thread = nullptr;
    s.stopEvent = nullptr;
    return TRUE;
}

BOOL IsActivityMonitorRunning()
{
    return State().thread != nullptr ? TRUE : FALSE;
}

void ToggleActivityMonitor()
{
    if (IsActivityMonitorRunning())
        StopActivityMonitor();
    else
        StartActivityMonitor();
}

void StartActivityMonitorIf(BOOL flag)
{
    if (flag)
        StartActivityMonitor();
}

void CloseActivityMonitor()
{
    if (IsActivityMonitorRunning())
        StopActivityMonitor();
}
