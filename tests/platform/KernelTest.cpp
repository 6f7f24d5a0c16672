/*
 * Checks the kernel layer's critical sections, events, threads, waits, tick count and interlocked
 * operations, with time under the test's control. A typical test starts a thread that blocks,
 * waits until the virtual clock counts it as asleep, then moves the clock or signals an event and
 * joins the thread to read how its wait ended. That order matters: time moved before the thread
 * sleeps would not count towards its wait. Waits made on the test's own thread are polls, or end
 * without the clock being moved, because nobody else would advance it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "platform/kernel/Kernel.h"

namespace {

// Every test here runs on the virtual clock and leaves the real clock behind it.
class KernelTest : public ::testing::Test {
protected:
    // A fixed start of 1000 gives each test the same tick count, whatever the test before it did
    // to the clock.
    void SetUp() override { UseVirtualClock(1000); }
    void TearDown() override { UseRealClock(); }
};

// Runs a function on a new thread; the handle waits for it.
struct TestThread {
    // The thread receives this object's address, so the object must stay where it is until the
    // thread ends; the destructor waits for that.
    explicit TestThread(std::function<DWORD()> body, DWORD flags = 0) : m_body(std::move(body))
    {
        // m_body is initialised before this call, so the thread finds it ready even if it runs
        // before CreateThread returns. m_handle may still be unset at that moment, so a body must
        // not rely on it.
        m_handle = CreateThread(nullptr, 0, &TestThread::Run, this, flags, &m_id);
    }
    // Bodies capture the test's locals by reference. Locals declared before the TestThread are
    // destroyed after it, so waiting here keeps them alive for as long as the thread can use them,
    // also when a failed ASSERT leaves the test early.
    ~TestThread()
    {
        if (m_handle) {
            // After a failed check the thread may still sleep on the virtual clock: end such waits.
            if (WaitForSingleObject(m_handle, 0) == WAIT_TIMEOUT && IsVirtualClock())
                UseRealClock();
            WaitForSingleObject(m_handle, INFINITE);
            CloseHandle(m_handle);
        }
    }
    // Waits first, because the exit code of a running thread reads as STILL_ACTIVE. The handle
    // stays open for further checks after the join; the destructor closes it.
    DWORD Join()
    {
        EXPECT_EQ(WaitForSingleObject(m_handle, INFINITE), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(m_handle, &code));
        return code;
    }
    // CreateThread takes a plain function and one pointer, so the object travels as that pointer
    // and its stored body is called here.
    static DWORD Run(LPVOID self) { return static_cast<TestThread*>(self)->m_body(); }

    std::function<DWORD()> m_body;
    HANDLE m_handle{nullptr};
    DWORD m_id{0};
};

} // namespace

TEST_F(KernelTest, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs)); // the owner may enter again

    // The attempt needs a thread of its own: on the test's thread, which owns the section, it
    // would succeed as a recursive entry.
    auto otherTries = [&] {
        TestThread other([&] { return static_cast<DWORD>(TryEnterCriticalSection(&cs) ? 1 : 0); });
        DWORD got = other.Join();
        if (got)
            LeaveCriticalSection(&cs); // never reached when the section excludes, kept for a clean failure
        return got;
    };
    EXPECT_EQ(otherTries(), 0u) << "held twice";
    // Two entries need two leaves: this one lowers the count from 2 to 1, and the section stays
    // closed to others.
    LeaveCriticalSection(&cs);
    EXPECT_EQ(otherTries(), 0u) << "still held once after one leave";
    LeaveCriticalSection(&cs);

    // Free now: another thread takes it and releases it again.
    TestThread other([&] {
        // Ownership belongs to the thread that entered, so the try and the matching leave both run
        // inside this body.
        if (!TryEnterCriticalSection(&cs))
            return 0u;
        LeaveCriticalSection(&cs);
        return 1u;
    });
    EXPECT_EQ(other.Join(), 1u);
    DeleteCriticalSection(&cs);
}

TEST_F(KernelTest, AutoResetAndManualResetEvents)
{
    struct Case {
        const char* name;
        BOOL manualReset;
        BOOL initialState;
        // This is where the two kinds differ: a satisfied wait uses up an auto-reset signal, so
        // the next poll times out, while a manual-reset event stays signalled.
        DWORD afterFirstWait; // a second poll after one satisfied wait
    };
    const Case cases[] = {
        {"auto-reset, signalled", FALSE, FALSE, WAIT_TIMEOUT},
        {"auto-reset, created signalled", FALSE, TRUE, WAIT_TIMEOUT},
        {"manual-reset, signalled", TRUE, FALSE, WAIT_OBJECT_0},
        {"manual-reset, created signalled", TRUE, TRUE, WAIT_OBJECT_0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE event = CreateEvent(nullptr, c.manualReset, c.initialState, nullptr);
        ASSERT_NE(event, nullptr);
        // An event created unsignalled must first refuse a poll; setting it then brings all four
        // cases to the same state for the checks below.
        if (!c.initialState) {
            EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
            EXPECT_TRUE(SetEvent(event));
        }
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.afterFirstWait);
        // Resetting succeeds for the auto-reset cases too, although the wait has already cleared
        // them.
        EXPECT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        EXPECT_TRUE(CloseHandle(event));
    }
}

TEST_F(KernelTest, AutoResetReleasesOneWaiterPerSignalManualResetReleasesAll)
{
    for (BOOL manual : {FALSE, TRUE}) {
        SCOPED_TRACE(manual ? "manual-reset" : "auto-reset");
        HANDLE event = CreateEvent(nullptr, manual, FALSE, nullptr);
        // Both waiters raise this count from their own threads, so it has to be atomic.
        std::atomic<int> released{0};
        auto waiter = [&] {
            // A long timed wait, so the test can see both threads asleep on the virtual clock.
            DWORD r = WaitForSingleObject(event, 100000);
            if (r == WAIT_OBJECT_0)
                ++released;
            return r;
        };
        {
            // The inner scope ends both threads before the event is closed and before the count
            // goes out of scope.
            TestThread a(waiter), b(waiter);
            // Both threads must be asleep before the signal, otherwise one could arrive late and
            // the test would not show how many sleepers a single signal wakes.
            ASSERT_TRUE(WaitForVirtualClockWaiters(2));
            SetEvent(event);
            // A manual-reset event needs no second signal, since the first one stays set and
            // releases both threads.
            if (!manual) {
                // One waiter took the signal; the other sleeps on (it would have woken too without the reset).
                ASSERT_TRUE(WaitForVirtualClockWaiters(1));
                EXPECT_EQ(VirtualClockWaiters(), 1);
                SetEvent(event);
            }
            EXPECT_EQ(a.Join(), WAIT_OBJECT_0);
            EXPECT_EQ(b.Join(), WAIT_OBJECT_0);
        }
        EXPECT_EQ(released.load(), 2);
        CloseHandle(event);
    }
}

TEST_F(KernelTest, TimedWaitEndsOnlyWhenVirtualTimeReachesItsDeadline)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // The wait starts at tick 1000 and so is due at 1100; the two advances below bring the clock
    // to 1099, the third to 1100.
    TestThread waiter([&] { return WaitForSingleObject(event, 100); });
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    AdvanceVirtualClock(60);
    AdvanceVirtualClock(39);
    EXPECT_EQ(VirtualClockWaiters(), 1) << "99 ms after the start the wait still runs";
    DWORD code = 0;
    // The exit code confirms from the thread's side that the wait has not returned.
    EXPECT_TRUE(GetExitCodeThread(waiter.m_handle, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    AdvanceVirtualClock(1);
    EXPECT_EQ(waiter.Join(), WAIT_TIMEOUT);
    CloseHandle(event);
}

// A wait for an end time counts from the clock as it stands when the wait begins: a clock moved on between reading
// it and waiting must not push the wake-up later (a timer thread would sleep past its due time for good).
TEST_F(KernelTest, WaitUntilAnEndTimeEndsWhenTheClockReachesIt)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // The end time is 1010, but the clock is moved to 1500 before the wait begins. Counting 10 ms
    // from the start of the wait would block here, as nothing moves the clock any further.
    const DWORD due = GetTickCount() + 10;
    AdvanceVirtualClock(500);
    EXPECT_EQ(WaitForSingleObjectUntil(event, due), WAIT_TIMEOUT) << "an end time already passed ends the wait at once";

    // The second start lies 8 ms before the tick count wraps, so its end time is 0xFFFFFFF8 + 20 =
    // 12. A plain comparison of the two values would take that time as already passed and end the
    // wait too early.
    for (const DWORD start : { 1000u, 0xFFFFFFF8u }) {
        UseVirtualClock(start);
        TestThread waiter([&] { return WaitForSingleObjectUntil(event, start + 20); });
        ASSERT_TRUE(WaitForVirtualClockWaiters(1));
        AdvanceVirtualClock(19);
        EXPECT_EQ(VirtualClockWaiters(), 1) << start;
        AdvanceVirtualClock(1);
        EXPECT_EQ(waiter.Join(), WAIT_TIMEOUT) << start;
    }
    // The clock now stands at 12 and is not moved again, so only the signal can end this wait.
    TestThread signalled([&] { return WaitForSingleObjectUntil(event, GetTickCount() + 100); });
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    SetEvent(event);
    EXPECT_EQ(signalled.Join(), WAIT_OBJECT_0);
    CloseHandle(event);
}

TEST_F(KernelTest, SignalEndsATimedWaitAtOnce)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // Time stands still after the thread falls asleep, so a result of WAIT_OBJECT_0 must come from
    // the signal and not from the deadline.
    TestThread waiter([&] { return WaitForSingleObject(event, 100); });
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    SetEvent(event);
    EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the wait took the auto-reset signal";
    CloseHandle(event);
}

TEST_F(KernelTest, SleepEndsWhenVirtualTimeReachesItsDeadline)
{
    std::atomic<bool> woke{false};
    TestThread sleeper([&] {
        Sleep(50);
        woke = true;
        return 0u;
    });
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    // 49 of the 50 ms leave the sleeper counted as waiting; the last one wakes it.
    AdvanceVirtualClock(49);
    EXPECT_EQ(VirtualClockWaiters(), 1);
    EXPECT_FALSE(woke.load());
    AdvanceVirtualClock(1);
    // The flag is set after Sleep returns, so it is only certain to be true once the thread has
    // ended.
    sleeper.Join();
    EXPECT_TRUE(woke.load());
}

TEST_F(KernelTest, ThreadExitCodeAndWaitForItsEnd)
{
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // A plain variable is enough, because the test reads it only after Join, when the worker has
    // finished writing.
    DWORD seenId = 0;
    TestThread worker([&] {
        seenId = GetCurrentThreadId();
        WaitForSingleObject(go, INFINITE);
        return 42u;
    });
    ASSERT_NE(worker.m_handle, nullptr);
    // The worker cannot end before the event is set, so this poll times out however far the worker
    // has got.
    EXPECT_EQ(WaitForSingleObject(worker.m_handle, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(worker.m_handle, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    SetEvent(go);
    EXPECT_EQ(worker.Join(), 42u);
    EXPECT_EQ(seenId, worker.m_id);
    EXPECT_NE(seenId, GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(worker.m_handle, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
    CloseHandle(go);
}

TEST_F(KernelTest, SuspendedThreadStartsOnResume)
{
    std::atomic<bool> ran{false};
    TestThread worker(
        [&] {
            ran = true;
            return 7u;
        },
        CREATE_SUSPENDED);
    EXPECT_EQ(WaitForSingleObject(worker.m_handle, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(ran.load());
    // ResumeThread answers the suspend count from before the call: 1 for a thread created
    // suspended, and 0 further down, where the thread has already run and ended.
    EXPECT_EQ(ResumeThread(worker.m_handle), 1u);
    EXPECT_EQ(worker.Join(), 7u);
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(ResumeThread(worker.m_handle), 0u);
}

TEST_F(KernelTest, ClosingAThreadHandleLeavesTheThreadRunning)
{
    HANDLE go = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The thread reads this struct from the test's stack, so the test may not return before the
    // thread has finished with it; the waits at the end see to that.
    struct Args {
        HANDLE go, done;
    } args{go, done};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* a = static_cast<Args*>(p);
            WaitForSingleObject(a->go, INFINITE);
            SetEvent(a->done);
            return 0;
        },
        &args, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // Only the created thread is counted, not the one running the test.
    EXPECT_EQ(RunningThreads(), 1);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_FALSE(CloseHandle(thread)) << "a handle closes once";
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
    // The thread signals "done" before it returns, so it may still be counted at this point; the
    // count has to be waited for, not just read.
    EXPECT_TRUE(WaitForRunningThreads(0)) << "the thread ends with no handle left to it";
    EXPECT_EQ(RunningThreads(), 0);
    CloseHandle(go);
    CloseHandle(done);
}

TEST_F(KernelTest, ThreadPriorityIsAcceptedAndReported)
{
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // Blocking on the event keeps the thread alive while its priorities are set and read back.
    TestThread worker([&] { return WaitForSingleObject(go, INFINITE); });
    // Higher priorities than an unprivileged process may take are accepted all the same.
    const int priorities[] = {THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
                              THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL};
    for (int priority : priorities) {
        EXPECT_TRUE(SetThreadPriority(worker.m_handle, priority)) << priority;
        EXPECT_EQ(GetThreadPriority(worker.m_handle), priority);
    }
    SetEvent(go);
    worker.Join();
    EXPECT_FALSE(SetThreadPriority(go, THREAD_PRIORITY_NORMAL)) << "an event is no thread";
    CloseHandle(go);
}

TEST_F(KernelTest, ClosedAndForeignHandlesAreRefused)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(event);
    // The old handle value must be recognised as closed by each call that takes it, and answered
    // with a failure.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_FALSE(ResetEvent(event));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_FALSE(CloseHandle(nullptr));
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeThread(event, &code));
}

TEST_F(KernelTest, ClosingAnEventDuringAWaitKeepsItAlive)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    TestThread waiter([&] { return WaitForSingleObject(event, 100); });
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    // The sleeping thread still needs the event after its last handle is gone, so the wait itself
    // has to hold on to it until the deadline.
    EXPECT_TRUE(CloseHandle(event));
    AdvanceVirtualClock(100);
    EXPECT_EQ(waiter.Join(), WAIT_TIMEOUT); // the sanitizer would catch a freed object here
}

TEST_F(KernelTest, InterlockedOperations)
{
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(v, 9);
    // The new value comes before the comparand: 9 is compared with 8, so 1 is not stored and the
    // old 9 is returned.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9) << "no exchange when the comparand differs";
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);
    v = 0x7FFFFFFF;
    EXPECT_EQ(InterlockedIncrement(&v), static_cast<LONG>(0x80000000u)) << "wraps like the 32-bit word it is";

    // Concurrent counting loses nothing.
    volatile LONG counter = 0;
    // Each round adds 2 and takes 1, a net gain of 1, so four threads of 20000 rounds must reach
    // 80000; one lost update would change the total.
    auto count = [&] {
        for (int i = 0; i < 20000; ++i) {
            InterlockedIncrement(&counter);
            InterlockedIncrement(&counter);
            InterlockedDecrement(&counter);
        }
        return 0u;
    };
    {
        // The destructors join all four threads at the end of this block, before the counter is
        // read.
        TestThread a(count), b(count), c(count), d(count);
    }
    EXPECT_EQ(counter, 80000);
}

TEST_F(KernelTest, TickCountWrapsAndWaitsSpanTheWrap)
{
    UseVirtualClock(0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    AdvanceVirtualClock(0x10);
    EXPECT_EQ(GetTickCount(), 0u);
    AdvanceVirtualClock(5);
    EXPECT_EQ(GetTickCount(), 5u);

    // The wait starts 64 ms before the wrap and lasts 100 ms, so it is due at tick 36, a smaller
    // number than its start.
    UseVirtualClock(0xFFFFFFC0u);
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    TestThread waiter([&] { return WaitForSingleObject(event, 100); });
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    AdvanceVirtualClock(0x40); // past the wrap, 64 ms into the wait
    EXPECT_EQ(GetTickCount(), 0u);
    EXPECT_EQ(VirtualClockWaiters(), 1);
    AdvanceVirtualClock(36);
    EXPECT_EQ(waiter.Join(), WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount(), 36u);
    CloseHandle(event);
}

TEST_F(KernelTest, RestartingTheVirtualClockEndsWaitsOnTheOldOne)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    TestThread waiter([&] { return WaitForSingleObject(event, 100); });
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    // None of the 100 ms has passed, yet leaving the virtual clock ends the wait as a timeout. The
    // destructor of TestThread relies on this to free threads that are still asleep.
    UseRealClock();
    EXPECT_EQ(waiter.Join(), WAIT_TIMEOUT);
    CloseHandle(event);
}
