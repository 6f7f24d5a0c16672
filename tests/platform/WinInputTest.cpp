// Input: scripted input through the event filter, capture, drag polling loops, double clicks, key state
// and key message details.
#include "tests/platform/WinTestSupport.h"

#include "platform/win/WindowTable.h"

using namespace wintest;

namespace {
class WinInput : public WinTest {};

struct Point {
    int x, y;
};
} // namespace

TEST_F(WinInput, CaptureRoutesADragOutsideTheWindow)
{
    struct Case {
        const char* name;
        bool capture;
    };
    for (Case c : { Case { "with capture", true }, Case { "without capture", false } }) {
        HWND a = MakeTop(0, 0, 100, 100);
        HWND b = MakeTop(200, 0, 100, 100);
        // The hook sees a message before the usual handling, and returning false lets that go on.
        // It refers to the loop's own c, so the windows are destroyed before the round ends.
        Hooks()[a] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
            if (m == WM_LBUTTONDOWN && c.capture)
                SetCapture(h);
            // Without capture this condition is false, so the same hook serves both cases.
            if (m == WM_LBUTTONUP && GetCapture() == h)
                ReleaseCapture();
            return false;
        };
        PumpPending();
        // Messages from creating the windows must not be counted with those of the drag.
        Log().clear();
        ScriptedInput().MoveTo(a, 10, 10).Press().MoveTo(b, 20, 30).Release().Run();
        auto downs = MessagesOf(a, WM_LBUTTONDOWN);
        ASSERT_EQ(downs.size(), 1u) << c.name;
        if (c.capture) {
            auto moves = MessagesOf(a, WM_MOUSEMOVE);
            ASSERT_FALSE(moves.empty()) << c.name;
            // The point (20, 30) in b is (220, 30) on the screen. As a lies at the origin, that is
            // also its position in a, well outside a's width of 100.
            EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 220) << c.name;
            EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 30) << c.name;
            EXPECT_TRUE(moves.back().wParam & MK_LBUTTON) << c.name;
            ASSERT_EQ(MessagesOf(a, WM_LBUTTONUP).size(), 1u) << c.name;
            EXPECT_EQ(GET_X_LPARAM(MessagesOf(a, WM_LBUTTONUP)[0].lParam), 220) << c.name;
            EXPECT_TRUE(MessagesOf(b, WM_MOUSEMOVE).empty()) << c.name;
            EXPECT_EQ(GetCapture(), nullptr) << c.name;
        } else {
            // Without capture each mouse message goes to the window under the cursor, so b gets
            // the release of a button that was pressed over a.
            EXPECT_EQ(MessagesOf(b, WM_MOUSEMOVE).size(), 1u) << c.name;
            EXPECT_EQ(MessagesOf(b, WM_LBUTTONUP).size(), 1u) << c.name;
            EXPECT_TRUE(MessagesOf(a, WM_LBUTTONUP).empty()) << c.name;
        }
        DestroyWindow(a);
        DestroyWindow(b);
        // Time passes between the rounds so that the next press does not count as following
        // quickly on this one.
        ScriptedInput().Wait(1000).Run();
    }
}

TEST_F(WinInput, PollingLoopEndsWhenTheButtonIsReleased)
{
    HWND a = MakeTop(50, 60, 200, 200);
    std::vector<POINT> seen;
    bool loopEnded = false;
    Hooks()[a] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m != WM_LBUTTONDOWN)
            return false;
        // The editor's drag loop: no message is dispatched while the button is held.
        SetCapture(h);
        POINT last { -1, -1 };
        // The loop takes no messages, so the scripted input has to move on while these calls poll.
        // Otherwise the button would stay down and the loop would never end.
        while (GetAsyncKeyState(VK_LBUTTON) < 0) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(h, &p);
            // Only a change of position is recorded. The start value of (-1, -1) differs from
            // every point of the drag, so the first position polled is always kept.
            if (p.x != last.x || p.y != last.y)
                seen.push_back(p);
            last = p;
        }
        ReleaseCapture();
        loopEnded = true;
        return true;
    };
    ScriptedInput().Drag(a, POINT { 10, 10 }, POINT { 90, 50 }, 4).Run();
    EXPECT_TRUE(loopEnded);
    // Four steps from (10, 10) to (90, 50) advance by (20, 10) each, giving x values 30, 50, 70
    // and 90. The starting point is not among them, so the first position polled is already that
    // of the first move.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.back().x, 90);
    EXPECT_EQ(seen.back().y, 50);
    EXPECT_EQ(seen.front().x, 30);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0);
    // The moves and the release stay queued for the window, as the loop dispatched nothing.
    EXPECT_EQ(MessagesOf(a, WM_LBUTTONUP).size(), 1u);
}

