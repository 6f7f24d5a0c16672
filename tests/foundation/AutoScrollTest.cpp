// A pane posting itself a mouse move once the delay after the current message has passed, while the left
// button stays down; nothing when the button is released first. Driven by scripted input on the virtual clock.
#include "tests/platform/WinTestSupport.h"

#include "foundation/AutoScroll.h"

using namespace wintest;

namespace {
class AutoScroll : public WinTest {};
} // namespace

TEST_F(AutoScroll, PostsAMoveAfterTheDelayWhileTheButtonIsHeld)
{
    HWND pane = MakeTop(50, 40, 200, 100);
    HWND other = MakeTop(300, 40, 100, 100);
    struct Case {
        const char* name;
        DWORD releaseAfter; // 0: held throughout
        bool posted;
    };
    const Case cases[] = { { "held", 0, true }, { "released at 60 ms", 60, false } };
    for (const Case& c : cases) {
        ScriptedInput().MoveTo(pane, 10, 10).Press();
        ScriptedInput().Run();
        const DWORD start = GetTickCount();
        InvalidateRect(other, nullptr, TRUE);
        // The mouse is held outside the pane, below it.
        ScriptedInput().MoveTo(pane, 30, 130).Wait(40);
        if (c.releaseAfter)
            ScriptedInput().Wait(c.releaseAfter - 40).Release();
        ScriptedInput().Wait(40).Wait(40);
        Log().clear();
        PostAutoScrollMove(pane, other, 100);
        EXPECT_FALSE(GetUpdateRect(other, nullptr, FALSE)) << c.name << ": the other window was painted first";
        auto isPostedMove = [&](const MSG& m) { return m.hwnd == pane && m.message == WM_MOUSEMOVE; };
        MSG msg;
        bool found = false;
        while (PeekMessage(&msg, pane, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
            if (isPostedMove(msg) && msg.wParam == MK_LBUTTON && GET_Y_LPARAM(msg.lParam) == 130 &&
                GET_X_LPARAM(msg.lParam) == 30)
                found = true;
        EXPECT_EQ(found, c.posted) << c.name;
        if (c.posted) {
            EXPECT_GE(GetTickCount() - start, 100u) << c.name << ": not before the delay";
        }
        ScriptedInput().Clear();
        if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
            ScriptedInput().Release();
            ScriptedInput().Run();
        }
        PumpPending();
    }
}
