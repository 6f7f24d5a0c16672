// The application's loop: idle passes until OnIdle answers FALSE, started again by input and by the periodic
// wake-up, and the loop's end at WM_QUIT.
#include "tests/platform/WinTestSupport.h"

#include "platform/app/CWinApp.h"
#include "platform/app/CWnd.h"

using namespace wintest;

namespace {
class CIdleApp : public CWinApp {
public:
    CIdleApp() : CWinApp("Idle") {}
    std::vector<LONG> passes;
    BOOL OnIdle(LONG count) override
    {
        passes.push_back(count);
        return CWinApp::OnIdle(count);
    }
    int ExitInstance() override
    {
        exited = true;
        return CWinApp::ExitInstance();
    }
    bool exited { false };
};

class AppIdle : public WinTest {};
} // namespace

TEST_F(AppIdle, IdlePassesRunUntilFalseAndRestartOnInputAndWakeUp)
{
    CIdleApp app;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    app.m_pMainWnd = &wnd;
    wnd.SetFocus();
    HWND hwnd = wnd.m_hWnd;
    // The user waits, moves the mouse, presses a key; a timer then ends the program.
    ScriptedInput().Wait(100).MoveTo(hwnd, 5, 5).Key('Q').Wait(10000);
    UINT_PTR quitTimer = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(7); });
    int code = app.Run();
    KillTimer(nullptr, quitTimer);
    EXPECT_TRUE(app.exited);
    EXPECT_EQ(code, 7);
    // Every round goes 0, 1 and stops there (the framework's answer for pass 1 is FALSE).
    ASSERT_FALSE(app.passes.empty());
    int rounds = 0;
    for (size_t i = 0; i < app.passes.size(); ++i) {
        if (app.passes[i] == 0) {
            ++rounds;
            ASSERT_LT(i + 1, app.passes.size());
            EXPECT_EQ(app.passes[i + 1], 1) << "pass after " << i;
        } else {
            EXPECT_EQ(app.passes[i], 1);
        }
    }
    // The first round, the wake-up timer after 100 ms, the mouse move, the key, the wake-ups while waiting for
    // the quit: at least four rounds.
    EXPECT_GE(rounds, 4);
    app.m_pMainWnd = nullptr;
}
