#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/CScheduleThread.h"
#include "platform/kernel/Kernel.h"
#include "platform/mem/GlobalMemory.h"

namespace {

// Records every callback (timer ids in call order, on which thread) and runs an optional action inside it.
class RecordingClient : public IScheduleClient {
public:
    void OnSchedule(int32_t timerId) override
    {
        std::function<void(int32_t)> action;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_calls.push_back(timerId);
            m_threads.push_back(GetCurrentThreadId());
            action = m_action;
        }
        if (action)
            action(timerId);
    }
    std::vector<int32_t> Calls()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    // Calls since the last time this was asked.
    std::vector<int32_t> TakeCalls()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<int32_t> calls(m_calls.begin() + static_cast<long>(m_taken), m_calls.end());
        m_taken = m_calls.size();
        return calls;
    }
    size_t Count(int32_t id)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<size_t>(std::count(m_calls.begin(), m_calls.end(), id));
    }
    std::vector<DWORD> Threads()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_threads;
    }
    void SetAction(std::function<void(int32_t)> action)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_action = std::move(action);
    }

private:
    std::mutex m_lock;
    std::vector<int32_t> m_calls;
    std::vector<DWORD> m_threads;
    size_t m_taken{0};
    std::function<void(int32_t)> m_action;
};

// Runs on the virtual clock: the timer thread's waits end only when the test moves time on.
class CScheduleThreadTest : public ::testing::Test {
protected:
    void SetUp() override { UseVirtualClock(10000); }
    void TearDown() override
    {
        m_schedule.Stop();
        UseRealClock();
    }

    // Moves virtual time on and returns once the timer thread has done its pass and sleeps again.
    void Advance(DWORD ms)
    {
        AdvanceVirtualClock(ms);
        ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    }
    int32_t Add(IScheduleClient& client, DWORD period)
    {
        int32_t id = -1;
        EXPECT_TRUE(m_schedule.AddTimer(&client, period, &id));
        return id;
    }

    CScheduleThread m_schedule;
    RecordingClient m_client;
};

// Starts a function on its own thread; Join waits for it.
class Helper {
public:
    explicit Helper(std::function<void()> body) : m_body(std::move(body))
    {
        m_thread = CreateThread(nullptr, 0, &Helper::Run, this, 0, nullptr);
    }
    ~Helper()
    {
        Join();
        CloseHandle(m_thread);
    }
    void Join() { WaitForSingleObject(m_thread, INFINITE); }
    bool Ended() { return WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0; }

private:
    static DWORD Run(LPVOID self)
    {
        static_cast<Helper*>(self)->m_body();
        return 0;
    }
    std::function<void()> m_body;
    HANDLE m_thread{nullptr};
};

} // namespace

TEST_F(CScheduleThreadTest, TimersFireOncePerPeriodOfVirtualTime)
{
    ASSERT_TRUE(m_schedule.Start(THREAD_PRIORITY_NORMAL));
    const int32_t fast = Add(m_client, 100);
    const int32_t slow = Add(m_client, 250);
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));

    // Steps of 50 ms: the 100 ms timer fires at 100, 200, ...; the 250 ms one at 250 and 500.
    const std::vector<std::vector<int32_t>> expected = {
        {}, {fast}, {}, {fast}, {slow}, {fast}, {}, {fast}, {}, {fast, slow},
    };
    for (size_t step = 0; step < expected.size(); ++step) {
        Advance(50);
        EXPECT_EQ(m_client.TakeCalls(), expected[step]) << "after " << (step + 1) * 50 << " ms";
    }
    for (DWORD thread : m_client.Threads())
        EXPECT_NE(thread, GetCurrentThreadId()) << "callbacks run on the timer thread";
}

