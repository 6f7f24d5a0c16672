// The message queue: order across threads, cross-thread sends, timers on the virtual clock, painting of
// invalid regions, key translation and the queue operations the editor relies on.
#include "tests/platform/WinTestSupport.h"

#include <thread>

using namespace wintest;

namespace {
// Checks the message queue from both ends: what posting, sending, timers, invalidation and keys
// put in, and what GetMessage, PeekMessage and the pump take out. Most results are read from the
// log that the recording window procedure fills, so tests clear the log before a step they want to
// count. Time moves only by AdvanceVirtualClock, and a due timer shows up in the log once the
// queue is pumped. Two tests add worker threads, while the test's own thread owns the window and
// does the receiving.
class WinQueue : public WinTest {};
} // namespace

TEST_F(WinQueue, PostedMessagesKeepOrderAcrossThreads)
{
    HWND hwnd = MakeTop(0, 0, 50, 50, WS_POPUP);
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([hwnd, t] {
            for (int i = 0; i < kEach; ++i)
                PostMessage(hwnd, WM_USER + 5, static_cast<WPARAM>(t), i);
        });
    }
    // The GUI thread posts too, in between.
    for (int i = 0; i < kEach; ++i)
        PostMessage(hwnd, WM_USER + 5, kThreads, i);
    // One counter for each sender: workers use slots 0 to 3 and the GUI thread slot 4.
    std::vector<int> next(kThreads + 1, 0);
    int received = 0;
    MSG msg;
    // The count ends the loop, at 5 * 500 = 2500 messages; one more GetMessage on an empty queue
    // would wait.
    while (received < (kThreads + 1) * kEach && GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message != WM_USER + 5)
            continue;
        int sender = static_cast<int>(msg.wParam);
        // wParam names the sender and lParam is its running number. Order is required within one
        // sender only; how the senders interleave is left open.
        ASSERT_EQ(msg.lParam, next[sender]) << "sender " << sender;
        ++next[sender];
        ++received;
        EXPECT_EQ(msg.hwnd, hwnd);
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(received, (kThreads + 1) * kEach);
}

TEST_F(WinQueue, SendFromAnotherThreadRunsOnTheWindowsThread)
{
    HWND hwnd = MakeTop(0, 0, 50, 50, WS_POPUP);
    std::thread::id ranOn;
    // Returning true makes the recorder hand back r and skip DefWindowProc. With 21 sent, the
    // worker gets 42.
    Hooks()[hwnd] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT& r) {
        if (m != WM_USER + 9)
            return false;
        ranOn = std::this_thread::get_id();
        r = static_cast<LRESULT>(w * 2);
        return true;
    };
    LRESULT answer = 0;
    std::thread worker([&] { answer = SendMessage(hwnd, WM_USER + 9, 21, 0); });
    // The worker waits until this thread's pump runs the message.
    MSG msg;
    while (answer == 0) {
        // Gives GetMessage something to return, so the loop comes round again even when the send
        // has not arrived yet.
        PostMessage(hwnd, WM_NULL, 0, 0);
        GetMessage(&msg, nullptr, 0, 0);
        DispatchMessage(&msg);
        if (answer == 0 && MessagesOf(hwnd, WM_USER + 9).size() == 1)
            break;
    }
    // After the join the worker's store to answer is complete and can be read here.
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(WinQueue, TimersFireOnTheVirtualClock)
{
    HWND hwnd = MakeTop(0, 0, 50, 50, WS_POPUP);
    ASSERT_EQ(SetTimer(hwnd, 7, 100, nullptr), 7u);
    // Counts the timer messages since the last call: it pumps first so that a due timer reaches
    // the log, then empties the log for the next count.
    auto timers = [&] {
        PumpPending();
        auto n = MessagesOf(hwnd, WM_TIMER).size();
        Log().clear();
        return n;
    };
    EXPECT_EQ(timers(), 0u);
    AdvanceVirtualClock(99);
    EXPECT_EQ(timers(), 0u);
    AdvanceVirtualClock(1);
    EXPECT_EQ(timers(), 1u);
    EXPECT_EQ(timers(), 0u) << "one period, one message";
    // 350 covers three whole periods of 100, yet one message is expected.
    AdvanceVirtualClock(350);
    EXPECT_EQ(timers(), 1u) << "a late timer fires once, not once per missed period";
    AdvanceVirtualClock(99);
    EXPECT_EQ(timers(), 0u) << "the next period counts from the late firing";
    AdvanceVirtualClock(1);
    EXPECT_EQ(timers(), 1u);
    SetTimer(hwnd, 7, 500, nullptr);
    // The old period of 100 would have fired now; the new one of 500 has 400 left.
    AdvanceVirtualClock(100);
    EXPECT_EQ(timers(), 0u) << "setting the same id again restarts it";
    ASSERT_TRUE(KillTimer(hwnd, 7));
    AdvanceVirtualClock(1000);
    EXPECT_EQ(timers(), 0u);
    EXPECT_FALSE(KillTimer(hwnd, 7));

    // A timer with a procedure and no window.
    static int calls = 0;
    // The callback is a plain function and cannot capture, so the counter is static and is reset
    // for a repeated run.
    calls = 0;
    // Without a window the id passed in is not the one to use: the returned id is what KillTimer
    // needs.
    UINT_PTR id = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    ASSERT_NE(id, 0u);
    AdvanceVirtualClock(50);
    PumpPending();
    EXPECT_EQ(calls, 1);
    KillTimer(nullptr, id);

    // A destroyed window's timers go with it.
    SetTimer(hwnd, 3, 10, nullptr);
    DestroyWindow(hwnd);
    AdvanceVirtualClock(100);
    // Ten periods have passed, but neither a timer nor any other message is left for the dead
    // window.
    EXPECT_EQ(PumpPending(), 0);
}