TEST_F(WinInput, DoubleClicksOnlyForWindowsThatAskForThem)
{
    struct Case {
        const char* name;
        bool classWantsDouble;
        // The pause between the clicks is in milliseconds of the scripted clock, and moveBy shifts
        // the second click sideways in pixels.
        DWORD pause;
        int moveBy;
        size_t downs;
        size_t doubles;
    };
    // The second press arrives either as a double click or as another plain press, so downs and
    // doubles add up to 2 in every row. The releases are 2 in any case.
    const Case cases[] = {
        { "asks, quick", true, 0, 0, 1, 1 },
        { "asks, slow", true, 600, 0, 2, 0 },
        { "asks, moved away", true, 0, 5, 2, 0 },
        { "does not ask", false, 0, 0, 2, 0 },
    };
    for (const Case& c : cases) {
        HWND w = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE, c.classWantsDouble);
        PumpPending();
        Log().clear();
        ScriptedInput().Click(w, 20, 20).Wait(c.pause).Click(w, 20 + c.moveBy, 20).Run();
        EXPECT_EQ(MessagesOf(w, WM_LBUTTONDOWN).size(), c.downs) << c.name;
        EXPECT_EQ(MessagesOf(w, WM_LBUTTONDBLCLK).size(), c.doubles) << c.name;
        EXPECT_EQ(MessagesOf(w, WM_LBUTTONUP).size(), 2u) << c.name;
        DestroyWindow(w);
        // Keeps the first click of the next round from pairing with the last click of this one.
        ScriptedInput().Wait(1000).Run();
    }
    // A third quick press starts a new click rather than another double click.
    HWND w = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE, true);
    Log().clear();
    // The presses arrive as down, double, down: the double click uses up the first press, so the
    // third has nothing to pair with.
    ScriptedInput().DoubleClick(w, 5, 5).Click(w, 5, 5).Run();
    EXPECT_EQ(MessagesOf(w, WM_LBUTTONDBLCLK).size(), 1u);
    EXPECT_EQ(MessagesOf(w, WM_LBUTTONDOWN).size(), 2u);
}

TEST_F(WinInput, DoubleClicksGoByWhenThePressesHappenedNotWhenTheyWereRead)
{
    // A program busy after the first press reads the second late; a slow person's presses can come in together.
    struct Case {
        const char* name;
        DWORD secondPressedAfter; // by the window system's clock
        DWORD readAfter;          // by the program's
        size_t doubles;
    };
    // In the first row the second press is stamped 5100 but read 800 later, and it still counts as
    // a double click. In the second the presses lie 700 apart and are read with no time between
    // them, and they stay two single clicks.
    const Case cases[] = {
        { "pressed quickly, read late", 100, 800, 1 },
        { "pressed slowly, read together", 700, 0, 0 },
    };
    HWND w = MakeTop(40, 50, 100, 100, WS_POPUP | WS_VISIBLE, true);
    DWORD pressed = 5000;
    for (const Case& c : cases) {
        PumpPending();
        Log().clear();
        // Input is delivered directly and not through the script, so its event time can differ
        // from the program's clock.
        auto click = [&](DWORD at) {
            using winimpl::RawInput;
            for (const RawInput::Kind kind : { RawInput::Kind::ButtonDown, RawInput::Kind::ButtonUp }) {
                RawInput in;
                in.kind = kind;
                in.pt = POINT { 60, 70 };
                in.button = VK_LBUTTON;
                in.eventTime = at;
                winimpl::DeliverInput(in);
            }
        };
        click(pressed);
        AdvanceVirtualClock(c.readAfter);
        click(pressed + c.secondPressedAfter);
        PumpPending();
        EXPECT_EQ(MessagesOf(w, WM_LBUTTONDBLCLK).size(), c.doubles) << c.name;
        EXPECT_EQ(MessagesOf(w, WM_LBUTTONDOWN).size(), 2 - c.doubles) << c.name;
        // Moves the stamps far ahead, to 15000 for the second round, so its first press cannot
        // pair with the last one of the round before.
        pressed += 10000;
        AdvanceVirtualClock(1000);
    }
    DestroyWindow(w);
}

