// Held keys and mouse buttons as the scripted user leaves them, the modifier flags stored at a press, the pointer
// in the coordinates of the window being drawn on, and the display queries.
#include "tests/platform/WinTestSupport.h"

#include "app/ModifierKeys.h"
#include "draw/DrawContext.h"
#include "foundation/InputState.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWnd.h"
#include "platform/shell/SystemMetrics.h"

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

TEST_F(InputStateTest, ThePointerInTheWindowBeingDrawnOn)
{
    HWND w = MakeTop(120, 80, 200, 150);
    SetCursorPos(150, 130);
    POINT p {};
    GetCursorPosInView(&p);
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 130) << "no drawing context: screen coordinates";
    CClientDC dc(CWnd::FromHandle(w));
    PushDrawDC(&dc);
    GetCursorPosInView(&p);
    PopDrawDC();
    POINT expected { 150, 130 };
    ScreenToClient(w, &expected);
    EXPECT_EQ(p.x, expected.x);
    EXPECT_EQ(p.y, expected.y);
    EXPECT_EQ(p.x, 30);
}

TEST_F(InputStateTest, DisplayQueries)
{
    EXPECT_EQ(GetMenuBarHeight(), GetSystemMetrics(SM_CYMENU));
    EXPECT_GT(GetMenuBarHeight(), 0);
    EXPECT_TRUE(Has256Colors());
}

} // namespace
