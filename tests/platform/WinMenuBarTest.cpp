// The menu bar from the keyboard: Alt and an access letter open that item's pop-up wherever the focus is in the
// window; other keys, greyed items and literal '&'s open nothing. Also how menu texts are shown.
#include "tests/platform/WinTestSupport.h"

#include <string>
#include <vector>

#include "platform/win/Menu.h"

using namespace wintest;

namespace {
// Drives a window's menu bar through scripted keys and checks which pop-up opens. The fixture
// builds the bar from a text resource, puts the focus in a child view and installs a responder
// that records the handle of each pop-up instead of leaving it to a user. The key test clears that
// record and the message log, plays one case, then compares both with what is expected. The text
// test needs no window state: it checks how a menu text splits into letter and label.
class WinMenuBar : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(RegisterMenuResource(61000, "POPUP &File\n"
                                                "    100 &New\n"
                                                "POPUP &Options\n"
                                                "    101 &Keyboard Thru\n"
                                                "POPUP A&&B\n"
                                                "    102 &Both\n"
                                                "POPUP Tips && &Tricks\n"
                                                "    103 &Hint\n"
                                                "POPUP &Greyed|GRAYED\n"
                                                "    104 &None\n"));
        bar = LoadMenu(nullptr, MAKEINTRESOURCE(61000));
        ASSERT_NE(bar, nullptr);
        frame = MakeTop(0, 0, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        SetMenu(frame, bar);
        view = MakeChild(frame, 1, 0, 0, 200, 200);
        // The focus is in the child, not in the frame that owns the bar, so the cases show that
        // the keys find the menu from there.
        SetFocus(view);
        SetPopupMenuResponder([this](HMENU menu, POINT) {
            opened.push_back(menu);
            return 0u;
        });
        // Creation and focus messages are run and dropped here, so that later counts cover the
        // keys alone.
        PumpPending();
        Log().clear();
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it must go before the fixture does.
        SetPopupMenuResponder(nullptr);
        WinTest::TearDown();
    }
    // Only queues the steps, with Alt held around the letter; nothing happens until Run().
    static void AltAnd(int vk) { ScriptedInput().KeyDown(VK_MENU).Key(vk).KeyUp(VK_MENU); }

    HMENU bar { nullptr };
    HWND frame { nullptr };
    HWND view { nullptr };
    std::vector<HMENU> opened;
};
} // namespace

TEST_F(WinMenuBar, AltAndAnAccessLetterOpenThatItemsPopup)
{
    const struct {
        const char* name;
        std::function<void()> keys;
        int item; // the bar item whose pop-up opens, -1 for none
    } cases[] = {
        { "alt+f", [] { AltAnd('F'); }, 0 },
        { "alt+o, the letter in either case", [] { AltAnd('O'); }, 1 },
        { "the letter after a literal &", [] { AltAnd('T'); }, 3 },
        { "a literal & marks no letter", [] { AltAnd('B'); }, -1 },
        { "a greyed item", [] { AltAnd('G'); }, -1 },
        { "a letter no item has", [] { AltAnd('Z'); }, -1 },
        { "the letter without alt", [] { ScriptedInput().Key('F'); }, -1 },
        { "F10 alone", [] { ScriptedInput().Key(VK_F10); }, -1 },
    };
    for (const auto& c : cases) {
        opened.clear();
        Log().clear();
        c.keys();
        ScriptedInput().Run();
        if (c.item < 0) {
            EXPECT_TRUE(opened.empty()) << c.name;
            continue;
        }
        // Stops here when nothing opened, since the next line reads the first entry.
        ASSERT_EQ(opened.size(), 1u) << c.name;
        // Positions count from 0 over all items, the greyed one too: "Tips && &Tricks" is the
        // fourth, so Alt+T expects 3.
        EXPECT_EQ(opened[0], GetSubMenu(bar, c.item)) << c.name;
        // The window brought its menu up to date first.
        EXPECT_EQ(MessagesOf(frame, WM_INITMENU).size(), 1u) << c.name;
        EXPECT_EQ(MessagesOf(frame, WM_INITMENUPOPUP).size(), 1u) << c.name;
        EXPECT_EQ(GetFocus(), view) << c.name;
    }
}

TEST_F(WinMenuBar, MenuTextsShowWithoutTheirAccessMarks)
{
    // Marks are read left to right, a pair first: in "&&&Save" the first two give a literal '&'
    // and the third marks 'S'. The letter keeps the case it has in the text.
    const struct {
        const char* text;
        char letter;
        const char* label;
    } cases[] = {
        { "&File", 'F', "File" },
        { "E&xit", 'x', "Exit" },
        { "A&&B", 0, "A&B" },
        { "Tips && &Tricks", 'T', "Tips & Tricks" },
        { "&&&Save", 'S', "&Save" },
        { "&New\tCtrl+N", 'N', "New\tCtrl+N" },
        { "Trailing &", 0, "Trailing " },
        { "No letter", 0, "No letter" },
        { "", 0, "" },
        { "\xC9&t\xE9", 't', "\xC9t\xE9" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuAccessLetter(c.text), c.letter) << c.text;
        EXPECT_EQ(MenuLabel(c.text), c.label) << c.text;
    }
    EXPECT_EQ(MenuAccessLetter(nullptr), 0);
    EXPECT_EQ(MenuLabel(nullptr), "");
}
