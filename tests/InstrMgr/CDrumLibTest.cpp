// The drum map library: the default map, a file without the map refused, the limit of sixteen drums in use,
// damaged records read within range, and the drum menu's texts and choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "InstrMgr/CDrumLib.h"
#include "draw/DrawContext.h"
#include "edit/CStdDlg.h"
#include "foundation/ErrorCode.h"
#include "foundation/ResString.h"
#include "platform/app/CPaintDC.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/file/CFile.h"
#include "platform/win/Input.h"
#include "platform/win/ScriptedInput.h"
#include "score/CPreferences.h"
#include "tests/InstrMgr/LibraryTestSupport.h"
#include "tests/app/AppTestSupport.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ScriptedPicker.h"

namespace {

using namespace librarytest;
using namespace wintest;

TEST(DrumLib, TheDefaultMapHasTheCMajorScaleInUseAndNamesTheGeneralMidiDrums)
{
    // The default names come from the string table, so it must be registered before the map is
    // filled.
    RegisterStringTable();
    CDrumLib drums;
    drums.SetDefaultNames();
    const int inUse[] = { 60, 62, 64, 65, 67, 69, 71, 72 };
    // Runs parallel to inUse: the offset of a key found there picks its position. Key 60 is first
    // and has -6, while 71 and 72 share 0.
    const int positions[] = { -6, -5, -4, -3, -2, -1, 0, 0 };
    for (int key = 0; key < CDrumLib::kKeys; ++key) {
        const DrumInfo drum = drums.GetDrumInfo(key);
        const int* found = std::find(std::begin(inUse), std::end(inUse), key);
        EXPECT_EQ(drum.inUse, found != std::end(inUse)) << key;
        EXPECT_EQ(drum.position, found != std::end(inUse) ? positions[found - inUse] : 0) << key;
        EXPECT_EQ(drum.head, 3) << key;
        EXPECT_EQ(drum.voice, 0) << key;
        EXPECT_EQ(drum.name[0] != '\0', key >= 35 && key <= 81) << key;
    }
    // The string number is 5200 plus the key, checked here at both ends of the named range.
    EXPECT_STREQ(drums.GetDrumInfo(35).name, LoadCachedString(5235));
    EXPECT_STREQ(drums.GetDrumInfo(81).name, LoadCachedString(5281));
    // A key outside 0 to 127 has no record and is answered with null.
    EXPECT_EQ(drums.GetDrum(128), nullptr);
    EXPECT_EQ(drums.GetDrum(-1), nullptr);
}

TEST(DrumLib, AFileWithoutTheMapIsRefusedAndTheMapKept)
{
    CDrumLib drums;
    // The name marks this map, so a load that swapped in a fresh one would show.
    drums.SetName(40, "Kept");
    Bytes file;
    // The file is well formed as far as it goes: right tag, right entry size, but no entries. The
    // whole map is a single entry, so an empty array leaves the library without one and must be
    // refused.
    Append(file, "VDML");
    AppendI16(file, 16);
    Append(file, "ARRY");
    AppendI16(file, CDrumLib::kEntrySize);
    AppendI16(file, 0);
    AppendI32(file, 0);
    CMemFile memory(file);
    EXPECT_FALSE(drums.ReadFrom(memory));
    ASSERT_EQ(drums.GetCount(), 1);
    EXPECT_STREQ(drums.GetDrumInfo(40).name, "Kept");
}

TEST(DrumLib, TheSixteenthDrumGoesOnAndTheSeventeenthOnlyOnceOneIsOff)
{
    CDrumLib drums;
    // The loop stops on the count and not at a fixed key, so it ends at the limit however many
    // drums were in use to begin with.
    for (int key = 30; drums.CountInUse() < CDrumLib::kMaxInUse; ++key)
        EXPECT_TRUE(drums.SetInUse(key, true)) << key;
    EXPECT_FALSE(drums.SetInUse(100, true));
    EXPECT_FALSE(drums.GetDrumInfo(100).inUse);
    // Switching on a key that is already on adds nothing to the count, so it succeeds even at the
    // limit.
    EXPECT_TRUE(drums.SetInUse(60, true)) << "a key in use stays on";
    EXPECT_TRUE(drums.SetInUse(60, false));
    EXPECT_TRUE(drums.SetInUse(100, true));
    EXPECT_EQ(drums.CountInUse(), CDrumLib::kMaxInUse);
}

TEST(DrumLib, DamagedRecordsReadWithinRange)
{
    CDrumLib drums;
    // GetDrum gives access to the library's own record. Writing to it goes round the setters and
    // puts in values they would not store.
    BYTE* record = drums.GetDrum(50);
    // The whole name field is filled and no terminator is left; the reader must end the text
    // itself, which gives 31 characters.
    std::memset(record, 'x', DrumRecord::kNameSize);
    record[DrumRecord::kHead] = 40;
    record[DrumRecord::kPosition] = 50;
    record[DrumRecord::kVoice] = 99;
    const DrumInfo drum = drums.GetDrumInfo(50);
    EXPECT_EQ(std::string(drum.name), std::string(31, 'x'));
    // Reading treats the fields differently: a head or voice out of range becomes 0, while a
    // position is held to the nearer limit, so 50 gives 10.
    EXPECT_EQ(drum.head, 0);
    EXPECT_EQ(drum.position, 10);
    EXPECT_EQ(drum.voice, 0);
    // The byte holds 206, which has to be read as signed to give -50 and then the lower limit of
    // -10.
    record[DrumRecord::kPosition] = static_cast<BYTE>(-50);
    EXPECT_EQ(drums.GetDrumInfo(50).position, -10);
    // The setters hold a value to the top of its range instead of falling back to 0: head 40 is
    // stored as 15 and voice 12 as 7.
    drums.SetHead(50, 40);
    drums.SetVoice(50, 12);
    EXPECT_EQ(record[DrumRecord::kHead], 15);
    EXPECT_EQ(record[DrumRecord::kVoice], 7);
}

// The program's resources and drawing set up, as the pickers find them in the running program.
class DrumMenu : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        m_drums.SetDefaultNames();
        // Key 38 gets a voice and a position other than the defaults, so that a choice can be seen
        // to bring back this key's own values.
        m_drums.SetVoice(38, 2);
        m_drums.SetPosition(38, 1);
    }
    void TearDown() override
    {
        GetPreferences().SetDefaults();
        apptest::AppTest::TearDown();
    }

    CDrumLib m_drums;
    ScriptedPicker m_picker;
};

