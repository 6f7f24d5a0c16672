#pragma once
// Kernel services: threads with priority, recursive critical sections, events with timed waits,
// interlocked counters, the wrapping 32-bit millisecond tick count and Sleep.
// The tick count can be switched to a virtual clock that tests advance by hand; timed waits and Sleep
// then end when virtual time reaches their deadline, never on wall-clock time.

#include "platform/core/WinTypes.h"

// Recursive critical section; the same thread may enter it again.
struct CriticalSectionImpl;
struct CRITICAL_SECTION {
    CriticalSectionImpl* impl{nullptr};
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);

// Events. Attributes and names are accepted for shape only; events are unnamed.
HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Threads.
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr DWORD STILL_ACTIVE = 259;

HANDLE CreateThread(void* attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID argument, DWORD flags,
                    DWORD* threadId);
DWORD ResumeThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetCurrentThreadId();

// Waiting on a thread (its end) or an event. Auto-reset events are reset by the wait that takes them.
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// Waits until the object is signalled or GetTickCount() reaches `tick` (at once when it has): the time left is
// read under the lock the virtual clock moves under, so an advance just before the call cannot be overslept.
DWORD WaitForSingleObjectUntil(HANDLE object, DWORD tick);

// Closes a handle. A thread keeps running when its handle is closed.
BOOL CloseHandle(HANDLE object);

// Interlocked counters on 32-bit words.
LONG InterlockedIncrement(volatile LONG* value);
LONG InterlockedDecrement(volatile LONG* value);
LONG InterlockedExchange(volatile LONG* target, LONG value);
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand);

// Milliseconds since start-up, wrapping at 2^32.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// Test support: the virtual clock.
void UseVirtualClock(DWORD start);
void UseRealClock();
bool IsVirtualClock();
// Moves virtual time on and wakes every wait whose deadline has come.
void AdvanceVirtualClock(DWORD milliseconds);
// Threads now blocked in a timed wait or Sleep on the virtual clock.
int VirtualClockWaiters();
// Blocks (bounded by a generous wall-clock safety limit) until at least n threads wait on the virtual clock;
// answers false when the limit passed. Tests use it to know a thread has gone back to sleep.
bool WaitForVirtualClockWaiters(int n);
// The same, bounded by `milliseconds` of wall-clock time: a helper thread that moves the clock for waiters sleeps
// here rather than spinning, and still notices within the bound that it should end.
bool WaitForVirtualClockWaiters(int n, DWORD milliseconds);
// Threads made by CreateThread whose start routine has not yet returned.
int RunningThreads();
// Blocks (bounded like WaitForVirtualClockWaiters) until at most n such threads run; false when the limit passed.
// Tests use it to know that a thread they hold no handle to has ended.
bool WaitForRunningThreads(int n);