TEST_F(CScheduleThreadTest, ALateTimerDoesNotCatchUp)
{
    ASSERT_TRUE(m_schedule.Start(THREAD_PRIORITY_NORMAL));
    const int32_t id = Add(m_client, 100);
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    Advance(350); // three and a half periods at once
    EXPECT_EQ(m_client.TakeCalls(), std::vector<int32_t>{id});
    Advance(99); // the next period counts from the late call
    EXPECT_TRUE(m_client.TakeCalls().empty());
    Advance(1);
    EXPECT_EQ(m_client.TakeCalls(), std::vector<int32_t>{id});
}

TEST_F(CScheduleThreadTest, PeriodZeroFiresOnEveryPass)
{
    ASSERT_TRUE(m_schedule.Start(THREAD_PRIORITY_NORMAL));
    const int32_t id = Add(m_client, 0);
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    // Due at once; the wake-up that resumed the thread may have made one more pass.
    std::vector<int32_t> first = m_client.TakeCalls();
    EXPECT_TRUE(first == std::vector<int32_t>{id} || first == (std::vector<int32_t>{id, id})) << first.size();
    // The thread never sleeps less than 20 ms between passes.
    Advance(19);
    EXPECT_TRUE(m_client.TakeCalls().empty());
    Advance(1);
    EXPECT_EQ(m_client.TakeCalls(), std::vector<int32_t>{id});
    Advance(20);
    EXPECT_EQ(m_client.TakeCalls(), std::vector<int32_t>{id});
}

TEST_F(CScheduleThreadTest, DueTimesCompareAcrossTheWrapOfTheTickCount)
{
    UseVirtualClock(0xFFFFFF00u);
    ASSERT_TRUE(m_schedule.Start(THREAD_PRIORITY_NORMAL));
    const int32_t id = Add(m_client, 0x200); // due at 0x100, after the wrap
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    EXPECT_TRUE(m_client.TakeCalls().empty()) << "not due before the wrap";
    Advance(0x1FF);
    EXPECT_TRUE(m_client.TakeCalls().empty());
    Advance(1);
    EXPECT_EQ(m_client.TakeCalls(), std::vector<int32_t>{id});
    EXPECT_EQ(GetTickCount(), 0x100u);
}

