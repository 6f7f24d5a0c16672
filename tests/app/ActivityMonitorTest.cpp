// The MIDI activity monitor with the tray recorded and the driver's activity word scripted: the icon added with
// its tip, changed only for a new state below 4, removed at stop; a second stop refused; toggling; and stop not
// waiting out the worker's poll period.
#include "tests/app/AppTestSupport.h"

#include <memory>
#include <vector>

#include "app/ActivityMonitor.h"
#include "platform/kernel/Kernel.h"
#include "platform/midi/MidiBackend.h"
#include "platform/shell/TrayIcon.h"
#include "platform/win/Input.h"
#include "score/CPreferences.h"
#include "tests/support/ScriptedActivityBackend.h"

namespace {

using fixture::ScriptedActivityBackend;

class ActivityMonitor : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        m_threads = RunningThreads();
        backend = std::make_shared<ScriptedActivityBackend>();
        SetMidiBackend(backend);
    }
    void TearDown() override
    {
        CloseActivityMonitor();
        SetMidiBackend(nullptr);
        WaitForRunningThreads(m_threads);
        apptest::AppTest::TearDown();
    }

    // The icon shown, as its resource id; 0 when there is no icon.
    static int ShownIcon(int* changes = nullptr)
    {
        TrayIconState state;
        if (!GetTrayIconState(nullptr, kActivityTrayId, &state))
            return 0;
        if (changes != nullptr)
            *changes = state.changes;
        return CursorResourceId(state.icon);
    }
    // Lets the worker read the next state: one poll period on, then back asleep.
    void NextPoll()
    {
        AdvanceVirtualClock(kActivityPollMs);
        ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    }

    std::shared_ptr<ScriptedActivityBackend> backend;

private:
    int m_threads { 0 };
};

} // namespace

TEST_F(ActivityMonitor, TheIconFollowsNewStatesBelowFourOnly)
{
    backend->Script({ 0, 1, 1, 3, 7, 2 });
    ASSERT_TRUE(StartActivityMonitor());
    EXPECT_TRUE(IsActivityMonitorRunning());
    ASSERT_TRUE(WaitForVirtualClockWaiters(1)) << "the first state read";
    TrayIconState state;
    ASSERT_TRUE(GetTrayIconState(nullptr, kActivityTrayId, &state));
    EXPECT_EQ(CursorResourceId(state.icon), 296);
    EXPECT_EQ(state.tip, "Brevano MIDI Activity Monitor");
    std::vector<int> shown;
    int changes = 0;
    while (backend->Left() > 0) {
        NextPoll();
        const int icon = ShownIcon(&changes);
        if (shown.empty() || shown.back() != icon)
            shown.push_back(icon);
    }
    EXPECT_EQ(shown, (std::vector<int> { 298, 299, 297 }));
    EXPECT_EQ(changes, 4) << "added, then one change for each new state";

    EXPECT_TRUE(StopActivityMonitor());
    EXPECT_EQ(ShownIcon(), 0) << "removed";
    EXPECT_FALSE(IsActivityMonitorRunning());
    EXPECT_FALSE(StopActivityMonitor()) << "not running";
}

TEST_F(ActivityMonitor, EachStateShowsAPictureOfItsOwn)
{
    // The tray draws an icon's picture; only an icon without one would show as a plain square.
    backend->Script({ 0, 1, 2, 3 });
    ASSERT_TRUE(StartActivityMonitor());
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    std::vector<std::vector<uint32_t>> pictures;
    for (int state = 0; state < 4; ++state) {
        if (state > 0)
            NextPoll();
        TrayIconState shown;
        ASSERT_TRUE(GetTrayIconState(nullptr, kActivityTrayId, &shown));
        ASSERT_EQ(CursorResourceId(shown.icon), static_cast<int>(kActivityIcons[state]));
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(GetIconPicture(shown.icon, pixels, width, height)) << "icon " << kActivityIcons[state];
        EXPECT_EQ(width, 16);
        EXPECT_EQ(height, 16);
        for (const std::vector<uint32_t>& before : pictures)
            EXPECT_NE(pixels, before) << "icon " << kActivityIcons[state] << " looks like an earlier one";
        pictures.push_back(pixels);
    }
}

TEST_F(ActivityMonitor, StopWakesTheWorkerAtOnceAndToggleFollowsThePreference)
{
    const int before = RunningThreads();
    ASSERT_TRUE(StartActivityMonitor());
    EXPECT_FALSE(StartActivityMonitor()) << "already running";
    ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    const DWORD now = GetTickCount();
    // The worker sleeps in its 20 ms wait; the virtual clock is not moved, so only the stop request wakes it.
    EXPECT_TRUE(StopActivityMonitor());
    EXPECT_EQ(GetTickCount(), now);
    EXPECT_TRUE(WaitForRunningThreads(before));

    BYTE* prefs = GetPreferences().GetBlock();
    EXPECT_EQ(prefs[kActivityMonitorPref], 1) << "on by default";
    StartActivityMonitorIf(prefs[kActivityMonitorPref]);
    EXPECT_TRUE(IsActivityMonitorRunning());
    ToggleActivityMonitor();
    EXPECT_FALSE(IsActivityMonitorRunning());
    EXPECT_EQ(ShownIcon(), 0);
    ToggleActivityMonitor();
    EXPECT_TRUE(IsActivityMonitorRunning());
    EXPECT_EQ(ShownIcon(), 296);
    CloseActivityMonitor();
    EXPECT_FALSE(IsActivityMonitorRunning());
    StartActivityMonitorIf(FALSE);
    EXPECT_FALSE(IsActivityMonitorRunning());
}
