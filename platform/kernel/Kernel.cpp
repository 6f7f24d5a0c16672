#include "platform/kernel/Kernel.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

struct CriticalSectionImpl {
    std::recursive_mutex mutex;
};

namespace {

// Something a thread can wait on. Handles name these through the handle table, never by address,
// so a closed or stale handle is refused instead of reaching freed memory.
class Waitable {
public:
    virtual ~Waitable() = default;
    virtual bool IsSignalled() const = 0;
    // Called when a wait is satisfied by this object; an auto-reset event resets itself here.
    virtual void Satisfy() {}
};

class EventObject : public Waitable {
public:
    EventObject(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}
    bool IsSignalled() const override { return m_signalled; }
    void Satisfy() override
    {
        if (!m_manualReset)
            m_signalled = false;
    }

    bool m_manualReset{false};
    bool m_signalled{false};
};

class ThreadObject : public Waitable {
public:
    bool IsSignalled() const override { return m_finished; }

    DWORD m_id{0};
    pid_t m_tid{0}; // the system's id of the thread, known once it runs
    int m_priority{THREAD_PRIORITY_NORMAL};
    bool m_priorityChanged{false};
    DWORD m_suspendCount{0};
    bool m_finished{false};
    DWORD m_exitCode{STILL_ACTIVE};
};

// One wait or Sleep in progress on the virtual clock.
struct VirtualWait {
    const Waitable* object{nullptr}; // null for Sleep
    uint64_t deadline{0};
    uint32_t clockGeneration{0};
};

// All kernel state sits behind one lock and one condition: every change that could end a wait (a signal, a thread's
// end, the virtual clock moving) wakes all waiters, which re-check their own condition. Few threads ever wait here.
struct KernelState {
    std::mutex lock;
    std::condition_variable changed;
    std::map<uintptr_t, std::shared_ptr<Waitable>> handles;
    uintptr_t nextHandle{0x1000};

