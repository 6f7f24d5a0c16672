#pragma once
// The program's one background timer thread. Clients register periodic timers; the thread calls each client back
// on its own thread when its timer falls due. Callbacks run with the timer table's critical section held, so a
// callback may add and remove timers (its own included) but must not wait for the thread that adds or removes them.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/core/WinTypes.h"

class IScheduleClient {
public:
    virtual ~IScheduleClient() = default;
    // Called on the timer thread with the id AddTimer gave out.
    virtual void OnSchedule(int32_t timerId) = 0;
};

class CScheduleThread {
public:
    CScheduleThread();
    ~CScheduleThread();
    CScheduleThread(const CScheduleThread&) = delete;
    CScheduleThread& operator=(const CScheduleThread&) = delete;

    // Starts the thread at the given priority; FALSE when a thread already runs or cannot be made. The thread
    // sleeps until a timer exists.
    BOOL Start(int priority);
    // Registers a timer first due one period from now; its new id (ids are never reused) goes to *id, 0 on failure.
    BOOL AddTimer(IScheduleClient* client, DWORD periodMs, int32_t* id);
    // FALSE when the id is unknown. When it answers, the timer will not be called again (unless this is called
    // from inside that timer's own callback, which then simply finishes).
    BOOL RemoveTimer(int32_t id);
    void Resume();
    void Pause();
    // Ends the thread and drops every timer; no callback starts after it returns. See the .cpp for a thread that
    // does not end within 3000 ms.
    void Stop();

private:
    struct TimerRecord;
    struct Core;
    static DWORD ThreadMain(LPVOID argument);

    HANDLE m_hThread{nullptr};
    HANDLE m_hWakeEvent{nullptr};
    DWORD m_threadId{0};
    // The timer table, its critical section and the flags the thread reads; shared with the running thread.
    std::atomic<std::shared_ptr<Core>> m_core;
    std::atomic<int32_t> m_lastTimerId{0};
};

// The global timer thread object.
CScheduleThread* GetScheduleThread();
