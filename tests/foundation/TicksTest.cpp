#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "foundation/Ticks.h"
#include "platform/kernel/Kernel.h"

namespace {

// Every test runs on the kernel's virtual clock, so nothing here waits on wall-clock time.
class Ticks : public ::testing::Test {
protected:
    void TearDown() override { UseRealClock(); }

    // The 60 Hz reading expected for millisecond count ms after `wraps` wraps of the 32-bit count.
    static DWORD Expected(uint64_t wraps, DWORD ms) { return static_cast<DWORD>(((wraps << 32) + ms) * 60 / 1000); }
};

// Runs WaitTicks(n) on its own thread and says when it has returned.
class Waiter {
public:
    explicit Waiter(int n)
        : m_thread([this, n] {
              WaitTicks(n);
              m_done = true;
          })
    {
    }
    ~Waiter() { m_thread.join(); }
    bool Done() const { return m_done; }

private:
    std::atomic<bool> m_done { false };
    std::thread m_thread;
};

TEST_F(Ticks, ScalesMillisecondsTo60thsTruncating)
{
    UseVirtualClock(0);
    // Earlier wraps of the clock in this process shift the reading; find how many there were.
    const DWORD first = GetTicks60();
    uint64_t wraps = 0;
    while (wraps < 16 && Expected(wraps, 0) != first)
        ++wraps;
    ASSERT_LT(wraps, 16u);
    const struct {
        DWORD advance, ms;
    } steps[] = { { 16, 16 }, { 1, 17 }, { 983, 1000 }, { 16, 1016 }, { 1, 1017 }, { 3600000 - 1017, 3600000 } };
    for (const auto& s : steps) {
        AdvanceVirtualClock(s.advance);
        EXPECT_EQ(GetTicks60(), Expected(wraps, s.ms)) << s.ms << " ms";
    }
    if (wraps == 0) {
        EXPECT_EQ(GetTicks60(), 216000u);
    }
}

TEST_F(Ticks, RunsOnSmoothlyWhenTheMillisecondCountWraps)
{
    // 2^32 ms is no whole number of 60ths: taken from the wrapped count alone the reading would fall back
    // to 0; differences across the wrap stay right.
    UseVirtualClock(0xFFFFFFFFu - 999);
    const DWORD before = GetTicks60();
    AdvanceVirtualClock(2000);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(GetTicks60() - before, 120u);
    AdvanceVirtualClock(50);
    EXPECT_EQ(GetTicks60() - before, 123u);
    // A clock set back (as tests do) is no wrap: later steps are still counted right.
    UseVirtualClock(5000);
    const DWORD reset = GetTicks60();
    AdvanceVirtualClock(500);
    EXPECT_EQ(GetTicks60() - reset, 30u);
}

TEST_F(Ticks, WaitTicksSleepsOnTheVirtualClockUntilTheTicksHavePassed)
{
    UseVirtualClock(1000);
    Waiter waiter(10);
    // The waiter sleeps on the clock instead of spinning: it shows as a virtual-clock waiter.
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    EXPECT_FALSE(waiter.Done());
    // Ten 60ths take more than 150 ms and at most 167 ms, wherever inside a tick the wait began.
    AdvanceVirtualClock(150);
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    EXPECT_FALSE(waiter.Done());
    AdvanceVirtualClock(17);
    while (!waiter.Done())
        std::this_thread::yield();
    EXPECT_EQ(VirtualClockWaiters(), 0);
}

TEST_F(Ticks, WaitTicksAcrossTheWrap)
{
    UseVirtualClock(0xFFFFFFFFu - 499);
    Waiter waiter(60);
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    AdvanceVirtualClock(983);
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    EXPECT_FALSE(waiter.Done());
    AdvanceVirtualClock(17);
    while (!waiter.Done())
        std::this_thread::yield();
}

TEST_F(Ticks, WaitTicksOfNothingReturnsAtOnce)
{
    UseVirtualClock(0);
    // The clock never moves here: a call that slept would never return.
    WaitTicks(0);
    WaitTicks(-5);
    EXPECT_EQ(VirtualClockWaiters(), 0);
}

} // namespace
