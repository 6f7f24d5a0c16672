// Held keys and mouse buttons as the scripted user leaves them, the modifier flags stored at a press, and the
// display queries.
#include "tests/platform/WinTestSupport.h"

#include "foundation/InputState.h"
#include "foundation/ModifierKeys.h"
#include "platform/shell/SystemMetrics.h"

#include <vector>

using namespace wintest;

namespace {

class InputStateTest : public WinTest {
protected:
    void TearDown() override
    {
        GetModifierKeys() = ModifierKeys {};
        WinTest::TearDown();
    }
    static void Run()
    {
        while (ScriptedInput().RunStep()) {
        }
        PumpPending();
    }
};

TEST_F(InputStateTest, HeldKeysAreSeenWhileHeld)
{
    MakeTop(50, 50, 100, 100);
    const struct {
        int vk;
        BOOL (*query)();
    } keys[] = { { VK_SHIFT, IsShiftDown }, { VK_CONTROL, IsCtrlDown }, { VK_MENU, IsAltDown } };
    for (const auto& k : keys) {
        ScriptedInput().KeyDown(k.vk);
        Run();
        for (const auto& other : keys)
            EXPECT_EQ(other.query() != FALSE, other.vk == k.vk) << "held " << k.vk << ", asked " << other.vk;
        EXPECT_TRUE(IsKeyDown(k.vk));
        ScriptedInput().KeyUp(k.vk);
        Run();
        EXPECT_FALSE(k.query());
    }
}

TEST_F(InputStateTest, EitherMouseButtonCounts)
{
    HWND w = MakeTop(50, 50, 100, 100);
    for (int button : { VK_LBUTTON, VK_RBUTTON }) {
        ScriptedInput().MoveTo(w, 10, 10).Press(button);
        Run();
        EXPECT_TRUE(IsMouseButtonDown()) << button;
        ScriptedInput().Release(button).Wait(1000);
        Run();
        EXPECT_FALSE(IsMouseButtonDown()) << button;
    }
}

TEST_F(InputStateTest, APressIsHeldOnlyWhileNoReleaseHasCome)
{
    HWND w = MakeTop(50, 50, 100, 100);
    struct Case {
        const char* what;
        void (*script)(HWND);
        bool held;
    };
    const Case cases[] = {
        { "a press alone", [](HWND h) { ScriptedInput().MoveTo(h, 10, 10).Press(); }, true },
        { "a click", [](HWND h) { ScriptedInput().MoveTo(h, 10, 10).Press().Release(); }, false },
        // The button is down again, but for the next press: the one being handled has ended.
        { "a click and the next press",
          [](HWND h) { ScriptedInput().MoveTo(h, 10, 10).Press().Release().MoveTo(h, 60, 60).Press(); }, false },
        { "a right click and a left press",
          [](HWND h) { ScriptedInput().MoveTo(h, 10, 10).Press(VK_RBUTTON).Release(VK_RBUTTON).Press(); }, false },
    };
    for (const Case& c : cases) {
        c.script(w);
        // Everything has come, nothing is taken yet but the first press, which is being handled.
        while (ScriptedInput().RunStep()) {
        }
        MSG press {};
        ASSERT_TRUE(PeekMessage(&press, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) << c.what;
        while (press.message == WM_MOUSEMOVE)
            ASSERT_TRUE(PeekMessage(&press, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) << c.what;
        EXPECT_EQ(IsPressHeld() != FALSE, c.held) << c.what;
        ScriptedInput().Release().Release(VK_RBUTTON).Wait(1000);
        Run();
    }
}

TEST_F(InputStateTest, ThePressBeingHandledCountsThoughItsReleaseHasCome)
{
    HWND w = MakeTop(50, 50, 100, 100);
    const struct {
        const char* what;
        void (*script)(HWND);
        bool handled; // a press is the message taken
    } cases[] = {
        { "a press alone", [](HWND h) { ScriptedInput().MoveTo(h, 10, 10).Press(); }, true },
        // A quick click on a busy machine: the release waits behind the press being handled.
        { "a click", [](HWND h) { ScriptedInput().MoveTo(h, 10, 10).Press().Release(); }, true },
        { "a right click", [](HWND h) { ScriptedInput().MoveTo(h, 10, 10).Press(VK_RBUTTON).Release(VK_RBUTTON); },
          true },
        // A key: no press led to it, though the button is held meanwhile.
        { "a key while a press comes",
          [](HWND h) { ScriptedInput().Key('A').MoveTo(h, 10, 10).Press(); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.script(w);
        while (ScriptedInput().RunStep()) {
        }
        MSG taken {};
        do
            ASSERT_TRUE(PeekMessage(&taken, nullptr, 0, 0, PM_REMOVE));
        while (taken.message == WM_MOUSEMOVE);
        EXPECT_EQ(IsPressBeingHandled() != FALSE, c.handled);
        ScriptedInput().Release().Release(VK_RBUTTON).Wait(1000);
        Run();
        EXPECT_FALSE(IsPressBeingHandled()) << "once its release is taken";
    }
}

TEST_F(InputStateTest, AHeldPressIsFollowedThroughItsMessagesInOrder)
{
    HWND w = MakeTop(50, 50, 100, 100);
    const auto at = [w](int x, int y) {
        POINT p { x, y };
        ClientToScreen(w, &p);
        return p;
    };
    struct Case {
        const char* what;
        void (*script)(HWND);
        bool busy; // everything has come before the first look; else one step comes at each poll
        std::vector<POINT> points; // what the press follows, in client coordinates
        POINT end;
        bool nextPressWaits;
    };
    const Case cases[] = {
        { "a drag as it comes",
          [](HWND h) { ScriptedInput().MoveTo(h, 20, 10).MoveTo(h, 30, 12).Release(); },
          false,
          { { 20, 10 }, { 30, 12 } },
          { 30, 12 },
          false },
        // Moves waiting one after another are one move to the last place (as the window system gives them).
        { "a drag all waiting", [](HWND h) { ScriptedInput().MoveTo(h, 20, 10).MoveTo(h, 30, 12).Release(); }, true,
          { { 30, 12 } }, { 30, 12 }, false },
        { "a release away from the last move",
          [](HWND h) { ScriptedInput().MoveTo(h, 20, 10).ReleaseAt(h, 40, 15); }, true,
          { { 20, 10 }, { 40, 15 } }, { 40, 15 }, false },
        // The button reads down again, but for the next press: this one ended at its release.
        { "a click and the next press",
          [](HWND h) { ScriptedInput().Release().MoveTo(h, 60, 60).Press(); }, true, {}, { 10, 10 }, true },
        { "a held press, then its release",
          [](HWND) { ScriptedInput().Wait(0).Wait(0).Release(); }, false,
          { { 10, 10 }, { 10, 10 } }, { 10, 10 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInput().MoveTo(w, 10, 10).Press();
        while (ScriptedInput().RunStep()) {
        }
        c.script(w);
        if (c.busy)
            while (ScriptedInput().RunStep()) {
            }
        // The press is being handled.
        MSG press {};
        do
            ASSERT_TRUE(PeekMessage(&press, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
        while (press.message == WM_MOUSEMOVE);
        std::vector<POINT> points;
        POINT end {};
        {
            CHeldPress held(w);
            EXPECT_EQ(held.Start().x, at(10, 10).x);
            EXPECT_EQ(GetCapture(), w);
            POINT p {};
            while (held.Next(&p))
                points.push_back(p);
            end = p;
            EXPECT_TRUE(held.IsReleased());
            EXPECT_FALSE(held.Next(&p)) << "an ended press stays ended";
        }
        EXPECT_EQ(GetCapture(), nullptr) << "the capture goes back";
        ASSERT_EQ(points.size(), c.points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].x, at(c.points[i].x, c.points[i].y).x) << i;
            EXPECT_EQ(points[i].y, at(c.points[i].x, c.points[i].y).y) << i;
        }
        EXPECT_EQ(end.x, at(c.end.x, c.end.y).x);
        EXPECT_EQ(end.y, at(c.end.x, c.end.y).y);
        MSG next {};
        EXPECT_EQ(PeekMessage(&next, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE) != FALSE, c.nextPressWaits);
        ScriptedInput().Release().Wait(1000);
        Run();
    }
}

TEST_F(InputStateTest, ModifierFlagsAreStoredAtAPress)
{
    MakeTop(50, 50, 100, 100);
    ScriptedInput().KeyDown(VK_CONTROL).KeyDown(VK_MENU).Key(VK_CAPITAL);
    Run();
    ReadModifierKeys();
    ModifierKeys keys = GetModifierKeys();
    EXPECT_FALSE(keys.shift);
    EXPECT_TRUE(keys.ctrl);
    EXPECT_TRUE(keys.alt);
    EXPECT_TRUE(keys.capsLock);
    ScriptedInput().KeyUp(VK_CONTROL).KeyUp(VK_MENU).Key(VK_CAPITAL);
    Run();
    // A mouse message's flags carry Shift and Ctrl as they were at the press.
    ReadModifierKeys(MK_SHIFT);
    keys = GetModifierKeys();
    EXPECT_TRUE(keys.shift);
    EXPECT_FALSE(keys.ctrl);
    EXPECT_FALSE(keys.alt);
    EXPECT_FALSE(keys.capsLock);
}

TEST_F(InputStateTest, DisplayQueries)
{
    EXPECT_EQ(GetMenuBarHeight(), GetSystemMetrics(SM_CYMENU));
    EXPECT_GT(GetMenuBarHeight(), 0);
    EXPECT_TRUE(Has256Colors());
}

} // namespace
