#include "foundation/CScheduleThread.h"

#include <algorithm>

#include "foundation/CDict.h"
#include "foundation/MemoryBlocks.h"
#include "platform/kernel/Kernel.h"

// A thread that has not ended 3000 ms after Stop asked it to is still inside a callback. Stop then leaves it the
// state it runs on (the core: timer table, critical section, flags) and goes on with a fresh, empty core; the thread
// finishes that callback, sees its stop flag, starts no further callback and ends, and the last owner of the old
// core frees its timer records. So no record is freed while a callback may use it, nothing waits without end, and
// Start may run a new thread at once.

struct CScheduleThread::TimerRecord {
    IScheduleClient* client;
    DWORD dueTime; // tick count, compared wrap-safely
    DWORD period;
};

struct CScheduleThread::Core {
    Core() { InitializeCriticalSection(&lock); }
    ~Core()
    {
        FreeTimers();
        DeleteCriticalSection(&lock);
    }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Frees every record and empties the table; the caller holds the lock or is the table's last user.
    void FreeTimers()
    {
        int32_t id = 0;
        TimerRecord* record = nullptr;
        for (int i = 0; timers.GetAssocAt(i, &id, &record); ++i)
            FreeMem(record);
        timers.RemoveAll();
    }
    void Pause()
    {
        if (!paused.exchange(1))
            SetEvent(wakeEvent.load());
    }
    void Resume()
    {
        if (paused.exchange(0))
            SetEvent(wakeEvent.load());
    }

    std::atomic<int32_t> stop{0};
    std::atomic<int32_t> paused{1};
    std::atomic<HANDLE> wakeEvent{nullptr};
    CRITICAL_SECTION lock;
    CDict<int32_t, TimerRecord*> timers{16};
};

namespace {

constexpr DWORD kStopWaitMs = 3000;
constexpr int32_t kMinWaitMs = 20;

// True when due is not later than now, across the wrap of the tick count.
bool IsDue(DWORD due, DWORD now)
{
    return static_cast<int32_t>(now - due) >= 0;
}

} // namespace

CScheduleThread::CScheduleThread() : m_core(std::make_shared<Core>()) {}

CScheduleThread::~CScheduleThread()
{
    if (m_hThread)
        Stop();
}

BOOL CScheduleThread::Start(int priority)
{
    if (m_hThread)
        return FALSE;
    std::shared_ptr<Core> core = m_core.load();
    core->stop = 0;
    // Timers added before the start run at once; without timers the thread sleeps until the first one.
    EnterCriticalSection(&core->lock);
    core->paused = core->timers.GetCount() == 0 ? 1 : 0;
    LeaveCriticalSection(&core->lock);

    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!event)
        return FALSE;
    core->wakeEvent = event;
    auto* argument = new std::shared_ptr<Core>(core);
    HANDLE thread = CreateThread(nullptr, 0, &CScheduleThread::ThreadMain, argument, 0, &m_threadId);
    if (!thread) {
        delete argument;
        core->wakeEvent = nullptr;
        CloseHandle(event);
        return FALSE;
    }
    SetThreadPriority(thread, priority);
    m_hWakeEvent = event;
    m_hThread = thread;
    return TRUE;
}

BOOL CScheduleThread::AddTimer(IScheduleClient* client, DWORD periodMs, int32_t* id)
{
    if (id)
        *id = 0;
    if (!client)
        return FALSE;
    auto* record = static_cast<TimerRecord*>(AllocMem(sizeof(TimerRecord)));
    if (!record)
        return FALSE;
    *record = TimerRecord{client, GetTickCount() + periodMs, periodMs};
    const int32_t newId = ++m_lastTimerId;
    // The id is handed out before the timer can fire, so the client knows it by its first callback.
    if (id)
        *id = newId;

    std::shared_ptr<Core> core = m_core.load();
    EnterCriticalSection(&core->lock);
    const BOOL added = core->timers.Add(newId, record);
    if (added)
        core->Resume();
    LeaveCriticalSection(&core->lock);
    if (!added) {
        FreeMem(record);
        if (id)
            *id = 0;
    }
    return added;
}