TEST_F(WinInput, TypedTextBecomesCharacters)
{
    HWND w = MakeTop(0, 0, 100, 100);
    // Key messages go to the window with the focus, so without this the log would stay empty.
    SetFocus(w);
    Log().clear();
    // The second argument of Key asks for the extended key, which for Enter is the one on the
    // keypad.
    ScriptedInput().Type("aB1!?").Key(VK_RETURN, true).Run();
    std::string chars;
    for (const Seen& s : MessagesOf(w, WM_CHAR))
        chars += static_cast<char>(s.wParam);
    EXPECT_EQ(chars, "aB1!?\r");
    auto downs = MessagesOf(w, WM_KEYDOWN);
    ASSERT_FALSE(downs.empty());
    const Seen& enter = downs.back();
    EXPECT_EQ(enter.wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_TRUE(enter.lParam & KF_EXTENDED_BIT) << "keypad Enter carries the extended bit";
    // Bits 16 to 23 hold the scan code. Both Enter keys share 0x1C, so only the extended bit tells
    // them apart.
    EXPECT_EQ((enter.lParam >> 16) & 0xFF, 0x1C);
    // The low word is the repeat count, 1 for a single press.
    EXPECT_EQ(enter.lParam & 0xFFFF, 1);
    EXPECT_FALSE(downs.front().lParam & KF_EXTENDED_BIT) << "letters are not extended";

    // Caps Lock toggles and shifts letters; Shift with Caps Lock gives small letters.
    Log().clear();
    // The second press of Caps Lock switches it off again, so the text typed in between is the
    // only part affected.
    ScriptedInput().Key(VK_CAPITAL).Type("aA").Key(VK_CAPITAL).Run();
    chars.clear();
    for (const Seen& s : MessagesOf(w, WM_CHAR))
        chars += static_cast<char>(s.wParam);
    EXPECT_EQ(chars, "Aa");
    // The low bit of the key state is the toggle, while the high bit says whether the key is down.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);

    // Ctrl with a letter gives its control character.
    Log().clear();
    ScriptedInput().KeyDown(VK_CONTROL).Key('C').KeyUp(VK_CONTROL).Run();
    ASSERT_EQ(MessagesOf(w, WM_CHAR).size(), 1u);
    // C is the third letter, so Ctrl+C is character 3.
    EXPECT_EQ(MessagesOf(w, WM_CHAR)[0].wParam, 3u);
}

TEST_F(WinInput, HeldKeyRepeatsWithPreviousStateBit)
{
    HWND w = MakeTop(0, 0, 100, 100);
    SetFocus(w);
    Log().clear();
    ScriptedInput().HoldKey(VK_LEFT, 3).Run();
    auto downs = MessagesOf(w, WM_KEYDOWN);
    int total = 0;
    for (size_t i = 0; i < downs.size(); ++i) {
        // One press and three repeats make 4. The repeat counts are added up instead of counting
        // messages, so the total holds even if several repeats are joined in one message.
        total += static_cast<int>(downs[i].lParam & 0xFFFF);
        // The bit says that the key was already down before the message, which is false only for
        // the first one.
        EXPECT_EQ((downs[i].lParam & KF_REPEAT_BIT) != 0, i > 0) << "press " << i;
        EXPECT_TRUE(downs[i].lParam & KF_EXTENDED_BIT) << "arrow keys of the editing block are extended";
    }
    EXPECT_EQ(total, 4);
    auto ups = MessagesOf(w, WM_KEYUP);
    ASSERT_EQ(ups.size(), 1u);
    // A release always follows a key that was down, so it carries the previous-state bit along
    // with the up bit.
    EXPECT_TRUE(ups[0].lParam & KF_UP_BIT);
    EXPECT_TRUE(ups[0].lParam & KF_REPEAT_BIT);
}

TEST_F(WinInput, KeyStateFollowsTakenMessagesAsyncStateFollowsInput)
{
    HWND w = MakeTop(0, 0, 100, 100);
    SetFocus(w);
    ScriptedInput().KeyDown(VK_SHIFT);
    // Runs one step of the script without taking messages, which leaves the key press in the queue
    // for the checks below.
    ASSERT_TRUE(ScriptedInput().RunStep());
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "the key message is not taken yet";
    PumpPending();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    // A plain Shift press is also reported as the left one.
    EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
    ScriptedInput().KeyUp(VK_SHIFT).Run();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);

    // Mouse-message key flags carry the modifiers held at the time.
    Log().clear();
    // Ctrl is held over the whole click, so the press must carry exactly the button and Ctrl flags
    // and no others.
    ScriptedInput().KeyDown(VK_CONTROL).Click(w, 5, 5).KeyUp(VK_CONTROL).Run();
    auto downs = MessagesOf(w, WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_CONTROL));
}

TEST_F(WinInput, CaptureEndsWithItsWindowAndCancelMode)
{
    HWND w = MakeTop(0, 0, 100, 100);
    HWND child = MakeChild(w, 1, 0, 0, 50, 50);
    SetCapture(child);
    EXPECT_EQ(GetCapture(), child);
    Log().clear();
    // The child has the capture, but disabling its parent must end that too, or the child would go
    // on receiving the mouse.
    EnableWindow(w, FALSE);
    EXPECT_EQ(MessagesOf(child, WM_CANCELMODE).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr) << "the default cancel-mode handling releases capture";
    EnableWindow(w, TRUE);
    SetCapture(child);
    // Destroying the window that has the capture must free it, or the capture would name a window
    // that no longer exists.
    DestroyWindow(child);
    EXPECT_EQ(GetCapture(), nullptr);

    // Clicks on a disabled window are dropped.
    EnableWindow(w, FALSE);
    Log().clear();
    ScriptedInput().Click(w, 10, 10).Run();
    EXPECT_TRUE(MessagesOf(w, WM_LBUTTONDOWN).empty());
    EnableWindow(w, TRUE);
}