TEST_F(WinQueue, InvalidRegionIsPaintedOnce)
{
    HWND top = MakeTop(0, 0, 200, 200);
    HWND child = MakeChild(top, 1, 10, 10, 50, 50);
    // The first paint after creation is run here, so it cannot be mistaken for the one under test.
    PumpPending();
    Log().clear();
    RECT a { 0, 0, 30, 30 }, b { 10, 10, 40, 40 };
    InvalidateRect(child, &a, TRUE);
    InvalidateRect(child, &b, FALSE);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(child, &u, FALSE));
    // The update rectangle bounds both areas: 0 to 30 joined with 10 to 40 ends at 40.
    EXPECT_EQ(u.right, 40);
    EXPECT_EQ(u.bottom, 40);
    PumpPending();
    EXPECT_EQ(MessagesOf(child, WM_PAINT).size(), 1u);
    EXPECT_EQ(MessagesOf(top, WM_PAINT).size(), 0u);
    EXPECT_FALSE(GetUpdateRect(child, &u, FALSE));

    // A hidden window is not painted; validation removes what was invalid.
    Log().clear();
    InvalidateRect(child, nullptr, TRUE);
    ValidateRect(child, nullptr);
    PumpPending();
    EXPECT_EQ(MessagesOf(child, WM_PAINT).size(), 0u);

    // UpdateWindow paints at once, outside the queue.
    InvalidateRect(child, nullptr, TRUE);
    UpdateWindow(child);
    EXPECT_EQ(MessagesOf(child, WM_PAINT).size(), 1u);
    EXPECT_EQ(PumpPending(), 0);

    // Hiding a child invalidates what it covered in its parent.
    Log().clear();
    ShowWindow(child, SW_HIDE);
    ASSERT_TRUE(GetUpdateRect(top, &u, FALSE));
    // The child sat at x 10 with width 50, so the parent's invalid strip runs from 10 to 60.
    EXPECT_EQ(u.left, 10);
    EXPECT_EQ(u.right, 60);
    PumpPending();
    EXPECT_EQ(MessagesOf(top, WM_PAINT).size(), 1u);
}

TEST_F(WinQueue, TranslateAndRemoveProducedCharacter)
{
    HWND hwnd = MakeTop(0, 0, 50, 50);
    SetFocus(hwnd);
    ScriptedInput().KeyDown('A');
    // Plays just the key press, which stays in the queue because nothing is dispatched.
    ASSERT_TRUE(ScriptedInput().RunStep());
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    // A copy of the key message is translated, and the character it produced is taken out of the queue.
    MSG copy = msg;
    EXPECT_TRUE(TranslateMessage(&copy));
    MSG ch;
    ASSERT_TRUE(PeekMessage(&ch, hwnd, WM_CHAR, WM_CHAR, PM_REMOVE));
    // Lower case, as Shift is not held.
    EXPECT_EQ(ch.wParam, static_cast<WPARAM>('a'));
    EXPECT_FALSE(PeekMessage(&ch, hwnd, WM_CHAR, WM_CHAR, PM_REMOVE));
    // Releases the key, so that it is not still down in the next test.
    ScriptedInput().KeyUp('A').Run();
}

TEST_F(WinQueue, FilteredRemovalLeavesOtherMessages)
{
    HWND a = MakeTop(0, 0, 50, 50, WS_POPUP);
    HWND b = MakeTop(100, 0, 50, 50, WS_POPUP);
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 2, 0, 0);
    PostMessage(a, WM_USER + 3, 0, 0);
    MSG msg;
    // The window filter reaches past the older message for the first window and leaves it in
    // place.
    ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2);
    // PM_NOREMOVE only looks, so this same message turns up again as the last one below.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 3);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 3);

    // WM_QUIT comes after what was posted before it.
    PostMessage(a, WM_USER + 4, 0, 0);
    PostQuitMessage(3);
    EXPECT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 4);
    // GetMessage answers false for WM_QUIT but still fills msg; wParam carries the exit code 3.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);

    EXPECT_EQ(RegisterWindowMessage("MSH_SCROLL_LINES_MSG"), RegisterWindowMessage("msh_scroll_lines_msg"));
    // Registered messages start at 0xC000, above the WM_USER range.
    EXPECT_GE(RegisterWindowMessage("Another"), 0xC000u);
}