TEST_F(DrumMenu, ItemsShowThePitchInItsFieldAndTheDrumsName)
{
    const std::string snare = LoadCachedString(5238);
    ASSERT_EQ(snare, "Acoustic Snare");
    // The pitch is set to the right in a field of four: two spaces and "D2". In style 2 the field
    // is six wide, so "re2" has three spaces before it.
    EXPECT_EQ(CDrumLib::DrumMenuText(38, snare, 0), "  D2: " + snare);
    EXPECT_EQ(CDrumLib::DrumMenuText(38, snare, 2), "   re2: " + snare) << "style 2 names in a field of 6";
    EXPECT_EQ(CDrumLib::DrumMenuText(127, "", 0), "  G9: ");

    // No instrument definitions: the General MIDI names, every key listed, the key passed in marked.
    int head = 0, key = 38, position = 0, voice = 0;
    // Every key is listed, so the index in the menu is the key itself.
    m_picker.pick = 38;
    // Head, position and voice go in as 0 and come back as the map's 3, 1 and 2 for the chosen
    // key.
    ASSERT_TRUE(m_drums.ChooseDrum(0, 0, 0, 9, -1, head, key, position, voice));
    ASSERT_EQ(m_picker.entries.size(), 128u);
    EXPECT_EQ(m_picker.preselected, 38);
    EXPECT_EQ(m_picker.entries[38], "  D2: " + snare);
    EXPECT_TRUE(m_picker.entries[20].ends_with(": ")) << "a key without a name: " << m_picker.entries[20];
    EXPECT_EQ(key, 38);
    EXPECT_EQ(head, 3);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(voice, 2);

    m_picker.pick = -1;
    key = 60;
    EXPECT_FALSE(m_drums.ChooseDrum(0, 0, 0, 9, -1, head, key, position, voice));
    EXPECT_EQ(key, 60) << "dismissed: nothing changes";
}

TEST_F(DrumMenu, WithAltHeldOnlyNamedKeysAreListed)
{
    // The key press is run through at once, because the chooser looks at Alt while it builds its
    // list.
    ScriptedInput().KeyDown(VK_MENU).Run();
    int head = 0, key = 36, position = 0, voice = 0;
    // The list starts at key 35, so index 3 is key 38, and key 36 passed in is marked at index 1.
    m_picker.pick = 3;
    const BOOL chosen = m_drums.ChooseDrum(0, 0, 0, 9, -1, head, key, position, voice);
    // Alt is let go before the first assertion, as a failure there would leave the test with the
    // key still down.
    ScriptedInput().KeyUp(VK_MENU).Run();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(m_picker.entries.size(), 47u) << "keys 35 to 81";
    EXPECT_EQ(m_picker.preselected, 1);
    EXPECT_EQ(key, 38);
}

TEST_F(DrumMenu, TheHeadPaletteAnswersTheHeadPassedInOnAReleaseWhereItOpened)
{
    struct Case {
        int head;
        BOOL chosen;
    };
    for (const Case c : { Case { 3, TRUE }, Case { 15, TRUE }, Case { 40, FALSE } }) {
        // Pressed away from where the palette opens, released without a move.
        ScriptedInput().MoveTo(20, 20).Press();
        // The press is played and its messages are pumped away before the palette opens. Only the
        // release is then waiting, as when a held button has opened it.
        while (ScriptedInput().RunStep()) {
        }
        PumpPending();
        ScriptedInput().Release();
        int head = c.head;
        // A release without a move answers the head passed in, if the palette has it. Heads go up
        // to 15, so 40 is not chosen and the variable keeps its value.
        EXPECT_EQ(ChooseDrumHead(100, 60, head), c.chosen) << c.head;
        EXPECT_EQ(head, c.head);
    }
}