    std::atomic<bool> virtualClock{false};
    std::atomic<uint64_t> virtualNow{0};
    // Changes whenever the clock is switched or restarted; waits begun on an older clock end as timed out.
    uint32_t clockGeneration{0};
    std::vector<const VirtualWait*> virtualWaits;
    int runningThreads{0};
};

// Never destroyed: global objects elsewhere (the timer thread) still stop their threads during program exit.
KernelState& State()
{
    static KernelState* state = new KernelState;
    return *state;
}

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

HANDLE AddHandle(KernelState& s, std::shared_ptr<Waitable> object)
{
    uintptr_t value = s.nextHandle;
    s.nextHandle += 4;
    s.handles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Waitable> FindHandle(KernelState& s, HANDLE handle)
{
    auto it = s.handles.find(reinterpret_cast<uintptr_t>(handle));
    return it == s.handles.end() ? nullptr : it->second;
}

template <class T> std::shared_ptr<T> FindHandleOf(KernelState& s, HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(FindHandle(s, handle));
}

bool IsBlocking(const KernelState& s, const VirtualWait& wait)
{
    return (!wait.object || !wait.object->IsSignalled()) && wait.clockGeneration == s.clockGeneration &&
           s.virtualNow.load() < wait.deadline;
}

uint64_t RealMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// An unprivileged process may only lower its threads' scheduling weight, so the priorities below normal become nice
// values and normal and above ask for nice 0 (which succeeds unless the thread was lowered before). A refusal by
// the system is ignored: the requested priority is still reported back by GetThreadPriority.
void ApplyPriority(const ThreadObject& thread)
{
    int nice = 0;
    if (thread.m_priority <= THREAD_PRIORITY_IDLE)
        nice = 19;
    else if (thread.m_priority <= THREAD_PRIORITY_LOWEST)
        nice = 10;
    else if (thread.m_priority <= THREAD_PRIORITY_BELOW_NORMAL)
        nice = 5;
    setpriority(PRIO_PROCESS, static_cast<id_t>(thread.m_tid), nice);
}

void RunThread(const std::shared_ptr<ThreadObject>& thread, LPTHREAD_START_ROUTINE start, LPVOID argument)
{
    KernelState& s = State();
    t_threadId = thread->m_id;
    {
        std::unique_lock<std::mutex> lock(s.lock);
        thread->m_tid = static_cast<pid_t>(syscall(SYS_gettid));
        if (thread->m_priorityChanged)
            ApplyPriority(*thread);
        s.changed.wait(lock, [&] { return thread->m_suspendCount == 0; });
    }
    DWORD exitCode = start(argument);
    std::lock_guard<std::mutex> lock(s.lock);
    thread->m_finished = true;
    thread->m_exitCode = exitCode;
    --s.runningThreads;
    s.changed.notify_all();
}

// Waits on the virtual clock until done() holds or the deadline passes; true when done() ended it.
template <class Done>
bool VirtualWaitUntil(KernelState& s, std::unique_lock<std::mutex>& lock, const Waitable* object, DWORD milliseconds,
                      Done done)
{
    VirtualWait wait{object, s.virtualNow.load() + milliseconds, s.clockGeneration};
    s.virtualWaits.push_back(&wait);
    s.changed.notify_all(); // WaitForVirtualClockWaiters may be watching for this waiter
    bool result = false;
    for (;;) {
        if (done()) {
            result = true;
            break;
        }
        if (wait.clockGeneration != s.clockGeneration || s.virtualNow.load() >= wait.deadline)
            break;
        s.changed.wait(lock);
    }
    s.virtualWaits.erase(std::find(s.virtualWaits.begin(), s.virtualWaits.end(), &wait));
    return result;
}

} // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs)
{
    cs->impl = new CriticalSectionImpl;
}

void EnterCriticalSection(CRITICAL_SECTION* cs)
{
    cs->impl->mutex.lock();
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs)
{
    return cs->impl->mutex.try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(CRITICAL_SECTION* cs)
{
    cs->impl->mutex.unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION* cs)
{
    delete cs->impl;
    cs->impl = nullptr;
}

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, LPCSTR)
{
    KernelState& s = State();
    auto event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
    std::lock_guard<std::mutex> lock(s.lock);
    return AddHandle(s, std::move(event));
}

BOOL SetEvent(HANDLE event)
{
    KernelState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    auto object = FindHandleOf<EventObject>(s, event);
    if (!object)
        return FALSE;
    object->m_signalled = true;
    s.changed.notify_all();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    KernelState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    auto object = FindHandleOf<EventObject>(s, event);
    if (!object)
        return FALSE;
    object->m_signalled = false;
    return TRUE;
}

HANDLE CreateThread(void*, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID argument, DWORD flags, DWORD* threadId)
{
    if (!start)
        return nullptr;
    KernelState& s = State();
    auto thread = std::make_shared<ThreadObject>();
    thread->m_id = g_nextThreadId.fetch_add(1);
    thread->m_suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    HANDLE handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        handle = AddHandle(s, thread);
        ++s.runningThreads;
    }
    try {
        // The running thread holds its own reference, so closing the handle leaves it running.
        std::thread([thread, start, argument] { RunThread(thread, start, argument); }).detach();
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(s.lock);
        s.handles.erase(reinterpret_cast<uintptr_t>(handle));
        --s.runningThreads;
        return nullptr;
    }
    if (threadId)
        *threadId = thread->m_id;
    return handle;
}

DWORD ResumeThread(HANDLE handle)
{
    KernelState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    auto thread = FindHandleOf<ThreadObject>(s, handle);
    if (!thread)
        return 0xFFFFFFFFu;
    DWORD previous = thread->m_suspendCount;
    if (previous > 0 && --thread->m_suspendCount == 0)
        s.changed.notify_all();
    return previous;
}

BOOL SetThreadPriority(HANDLE handle, int priority)
{
    KernelState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    auto thread = FindHandleOf<ThreadObject>(s, handle);
    if (!thread)
        return FALSE;
    thread->m_priority = priority;
    thread->m_priorityChanged = true;
    // Before it runs the thread applies the priority itself; once it has ended its system id may name another thread.
    if (thread->m_tid != 0 && !thread->m_finished)
        ApplyPriority(*thread);
    return TRUE;
}