TEST_F(WinInput, RightClickAsksForTheContextMenuAtTheScreenPoint)
{
    HWND top = MakeTop(100, 50, 200, 200);
    HWND child = MakeChild(top, 1, 10, 10, 100, 100);
    Log().clear();
    ScriptedInput().Click(child, 5, 6, VK_RBUTTON).Run();
    auto child_menus = MessagesOf(child, WM_CONTEXTMENU);
    ASSERT_EQ(child_menus.size(), 1u);
    // The child's corner is at (110, 60) on the screen, 100 + 10 and 50 + 10. Adding the click at
    // (5, 6) gives (115, 66).
    EXPECT_EQ(GET_X_LPARAM(child_menus[0].lParam), 115);
    EXPECT_EQ(GET_Y_LPARAM(child_menus[0].lParam), 66);
    // Unhandled, it goes on to the parent with the child named.
    auto parent_menus = MessagesOf(top, WM_CONTEXTMENU);
    ASSERT_EQ(parent_menus.size(), 1u);
    // The parent gets the child's handle in wParam and not its own, so it can tell where the click
    // was.
    EXPECT_EQ(parent_menus[0].wParam, reinterpret_cast<WPARAM>(child));
}

TEST_F(WinInput, SetCursorPosMovesTheVirtualCursor)
{
    HWND w = MakeTop(0, 0, 100, 100);
    SetCursorPos(40, 30);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 30);
    Log().clear();
    PumpPending();
    // Moving the cursor from code also produces a mouse move, and with it one question for the
    // cursor shape, once the queue is worked off.
    ASSERT_EQ(MessagesOf(w, WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(MessagesOf(w, WM_SETCURSOR).size(), 1u);
    // ShowCursor keeps a count that starts at 0. Each hide is matched by a show, so the cursor is
    // visible again for later tests.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST_F(WinInput, OwnScrollBarSendsScrollMessages)
{
    HWND w = MakeTop(0, 0, 200, 200, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    // The highest position that can be reached is the range end less the page plus one: 999 - 100
    // + 1 = 900.
    si.nMax = 999;
    si.nPage = 100;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    // Collects the scroll code from the low word and the thumb position from the high word of each
    // message.
    auto codes = [&] {
        std::vector<std::pair<UINT, UINT>> r;
        for (const Seen& s : MessagesOf(w, WM_VSCROLL))
            r.emplace_back(LOWORD(static_cast<DWORD>(s.wParam)), HIWORD(static_cast<DWORD>(s.wParam)));
        return r;
    };
    // Holding the down arrow repeats after a pause.
    Log().clear();
    // The window is 200 by 200 with its bar along the right edge, so this point is on the arrow at
    // the bottom. Holding it for 600 allows the first step and one repeat.
    ScriptedInput().MoveTo(192, 190).Press().Wait(600).Release().Run();
    EXPECT_EQ(codes(),
              (std::vector<std::pair<UINT, UINT>> { { SB_LINEDOWN, 0 }, { SB_LINEDOWN, 0 }, { SB_ENDSCROLL, 0 } }));
    // Below the thumb: a page.
    Log().clear();
    // No code here answers the scroll messages by setting a new position, so the thumb is still at
    // the top and this point lies below it.
    ScriptedInput().Wait(1000).MoveTo(192, 100).Press().Release().Run();
    EXPECT_EQ(codes(), (std::vector<std::pair<UINT, UINT>> { { SB_PAGEDOWN, 0 }, { SB_ENDSCROLL, 0 } }));
    // Dragging the thumb half its way gives half the scroll range.
    Log().clear();
    // The window is at the screen origin, so these screen points are also its own. The drag covers
    // 76 pixels and must give 450, half of 900.
    ScriptedInput().Wait(1000).Drag(nullptr, POINT { 192, 20 }, POINT { 192, 96 }, 4).Run();
    auto c = codes();
    // How many tracking messages come before is left open. Only the last three are fixed: the
    // final track, the position on release and the end of scrolling.
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[c.size() - 3], (std::pair<UINT, UINT> { SB_THUMBTRACK, 450 }));
    EXPECT_EQ(c[c.size() - 2], (std::pair<UINT, UINT> { SB_THUMBPOSITION, 450 }));
    EXPECT_EQ(c.back().first, static_cast<UINT>(SB_ENDSCROLL));
    // The bar takes the capture for a drag and has to give it back on release.
    EXPECT_EQ(GetCapture(), nullptr);
}