BOOL CScheduleThread::RemoveTimer(int32_t id)
{
    std::shared_ptr<Core> core = m_core.load();
    TimerRecord* record = nullptr;
    EnterCriticalSection(&core->lock);
    const BOOL removed = core->timers.Lookup(id, &record) && core->timers.RemoveKey(id);
    if (removed && core->timers.GetCount() == 0)
        core->Pause();
    LeaveCriticalSection(&core->lock);
    // Out of the table, the record is out of reach: the thread's walk finds timers again by id after each callback.
    if (removed)
        FreeMem(record);
    return removed;
}

void CScheduleThread::Resume()
{
    m_core.load()->Resume();
}

void CScheduleThread::Pause()
{
    m_core.load()->Pause();
}

void CScheduleThread::Stop()
{
    if (!m_hThread)
        return;
    std::shared_ptr<Core> core = m_core.load();
    core->stop = 1;
    SetEvent(m_hWakeEvent);
    if (WaitForSingleObject(m_hThread, kStopWaitMs) == WAIT_OBJECT_0) {
        EnterCriticalSection(&core->lock);
        core->FreeTimers();
        LeaveCriticalSection(&core->lock);
        core->wakeEvent = nullptr;
    } else {
        // Still inside a callback: the thread keeps the old core and its records (see the top of this file).
        m_core.store(std::make_shared<Core>());
    }
    CloseHandle(m_hThread);
    CloseHandle(m_hWakeEvent);
    m_hThread = nullptr;
    m_hWakeEvent = nullptr;
    m_threadId = 0;
}

DWORD CScheduleThread::ThreadMain(LPVOID argument)
{
    std::shared_ptr<Core> core = std::move(*static_cast<std::shared_ptr<Core>*>(argument));
    delete static_cast<std::shared_ptr<Core>*>(argument);
    const HANDLE wakeEvent = core->wakeEvent.load();

    while (!core->stop) {
        bool timed = false;
        DWORD until = 0;
        if (!core->paused) {
            const DWORD now = GetTickCount();
            bool anyTimer = false;
            DWORD nextDue = 0;
            EnterCriticalSection(&core->lock);
            // Walk by id: a callback may remove or add timers, so each next timer is found afresh by its id,
            // never by a position that the callback may have shifted.
            int32_t id = 0;
            TimerRecord* record = nullptr;
            int index = 0;
            while (!core->stop && core->timers.GetAssocAt(index, &id, &record)) {
                if (IsDue(record->dueTime, now)) {
                    // From the "now" of this pass: a late timer does not catch up on missed periods.
                    record->dueTime = now + record->period;
                    record->client->OnSchedule(id);
                    index = core->timers.FindIndex(id);
                    if (!core->timers.Lookup(id, &record))
                        continue; // removed by its callback; index already names the next timer
                }
                if (!anyTimer || static_cast<int32_t>(record->dueTime - now) < static_cast<int32_t>(nextDue - now))
                    nextDue = record->dueTime;
                anyTimer = true;
                ++index;
            }
            LeaveCriticalSection(&core->lock);
            const DWORD now2 = GetTickCount();
            const int32_t untilDue = anyTimer ? static_cast<int32_t>(nextDue - now2) : 0;
            // An end time, not a length: a clock moved on since now2 must not push the wake-up later.
            until = untilDue >= kMinWaitMs ? nextDue : now2 + kMinWaitMs;
            timed = true;
        }
        if (timed)
            WaitForSingleObjectUntil(wakeEvent, until);
        else
            WaitForSingleObject(wakeEvent, INFINITE);
    }
    return 0;
}

CScheduleThread* GetScheduleThread()
{
    static CScheduleThread thread;
    return &thread;
}