int GetThreadPriority(HANDLE handle)
{
    KernelState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    auto thread = FindHandleOf<ThreadObject>(s, handle);
    return thread ? thread->m_priority : 0x7FFFFFFF;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode)
{
    KernelState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    auto thread = FindHandleOf<ThreadObject>(s, handle);
    if (!thread || !exitCode)
        return FALSE;
    *exitCode = thread->m_finished ? thread->m_exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

namespace {
// The wait itself, the kernel lock held; `milliseconds` ends it, or `until` works it out under the same lock, so a
// clock advanced meanwhile cannot push the deadline on.
DWORD WaitLocked(KernelState& s, std::unique_lock<std::mutex>& lock, HANDLE handle, DWORD milliseconds,
                 const DWORD* until)
{
    // Held for the whole wait: a CloseHandle meanwhile removes the handle but not the object.
    std::shared_ptr<Waitable> object = FindHandle(s, handle);
    if (!object)
        return WAIT_FAILED;
    if (until) {
        const DWORD now = static_cast<DWORD>(s.virtualClock.load() ? s.virtualNow.load() : RealMilliseconds());
        milliseconds = static_cast<int32_t>(now - *until) >= 0 ? 0 : *until - now;
    }
    auto signalled = [&] { return object->IsSignalled(); };
    bool done = signalled();
    if (!done && milliseconds == INFINITE) {
        s.changed.wait(lock, signalled);
        done = true;
    } else if (!done && milliseconds != 0) {
        if (s.virtualClock.load())
            done = VirtualWaitUntil(s, lock, object.get(), milliseconds, signalled);
        else
            done = s.changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled);
    }
    if (!done)
        return WAIT_TIMEOUT;
    object->Satisfy();
    return WAIT_OBJECT_0;
}
} // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    KernelState& s = State();
    std::unique_lock<std::mutex> lock(s.lock);
    return WaitLocked(s, lock, handle, milliseconds, nullptr);
}

DWORD WaitForSingleObjectUntil(HANDLE handle, DWORD tick)
{
    KernelState& s = State();
    std::unique_lock<std::mutex> lock(s.lock);
    return WaitLocked(s, lock, handle, 0, &tick);
}

BOOL CloseHandle(HANDLE handle)
{
    KernelState& s = State();
    std::shared_ptr<Waitable> object;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        auto it = s.handles.find(reinterpret_cast<uintptr_t>(handle));
        if (it == s.handles.end())
            return FALSE;
        object = std::move(it->second);
        s.handles.erase(it);
    }
    return TRUE; // the object itself goes when its last waiter (or its running thread) lets go
}

LONG InterlockedIncrement(volatile LONG* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(volatile LONG* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchange(volatile LONG* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand)
{
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand; // the value found, whether or not it was exchanged
}

DWORD GetTickCount()
{
    KernelState& s = State();
    uint64_t now = s.virtualClock.load() ? s.virtualNow.load() : RealMilliseconds();
    return static_cast<DWORD>(now);
}

void Sleep(DWORD milliseconds)
{
    KernelState& s = State();
    if (s.virtualClock.load()) {
        std::unique_lock<std::mutex> lock(s.lock);
        if (s.virtualClock.load()) {
            VirtualWaitUntil(s, lock, nullptr, milliseconds, [] { return false; });
            return;
        }
    }
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void UseVirtualClock(DWORD start)
{
    KernelState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.virtualNow.store(start);
    s.virtualClock.store(true);
    ++s.clockGeneration;
    s.changed.notify_all();
}

void UseRealClock()
{
    KernelState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.virtualClock.store(false);
    ++s.clockGeneration;
    s.changed.notify_all();
}

bool IsVirtualClock()
{
    return State().virtualClock.load();
}

void AdvanceVirtualClock(DWORD milliseconds)
{
    KernelState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (!s.virtualClock.load())
        return;
    s.virtualNow.fetch_add(milliseconds);
    s.changed.notify_all();
}

namespace {
int CountVirtualWaiters(const KernelState& s)
{
    return static_cast<int>(std::count_if(s.virtualWaits.begin(), s.virtualWaits.end(),
                                          [&](const VirtualWait* w) { return IsBlocking(s, *w); }));
}
} // namespace

int VirtualClockWaiters()
{
    KernelState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    return CountVirtualWaiters(s);
}

bool WaitForVirtualClockWaiters(int n)
{
    return WaitForVirtualClockWaiters(n, 20000);
}

bool WaitForVirtualClockWaiters(int n, DWORD milliseconds)
{
    KernelState& s = State();
    std::unique_lock<std::mutex> lock(s.lock);
    return s.changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [&] { return CountVirtualWaiters(s) >= n; });
}

int RunningThreads()
{
    KernelState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.runningThreads;
}

bool WaitForRunningThreads(int n)
{
    KernelState& s = State();
    std::unique_lock<std::mutex> lock(s.lock);
    return s.changed.wait_for(lock, std::chrono::seconds(20), [&] { return s.runningThreads <= n; });
}