// A window to drag the staff-position chooser in, its client area the drawing context as a dialog's item hit has.
class PositionChooser : public apptest::AppTest {
protected:
    // Must be the same number as in the dialog text below, by which Create finds the template.
    static constexpr UINT kTemplate = 61611;
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        std::string error;
        ASSERT_TRUE(RegisterDialogResources(R"(
dialog 61611 "Position Test" 0 0 200 200
    font 8 "MS Sans Serif"
    style popup caption sysmenu modalframe
    defbutton     1  10 170  50  14 "OK"
end
)",
                                            &error))
            << error;
        ASSERT_TRUE(m_dlg.Create(kTemplate));
        m_dlg.ShowWindow(SW_SHOW);
        apptest::Pump();
    }
    void TearDown() override
    {
        m_dlg.DestroyWindow();
        apptest::AppTest::TearDown();
    }
    // Presses at (x, y) of the window, moves by the offsets (one message each), releases, and runs the chooser as
    // the press's handler does; the answer, the position and the positions shown.
    BOOL Drag(int x, int y, const std::vector<POINT>& moves, int& position, std::vector<int>& shown)
    {
        // The move and the press are two scripted inputs, and each needs a RunStep of its own to
        // reach the queue.
        ScriptedInput().MoveTo(m_dlg.m_hWnd, x, y).Press();
        ScriptedInput().RunStep();
        ScriptedInput().RunStep();
        // Messages are taken out up to and including the press, leaving the queue as it is when a
        // handler for the press is running.
        MSG press {};
        do
            EXPECT_TRUE(::PeekMessage(&press, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
        while (press.message == WM_MOUSEMOVE);
        // The chooser does not return until the drag is over, so the whole drag is scripted
        // beforehand. The offsets count from the pressed point and not from the move before.
        for (POINT p : moves)
            ScriptedInput().MoveTo(m_dlg.m_hWnd, x + p.x, y + p.y);
        ScriptedInput().Release();
        // The chooser takes screen coordinates, while the press was given in those of the window.
        POINT at { x, y };
        ::ClientToScreen(m_dlg.m_hWnd, &at);
        CClientDC dc(&m_dlg);
        // The chooser draws through the context pushed here. It is popped before dc goes out of
        // scope, so no dead context stays on the stack.
        PushDrawDC(&dc);
        const BOOL chosen = ChooseStaffPosition(at.x, at.y, position, &shown);
        PopDrawDC();
        // Input the chooser did not use is played out and pumped away, or it would run into the
        // next case.
        while (ScriptedInput().RunStep()) {
        }
        PumpPending();
        return chosen;
    }

    CStdDlg m_dlg { kTemplate };
};

TEST_F(PositionChooser, TheHeadFollowsThePointerTwoPixelsAStepInsideTheFrame)
{
    struct Case {
        const char* name;
        int start;
        std::vector<POINT> moves;
        BOOL chosen;
        int position;
        std::vector<int> shown;
    };
    // Two pixels make one position, with up counting as positive. From 3, moving 7 down gives (6 -
    // 7) / 2, which truncates to 0; from -8, moving 6 down would give -11 and is held to -10. The
    // frame reaches 26 pixels above the line of position 0 and 20 to the right, so 27 up or 21
    // aside is outside and shows the start again.
    const Case cases[] = {
        { "20 pixels up from 0", 0, { { 0, -10 }, { 0, -20 } }, TRUE, 10, { 0, 5, 10 } },
        { "past the frame's top shows the start again, released there keeps it", 0,
          { { 0, -20 }, { 0, -27 } }, FALSE, 0, { 0, 10, 0 } },
        { "7 pixels down from 3 truncates toward zero", 3, { { 0, 7 } }, TRUE, 0, { 3, 0 } },
        { "held to the lowest position", -8, { { 0, 6 } }, TRUE, -10, { -8, -10 } },
        { "released beside the frame", 2, { { 0, -4 }, { 21, -4 } }, FALSE, 2, { 2, 4, 2 } },
        { "released where pressed", 5, {}, TRUE, 5, { 5 } },
    };
    for (const Case& c : cases) {
        int position = c.start;
        std::vector<int> shown;
        EXPECT_EQ(Drag(150, 120, c.moves, position, shown), c.chosen) << c.name;
        EXPECT_EQ(position, c.position) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST(StaffPosition, TheFrameStandsAroundTheLineOfPositionZero)
{
    // From the point at 100, the frame reaches 28 pixels left, 20 right, 26 up and 25 down.
    const RECT atZero = StaffPositionFrame(POINT { 100, 100 }, 0);
    EXPECT_EQ(atZero.left, 72);
    EXPECT_EQ(atZero.right, 120);
    EXPECT_EQ(atZero.top, 74);
    EXPECT_EQ(atZero.bottom, 125);
    // The point marks where the head of the starting position is, so the frame shifts by two
    // pixels for each position: 74 + 4 * 2 = 82.
    const RECT atFour = StaffPositionFrame(POINT { 100, 100 }, 4);
    EXPECT_EQ(atFour.top, 82) << "position 4 at the point puts the line of 0 eight pixels lower";
}

} // namespace