TEST_F(CScheduleThreadTest, StartTwiceIsRefusedAndRestartAfterStopWorks)
{
    EXPECT_TRUE(m_schedule.Start(THREAD_PRIORITY_NORMAL));
    EXPECT_FALSE(m_schedule.Start(THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(RunningThreads(), 1) << "no second thread";
    const int32_t first = Add(m_client, 100);
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    Advance(100);
    EXPECT_EQ(m_client.TakeCalls(), std::vector<int32_t>{first});

    m_schedule.Stop();
    EXPECT_EQ(RunningThreads(), 0);
    EXPECT_FALSE(m_schedule.RemoveTimer(first)) << "Stop drops every timer";
    AdvanceVirtualClock(1000);
    EXPECT_TRUE(m_client.TakeCalls().empty()) << "nothing fires after Stop";

    ASSERT_TRUE(m_schedule.Start(THREAD_PRIORITY_BELOW_NORMAL));
    const int32_t second = Add(m_client, 100);
    EXPECT_GT(second, first) << "ids are never reused";
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    Advance(100);
    EXPECT_EQ(m_client.TakeCalls(), std::vector<int32_t>{second});
}

TEST_F(CScheduleThreadTest, RemovingTimersAndIds)
{
    ASSERT_TRUE(m_schedule.Start(THREAD_PRIORITY_NORMAL));
    const int32_t a = Add(m_client, 100);
    const int32_t b = Add(m_client, 100);
    const int32_t c = Add(m_client, 100);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    EXPECT_FALSE(m_schedule.RemoveTimer(c + 1)) << "unknown id";
    EXPECT_FALSE(m_schedule.RemoveTimer(0));
    EXPECT_TRUE(m_schedule.RemoveTimer(c));
    EXPECT_FALSE(m_schedule.RemoveTimer(c)) << "removed once";
    EXPECT_EQ(Add(m_client, 100), c + 1) << "the removed id is not given out again";

    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    Advance(100);
    EXPECT_EQ(m_client.TakeCalls(), (std::vector<int32_t>{a, b, c + 1}));
}

TEST_F(CScheduleThreadTest, RemovalFromInsideACallbackNeitherSkipsNorRevisits)
{
    // Three timers due in the same pass, walked in id order 1, 2, 3. On its first call one timer removes some.
    struct Case {
        const char* what;
        int remover;                          // 1-based position of the timer whose callback removes
        std::vector<int> removed;             // positions it removes
        std::vector<int> firstPass, nextPass; // positions called
    };
    const Case cases[] = {
        {"first removes itself", 1, {1}, {1, 2, 3}, {2, 3}},
        {"first removes the second", 1, {2}, {1, 3}, {1, 3}},
        {"second removes the first", 2, {1}, {1, 2, 3}, {2, 3}},
        {"second removes itself", 2, {2}, {1, 2, 3}, {1, 3}},
        {"third removes all", 3, {1, 2, 3}, {1, 2, 3}, {}},
        {"first removes the two after it", 1, {2, 3}, {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScheduleThread schedule;
        RecordingClient client;
        ASSERT_TRUE(schedule.Start(THREAD_PRIORITY_NORMAL));
        std::vector<int32_t> ids;
        for (int i = 0; i < 3; ++i) {
            int32_t id = 0;
            ASSERT_TRUE(schedule.AddTimer(&client, 100, &id));
            ids.push_back(id);
        }
        bool done = false;
        HANDLE removedAll = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        client.SetAction([&](int32_t id) {
            if (done || id != ids[c.remover - 1])
                return;
            done = true;
            for (int position : c.removed)
                EXPECT_TRUE(schedule.RemoveTimer(ids[position - 1]));
            SetEvent(removedAll);
        });
        auto positions = [&](const std::vector<int>& list) {
            std::vector<int32_t> out;
            for (int position : list)
                out.push_back(ids[position - 1]);
            return out;
        };
        ASSERT_TRUE(WaitForVirtualClockWaiters(1));
        AdvanceVirtualClock(100);
        if (c.nextPass.empty()) {
            // The last timer went: the thread pauses and waits without a timeout, so there is no waiter to see;
            // the remover is the last timer of the pass, so the pass is over once it has removed them.
            ASSERT_EQ(WaitForSingleObject(removedAll, INFINITE), WAIT_OBJECT_0);
            schedule.Stop();
            CloseHandle(removedAll);
            EXPECT_EQ(client.TakeCalls(), positions(c.firstPass));
            continue;
        }
        ASSERT_TRUE(WaitForVirtualClockWaiters(1));
        EXPECT_EQ(client.TakeCalls(), positions(c.firstPass));
        Advance(100);
        EXPECT_EQ(client.TakeCalls(), positions(c.nextPass));
        schedule.Stop();
        CloseHandle(removedAll);
    }
}

TEST_F(CScheduleThreadTest, StopWaitsForARunningCallback)
{
    HANDLE entered = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> callbackEnded{false};
    m_client.SetAction([&](int32_t) {
        SetEvent(entered);
        WaitForSingleObject(release, INFINITE);
        callbackEnded = true;
    });
    ASSERT_TRUE(m_schedule.Start(THREAD_PRIORITY_NORMAL));
    const int32_t blocking = Add(m_client, 100);
    RecordingClient other;
    const int32_t later = Add(other, 100); // due in the same pass, after the blocking one
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    AdvanceVirtualClock(100);
    ASSERT_EQ(WaitForSingleObject(entered, INFINITE), WAIT_OBJECT_0);

    std::atomic<bool> stopReturned{false};
    bool endedWhenStopReturned = false;
    Helper stopper([&] {
        m_schedule.Stop();
        endedWhenStopReturned = callbackEnded;
        stopReturned = true;
    });
    // Stop now waits for the thread (on the virtual clock, so its 3000 ms cannot run out by themselves).
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    EXPECT_FALSE(stopReturned.load());
    SetEvent(release);
    stopper.Join();
    EXPECT_TRUE(endedWhenStopReturned) << "Stop returned while the callback ran";
    EXPECT_EQ(m_client.Calls(), std::vector<int32_t>{blocking});
    EXPECT_EQ(other.Count(later), 0u) << "the timer after the stopped one was not called";
    EXPECT_FALSE(m_schedule.RemoveTimer(blocking));
    EXPECT_FALSE(m_schedule.RemoveTimer(later));
    CloseHandle(entered);
    CloseHandle(release);
}

TEST_F(CScheduleThreadTest, StopGivesUpAfter3000MsAndTheStuckThreadFiresNothingMore)
{
    HANDLE entered = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_client.SetAction([&](int32_t) {
        SetEvent(entered);
        WaitForSingleObject(release, INFINITE);
    });
    ASSERT_TRUE(m_schedule.Start(THREAD_PRIORITY_NORMAL));
    const int32_t blocking = Add(m_client, 100);
    RecordingClient other;
    const int32_t later = Add(other, 100);
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    AdvanceVirtualClock(100);
    ASSERT_EQ(WaitForSingleObject(entered, INFINITE), WAIT_OBJECT_0);

    {
        Helper stopper([&] { m_schedule.Stop(); });
        ASSERT_TRUE(WaitForVirtualClockWaiters(1));
        AdvanceVirtualClock(2999);
        EXPECT_FALSE(stopper.Ended());
        AdvanceVirtualClock(1); // Stop gives up waiting and returns with the callback still running
        stopper.Join();
    }
    EXPECT_FALSE(m_schedule.RemoveTimer(blocking)) << "the timers are gone all the same";
    EXPECT_FALSE(m_schedule.RemoveTimer(later));

    // A new thread may start at once, beside the stuck one, with new ids.
    ASSERT_TRUE(m_schedule.Start(THREAD_PRIORITY_NORMAL));
    RecordingClient fresh;
    const int32_t next = Add(fresh, 100);
    EXPECT_GT(next, later);

    // The stuck callback ends: its thread calls nothing more, frees its timers and ends.
    SetEvent(release);
    ASSERT_TRUE(WaitForRunningThreads(1)); // only the new timer thread is left
    EXPECT_EQ(m_client.Calls(), std::vector<int32_t>{blocking});
    EXPECT_EQ(other.Count(later), 0u);

    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    Advance(100);
    EXPECT_EQ(fresh.Calls(), std::vector<int32_t>{next});
    CloseHandle(entered);
    CloseHandle(release);
}

TEST_F(CScheduleThreadTest, TimersAddedBeforeStartRunOnceItStarts)
{
    const int32_t id = Add(m_client, 100);
    ASSERT_TRUE(m_schedule.Start(THREAD_PRIORITY_NORMAL));
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    Advance(100);
    EXPECT_EQ(m_client.TakeCalls(), std::vector<int32_t>{id});
}

TEST_F(CScheduleThreadTest, RefusedTimersGiveIdZeroAndLeakNothing)
{
    int32_t id = -1;
    EXPECT_FALSE(m_schedule.AddTimer(nullptr, 100, &id)) << "no client";
    EXPECT_EQ(id, 0);
    // Memory running out for the record, then for the table's room.
    for (int skip : {0, 1}) {
        SetAllocFailure(skip, 1);
        id = -1;
        EXPECT_FALSE(m_schedule.AddTimer(&m_client, 100, &id)) << "failing allocation " << skip;
        EXPECT_EQ(id, 0);
        SetAllocFailure(0, 0);
    }
    EXPECT_TRUE(m_schedule.AddTimer(&m_client, 100, &id));
    EXPECT_TRUE(m_schedule.RemoveTimer(id));
}

TEST(ScheduleThreadGlobal, OneGlobalInstance)
{
    EXPECT_NE(GetScheduleThread(), nullptr);
    EXPECT_EQ(GetScheduleThread(), GetScheduleThread());
}
