// Menu boxes: columns and rows for list lengths, a list taller than the screen that scrolls under its arrow, an
// initial item far down, the 2-pixel dead zone after opening, the initial item kept only under a hand still where
// it pressed, numbered entries, and the notes a play-notes box sends (ending with the last note's note-off).
#include "tests/app/PaletteTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "InstrMgr/CMenuBox.h"
#include "draw/AppFontTable.h"
#include "tests/support/PaletteDoubles.h"

using namespace palettetest;

namespace {

class MenuBoxes : public PaletteTest {
protected:
    static void Fill(CMenuBox& box, int count)
    {
        ASSERT_TRUE(box.AllocItems(count));
        for (int i = 0; i < count; ++i)
            box.SetItemText(i, ("Item " + std::to_string(i)).c_str());
    }
    // The box's window made in advance, so that scripted moves can name its rows in its client coordinates.
    static void Prepare(CMenuBox& box) { ASSERT_TRUE(box.Create(CMenuBox::kTemplate, nullptr)); }
    static constexpr POINT kOpen { 40, 60 };
};

} // namespace

TEST_F(MenuBoxes, ColumnsAndRowsFollowTheListLength)
{
    struct Case {
        int count, columns, rows;
    };
    const Case cases[] = { { 8, 1, 8 }, { 40, 2, 20 }, { 96, 6, 16 }, { 100, 4, 25 }, { 128, 4, 32 } };
    for (const Case& c : cases) {
        CMenuBox box;
        Fill(box, c.count);
        box.CalcLayout();
        EXPECT_EQ(box.GetColumns(), c.columns) << c.count;
        EXPECT_EQ(box.GetRows(), c.rows) << c.count;
        EXPECT_FALSE(box.HasDownArrow()) << c.count;
        EXPECT_EQ(box.GetVisibleRows(), c.rows) << c.count;
    }
}

TEST_F(MenuBoxes, AListTallerThanTheWorkAreaScrollsUnderItsArrowToTheEnd)
{
    CMenuBox box;
    Fill(box, 600);
    Prepare(box);
    box.CalcLayout();
    ASSERT_TRUE(box.HasDownArrow());
    const int visible = box.GetVisibleRows(), rows = box.GetRows(), height = box.GetItemHeight();
    ASSERT_LT(visible, rows);
    HoldAt(kOpen);
    // Held on the down arrow's row: one row per pass.
    for (int i = 0; i < rows; ++i)
        ScriptedInput().MoveTo(box.m_hWnd, 20, (visible - 1) * height + height / 2);
    ScriptedInput().Release();
    int16_t item = -1;
    box.DoMenu(kOpen.x, kOpen.y, item);
    EXPECT_EQ(box.GetTopRow(), rows - visible);
    EXPECT_FALSE(box.HasDownArrow()) << "at the end the arrow gives way to the last row";
    EXPECT_TRUE(box.HasUpArrow());
    RECT last {};
    box.GetItemRect(rows - 1, &last);
    EXPECT_EQ(last.top, (visible - 1) * height) << "the last row is shown in the arrow's place";
}

TEST_F(MenuBoxes, AnInitialItemFarDownOpensVisible)
{
    struct Case {
        const char* name;
        int item;
        bool scrolled;
    };
    CMenuBox probe;
    Fill(probe, 600);
    probe.CalcLayout();
    const int rows = probe.GetRows();
    const Case cases[] = {
        { "near the end of the first column", rows - 3, true },
        { "just below the first screen", probe.GetVisibleRows() + 2, true },
        // The top of a later column is no reason to scroll at all.
        { "at the top of the second column", rows, false },
        { "near the top of the first column", 2, false },
    };
    for (const Case& c : cases) {
        CMenuBox box;
        Fill(box, 600);
        box.SetInitialItem(c.item);
        box.CalcLayout();
        RECT r {};
        box.GetItemRect(c.item, &r);
        const int top = box.HasUpArrow() ? box.GetItemHeight() : 0;
        const int bottom = (box.GetVisibleRows() - (box.HasDownArrow() ? 1 : 0)) * box.GetItemHeight();
        EXPECT_GE(r.top, top) << c.name;
        EXPECT_LE(r.bottom, bottom) << c.name;
        EXPECT_EQ(box.GetTopRow() > 0, c.scrolled) << c.name;
        EXPECT_EQ(box.HasUpArrow(), c.scrolled) << c.name;
    }
}

TEST_F(MenuBoxes, AMoveOfLessThanTwoPixelsKeepsTheHighlight)
{
    struct Case {
        int move;
        int16_t chosen;
    };
    const Case cases[] = { { 1, 3 }, { 3, 4 } };
    for (const Case& c : cases) {
        CMenuBox box;
        Fill(box, 10);
        Prepare(box);
        box.CalcLayout();
        const int h = box.GetItemHeight();
        HoldAt(kOpen);
        ScriptedInput().MoveTo(box.m_hWnd, 10, 4 * h - 1).MoveTo(box.m_hWnd, 10, 4 * h - 1 + c.move).Release();
        int16_t item = 3;
        ASSERT_TRUE(box.DoMenu(kOpen.x, kOpen.y, item)) << c.move;
        EXPECT_EQ(item, c.chosen) << c.move;
    }
}

