#include "platform/kernel/MultimediaTimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "platform/kernel/Kernel.h"

namespace {

constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;

struct Timer {
    UINT id { 0 };
    UINT delay { 0 };
    bool periodic { false };
    LPTIMECALLBACK callback { nullptr };
    DWORD_PTR user { 0 };
    HANDLE killEvent { nullptr };

    // Guarded by the registry lock.
    DWORD due { 0 };
    bool waiting { false }; // between callbacks, waiting for `due`
    bool running { false }; // inside the callback
    DWORD runningThread { 0 };
    bool killed { false };
    bool finished { false }; // the thread has left its loop
};

// Every timer and the state of each behind one lock; one condition tells of every change.
struct Registry {
    std::mutex lock;
    std::condition_variable changed;
    std::map<UINT, std::shared_ptr<Timer>> timers;
    UINT nextId { 1 };
};

Registry& TheRegistry()
{
    // Never destroyed: a timer thread may still end during program exit.
    static Registry* registry = new Registry;
    return *registry;
}

bool Reached(DWORD due, DWORD now)
{
    return static_cast<int32_t>(now - due) >= 0;
}

DWORD TimerThread(LPVOID argument)
{
    std::shared_ptr<Timer> timer = std::move(*static_cast<std::shared_ptr<Timer>*>(argument));
    delete static_cast<std::shared_ptr<Timer>*>(argument);
    Registry& r = TheRegistry();
    for (;;) {
        DWORD due = 0;
        {
            std::lock_guard<std::mutex> guard(r.lock);
            if (timer->killed)
                break;
            timer->waiting = true;
            due = timer->due;
            r.changed.notify_all();
        }
        if (WaitForSingleObjectUntil(timer->killEvent, due) == WAIT_OBJECT_0)
            break;
        if (!Reached(due, GetTickCount()))
            continue; // the clock was switched under the wait; wait again for the same due time
        {
            std::lock_guard<std::mutex> guard(r.lock);
            if (timer->killed)
                break;
            timer->waiting = false;
            timer->running = true;
            timer->runningThread = GetCurrentThreadId();
        }
        timer->callback(timer->id, 0, timer->user, 0, 0);
        std::lock_guard<std::mutex> guard(r.lock);
        timer->running = false;
        r.changed.notify_all();
        if (!timer->periodic) {
            r.timers.erase(timer->id);
            break;
        }
        // A late timer fires once and keeps its phase rather than catching up on every missed period.
        const DWORD after = GetTickCount();
        do
            timer->due += timer->delay;
        while (Reached(timer->due, after));
    }
    std::lock_guard<std::mutex> guard(r.lock);
    timer->waiting = false;
    timer->finished = true;
    CloseHandle(timer->killEvent);
    r.changed.notify_all();
    return 0;
}

} // namespace

UINT timeGetDevCaps(TIMECAPS* caps, UINT size)
{
    if (!caps || size < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    caps->wPeriodMin = kPeriodMin;
    caps->wPeriodMax = kPeriodMax;
    return TIMERR_NOERROR;
}

UINT timeBeginPeriod(UINT period)
{
    return period >= kPeriodMin && period <= kPeriodMax ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

UINT timeEndPeriod(UINT period)
{
    return timeBeginPeriod(period);
}

UINT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    if (!callback || delay < kPeriodMin || delay > kPeriodMax)
        return 0;
    auto timer = std::make_shared<Timer>();
    timer->delay = delay;
    timer->periodic = (flags & TIME_PERIODIC) != 0;
    timer->callback = callback;
    timer->user = user;
    timer->killEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!timer->killEvent)
        return 0;
    Registry& r = TheRegistry();
    std::unique_lock<std::mutex> guard(r.lock);
    timer->id = r.nextId++;
    if (r.nextId == 0)
        r.nextId = 1;
    timer->due = GetTickCount() + delay;
    r.timers.emplace(timer->id, timer);
    auto* argument = new std::shared_ptr<Timer>(timer);
    HANDLE thread = CreateThread(nullptr, 0, &TimerThread, argument, 0, nullptr);
    if (!thread) {
        delete argument;
        r.timers.erase(timer->id);
        CloseHandle(timer->killEvent);
        return 0;
    }
    CloseHandle(thread); // the thread runs on; it ends when killed or after a one-shot
    return timer->id;
}

UINT timeKillEvent(UINT timerId)
{
    Registry& r = TheRegistry();
    std::unique_lock<std::mutex> guard(r.lock);
    auto it = r.timers.find(timerId);
    if (it == r.timers.end())
        return TIMERR_NOCANDO;
    std::shared_ptr<Timer> timer = it->second;
    r.timers.erase(it);
    timer->killed = true;
    SetEvent(timer->killEvent);
    if (timer->runningThread != GetCurrentThreadId() || !timer->running)
        r.changed.wait(guard, [&] { return !timer->running; });
    return TIMERR_NOERROR;
}

int ActiveMultimediaTimers()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return static_cast<int>(r.timers.size());
}

bool WaitForMultimediaTimersIdle()
{
    Registry& r = TheRegistry();
    std::unique_lock<std::mutex> guard(r.lock);
    auto idle = [&] {
        const DWORD now = GetTickCount();
        for (const auto& [id, timer] : r.timers) {
            if (timer->running || !timer->waiting || Reached(timer->due, now))
                return false;
        }
        return true;
    };
    // Re-checked now and then as well: the virtual clock moving makes a timer due without telling this lock.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!idle()) {
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        r.changed.wait_for(guard, std::chrono::milliseconds(5));
    }
    return true;
}
