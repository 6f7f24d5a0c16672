// The multimedia timer on the virtual clock: periods, one-shots, a late timer, and killing a timer while its
// callback runs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/kernel/Kernel.h"
#include "platform/kernel/MultimediaTimer.h"

namespace {

class MultimediaTimer : public ::testing::Test {
protected:
    void SetUp() override { UseVirtualClock(1000); }
    void TearDown() override { UseRealClock(); }

    // Waiting for the timers to go idle after the advance lets due callbacks finish, so a count
    // read after Step is settled.
    static void Step(DWORD ms)
    {
        AdvanceVirtualClock(ms);
        ASSERT_TRUE(WaitForMultimediaTimersIdle());
    }
};

// Atomic because callbacks run outside the test's own thread. The tests share it, so each one that
// counts sets it to zero first.
std::atomic<int> g_timerCalls { 0 };

void Count(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    g_timerCalls += static_cast<int>(user);
}

TEST_F(MultimediaTimer, APeriodicTimerFiresAsVirtualTimeReachesEachPeriodAndALateOneFiresOnce)
{
    g_timerCalls = 0;
    const UINT id = timeSetEvent(100, 0, &Count, 1, TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(ActiveMultimediaTimers(), 1);
    ASSERT_TRUE(WaitForMultimediaTimersIdle());
    struct Expected {
        DWORD advance;
        int calls;
    };
    // Time since the timer was set runs 99, 100, 200, 1200, 1299, 1300. The jump to 1200 passes
    // ten periods but adds one call, and the next call comes at 1300, so missed periods are
    // dropped and the 100 ms rhythm is kept.
    for (const auto [advance, calls] : { Expected { 99, 0 }, Expected { 1, 1 }, Expected { 100, 2 },
                                         Expected { 1000, 3 }, Expected { 99, 3 }, Expected { 1, 4 } }) {
        Step(advance);
        EXPECT_EQ(g_timerCalls, calls) << "after " << advance << " ms more";
    }
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    EXPECT_EQ(ActiveMultimediaTimers(), 0);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);
    Step(1000);
    EXPECT_EQ(g_timerCalls, 4);
}

TEST_F(MultimediaTimer, AOneShotFiresOnceAndIsGone)
{
    g_timerCalls = 0;
    const UINT id = timeSetEvent(50, 0, &Count, 1, TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    Step(50);
    Step(500);
    EXPECT_EQ(g_timerCalls, 1);
    EXPECT_EQ(ActiveMultimediaTimers(), 0);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);
    EXPECT_EQ(timeSetEvent(0, 0, &Count, 1, TIME_ONESHOT), 0u) << "no delay";
    EXPECT_EQ(timeSetEvent(10, 0, nullptr, 1, TIME_ONESHOT), 0u) << "no callback";
}

// Lives on the test's stack and reaches the callback as a pointer in the user value, so the timer
// must be dead before the test returns.
struct Blocking {
    HANDLE started { nullptr };
    HANDLE release { nullptr };
    std::atomic<bool> ended { false };
};

void Block(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* b = reinterpret_cast<Blocking*>(user);
    SetEvent(b->started);
    WaitForSingleObject(b->release, INFINITE);
    // Set last, so a kill that returned too early would still read false.
    b->ended = true;
}

TEST_F(MultimediaTimer, KillingATimerWaitsForItsRunningCallback)
{
    Blocking blocking;
    // Both events are manual-reset: once release is set it stays set, and a further period could
    // not block again.
    blocking.started = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    blocking.release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const UINT id = timeSetEvent(100, 0, &Block, reinterpret_cast<DWORD_PTR>(&blocking), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    // Step would not do here: it waits for callbacks, and this one cannot end until release is set
    // below.
    AdvanceVirtualClock(100);
    ASSERT_EQ(WaitForSingleObject(blocking.started, INFINITE), WAIT_OBJECT_0);

    std::atomic<bool> killed { false };
    bool endedWhenKillReturned = false;
    std::thread killer([&] {
        EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
        endedWhenKillReturned = blocking.ended;
        killed = true;
    });
    // Gives the killer thread up to 1000 yields in which to return too soon, and stops at once if
    // it does.
    for (int i = 0; i < 1000 && !killed; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(killed) << "the kill returned while the callback still ran";
    SetEvent(blocking.release);
    killer.join();
    EXPECT_TRUE(endedWhenKillReturned);
    CloseHandle(blocking.started);
    CloseHandle(blocking.release);
}

void KillSelf(UINT id, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    // A refused kill adds 100 instead of 1, so the final count tells a failed kill from a repeated
    // call.
    g_timerCalls += timeKillEvent(id) == TIMERR_NOERROR ? 1 : 100;
}

TEST_F(MultimediaTimer, ACallbackMayKillItsOwnTimer)
{
    g_timerCalls = 0;
    ASSERT_NE(timeSetEvent(100, 0, &KillSelf, 0, TIME_PERIODIC), 0u);
    Step(100);
    // Three more periods pass without a call, so the kill made inside the callback took effect.
    Step(300);
    EXPECT_EQ(g_timerCalls, 1);
    EXPECT_EQ(ActiveMultimediaTimers(), 0);
}

TEST_F(MultimediaTimer, ThePeriodsTheDeviceKeeps)
{
    TIMECAPS caps {};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_EQ(timeGetDevCaps(&caps, 2), TIMERR_NOCANDO);
    EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
}

} // namespace
