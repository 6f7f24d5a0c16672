#pragma once
// The multimedia timer: periodic or one-shot callbacks, each timer on a thread of its own, timed by the tick count.
// On the kernel's virtual clock a timer fires as virtual time reaches its due time, never on wall-clock time.

#include "platform/core/WinTypes.h"

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};

using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);

constexpr UINT TIMERR_NOERROR = 0;
constexpr UINT TIMERR_NOCANDO = 97;
constexpr UINT TIME_ONESHOT = 0;
constexpr UINT TIME_PERIODIC = 1;

// The periods the timer can keep, in ms; TIMERR_NOCANDO when caps is null or size too small.
UINT timeGetDevCaps(TIMECAPS* caps, UINT size);
// Asks for (and gives back) a timer resolution; TIMERR_NOCANDO for a period outside the device's range.
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
// Starts a timer first due `delay` ms from now; TIME_PERIODIC repeats every `delay` ms (a late timer fires once,
// not once per missed period). The callback runs on the timer's own thread. Answers the timer id, 0 on failure.
UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Stops a timer. When its callback is running on another thread, returns only after that callback has ended, so
// the caller may free what the callback uses; called from inside the callback itself, it returns at once.
UINT timeKillEvent(UINT timerId);

// Test support.
// Timers started and not yet killed or, for one-shot timers, fired.
int ActiveMultimediaTimers();
// Blocks (bounded by a generous wall-clock safety limit) until no timer callback runs and no timer is due on the
// virtual clock, that is until every callback the virtual time so far calls for has run; false when the limit passed.
bool WaitForMultimediaTimersIdle();