// The box opens with item 3 chosen; what the hand is over when the box first sees it inside decides whether that
// item stays. A single move from the press straight onto another item is how a busy machine shows a hand that swept
// there (its moves merged): releasing there must answer that item, not the initial one.
TEST_F(MenuBoxes, TheInitialItemStaysOnlyUnderAHandStillWhereItPressed)
{
    struct Move {
        int item, down; // pixels below the item's middle
    };
    struct Case {
        const char* name;
        bool pressOnItem6; // the box opened under the hand, else the hand pressed above it
        std::vector<Move> moves;
        int16_t chosen;
    };
    const Case cases[] = {
        { "swept from above onto item 6 in one move", false, { { 6, 0 } }, 6 },
        { "pressed on item 6, still within two pixels", true, { { 6, 1 } }, 3 },
        { "pressed on item 6, then moved on to item 7", true, { { 6, 1 }, { 7, 0 } }, 7 },
    };
    for (const Case& c : cases) {
        CMenuBox box;
        Fill(box, 10);
        Prepare(box);
        box.CalcLayout();
        auto middle = [&](int item) {
            RECT r {};
            box.GetItemRect(item, &r);
            return POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        };
        ::SetWindowPos(box.m_hWnd, nullptr, kOpen.x, kOpen.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const POINT item6 = Screen(box, middle(6).x, middle(6).y);
        HoldAt(c.pressOnItem6 ? item6 : POINT { item6.x, kOpen.y - 30 });
        for (const Move& m : c.moves)
            ScriptedInput().MoveTo(box.m_hWnd, middle(m.item).x, middle(m.item).y + m.down);
        ScriptedInput().Release();
        int16_t item = 3;
        EXPECT_TRUE(box.DoMenu(kOpen.x, kOpen.y, item)) << c.name;
        EXPECT_EQ(item, c.chosen) << c.name;
    }
}

TEST_F(MenuBoxes, ReleasingOutsideOrOverADisabledItemChoosesNothing)
{
    CMenuBox box;
    Fill(box, 10);
    box.SetItemEnabled(5, FALSE);
    Prepare(box);
    box.CalcLayout();
    const int h = box.GetItemHeight();
    HoldAt(kOpen);
    ScriptedInput().MoveTo(box.m_hWnd, 10, 5 * h + h / 2).MoveTo(box.m_hWnd, 12, 5 * h + h / 2).Release();
    int16_t item = 7;
    EXPECT_FALSE(box.DoMenu(kOpen.x, kOpen.y, item));
    EXPECT_EQ(item, 7);
    HoldAt(kOpen);
    ScriptedInput().MoveTo(box.m_hWnd, 10, 2 * h + h / 2).MoveTo(box.m_hWnd, -30, 2 * h).Release();
    EXPECT_FALSE(box.DoMenu(kOpen.x, kOpen.y, item));
    EXPECT_EQ(item, 7);
}

TEST_F(MenuBoxes, PlayNotesSendsEachNoteAndEndsTheLastOne)
{
    testsupport::RecordingMidiOutput midi;
    CMenuBox box;
    Fill(box, 20);
    box.m_mode = CMenuBox::kPlayNotes;
    box.m_midiPort = 2;
    box.m_midiChannel = 3;
    Prepare(box);
    box.CalcLayout();
    const int h = box.GetItemHeight();
    for (bool choose : { true, false }) {
        midi.sent.clear();
        HoldAt(kOpen);
        ScriptedInput().MoveTo(box.m_hWnd, 10, 5 * h + h / 2).MoveTo(box.m_hWnd, 10, 7 * h + h / 2);
        if (!choose)
            ScriptedInput().MoveTo(box.m_hWnd, -40, 7 * h);
        ScriptedInput().Release();
        int16_t item = -1;
        EXPECT_EQ(box.DoMenu(kOpen.x, kOpen.y, item), choose ? TRUE : FALSE);
        const std::vector<testsupport::ShortMessage> expected = {
            { 2, 0x93, 5, 64 }, { 2, 0x83, 5, 64 }, { 2, 0x93, 7, 64 }, { 2, 0x83, 7, 64 }
        };
        EXPECT_EQ(midi.sent, expected) << (choose ? "chosen" : "left outside");
    }
}

TEST_F(MenuBoxes, NumberedEntries)
{
    struct Case {
        const char* text;
        int number, width;
        const char* expected;
    };
    const std::string longText(60, 'x');
    const std::string full(63, 'y');
    const Case cases[] = {
        { "Flute", 7, 40, "  7. Flute" },
        { "Flute", 123, 40, "123. Flute" },
        { longText.c_str(), 7, 40, "  7. xxxxxxxxxxxxxxxxxxxxxxxx..." },
    };
    for (const Case& c : cases) {
        char text[CMenuBox::kTextSize] {};
        std::snprintf(text, sizeof text, "%s", c.text);
        PrefixItemNumber(text, sizeof text, c.number, c.width);
        EXPECT_STREQ(text, c.expected) << c.text;
    }
    // A text that is not cut for its width still fits the item with its number and terminator.
    char text[CMenuBox::kTextSize] {};
    std::snprintf(text, sizeof text, "%s", full.c_str());
    PrefixItemNumber(text, sizeof text, 9, 200);
    EXPECT_EQ(std::strlen(text), sizeof text - 1);
    EXPECT_EQ(std::string(text, 5), "  9. ");
}

TEST_F(MenuBoxes, TheFontBoxListsTheProgramsFonts)
{
    CMenuFontBox box;
    ASSERT_TRUE(box.AllocItems(GetAppFontCount()));
    ASSERT_GT(box.GetCount(), 0);
    char expected[64] {}, text[64] {};
    GetAppFontName(0, expected, sizeof expected);
    box.GetItemText(0, text, sizeof text);
    EXPECT_STREQ(text, expected);
}
