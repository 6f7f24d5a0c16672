// Pop-up grids: number menus with and without a none cell, a press and release that answers the preselected
// cell, the clef menu's last cell, tearing a palette off its pop-up, quantize preselection, and context menus
// that break into columns and swallow the click that dismissed them.
#include "tests/app/PaletteTestSupport.h"

#include <string>

#include "foundation/CPopupMenu.h"
#include "items/KeyClefTables.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "tests/support/RecordingArtist.h"

using namespace palettetest;

namespace {

class Popups : public PaletteTest {
protected:
    // The grid's window made in advance, so that scripted moves can name its cells in its client coordinates.
    static void Prepare(CPopup& popup) { ASSERT_TRUE(popup.Create(CPopup::kTemplate, nullptr)); }
    static void MoveToCell(CPopup& popup, int column, int row, int width, int height)
    {
        ScriptedInput().MoveTo(popup.m_hWnd, column * width + width / 2, row * height + height / 2);
        ScriptedInput().MoveTo(popup.m_hWnd, column * width + width / 2, row * height + height / 2 + 1);
    }
    static constexpr POINT kOutside { 20, 20 };
};

} // namespace

TEST_F(Popups, NumberMenuWithNoneHasACellForEachNumberAndOneForNone)
{
    struct Case {
        int column, row;
        int16_t expected;
    };
    const Case cases[] = { { 0, 0, -1 }, { 0, 1, 0 }, { 0, 19, 18 }, { 2, 5, 44 } };
    for (const Case& c : cases) {
        CNumMenu menu;
        Prepare(menu);
        HoldAt(kOutside);
        MoveToCell(menu, c.column, c.row, 32, 16);
        ScriptedInput().Release();
        int16_t value = 10;
        ASSERT_TRUE(menu.Choose(100, 60, 1, 45, value, TRUE)) << c.column << "," << c.row;
        EXPECT_EQ(menu.GetCount(), 46);
        EXPECT_EQ(menu.GetRows(), 20);
        EXPECT_EQ(menu.GetColumns(), 3);
        EXPECT_EQ(value, c.expected) << c.column << "," << c.row;
        char label[8] {};
        menu.GetCellLabel(0, label, sizeof label);
        EXPECT_STREQ(label, "-");
        menu.GetCellLabel(1, label, sizeof label);
        EXPECT_STREQ(label, "1");
    }
}

TEST_F(Popups, PressAndReleaseWithoutMovingAnswersThePreselectedCell)
{
    struct Case {
        const char* name;
        int16_t value;
        BOOL withNone;
        BOOL chosen;
    };
    const Case cases[] = {
        { "a number", 5, FALSE, TRUE },
        { "none", -1, TRUE, TRUE },
        { "none without a none cell", -1, FALSE, FALSE },
        { "beyond the range", 40, FALSE, FALSE },
    };
    for (const Case& c : cases) {
        CNumMenu menu;
        HoldAt(kOutside);
        ScriptedInput().Release();
        int16_t value = c.value;
        EXPECT_EQ(menu.Choose(100, 60, 1, 12, value, c.withNone), c.chosen) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST_F(Popups, AQuickReleaseOverAnotherCellAnswersThatCell)
{
    // The last move onto a cell arrives with the release: the release point decides, not the preselection.
    struct Case {
        int column, row;
        int16_t expected;
    };
    const Case cases[] = { { 0, 3, 3 }, { 0, 0, 0 }, { 0, 9, 9 } };
    for (const Case& c : cases) {
        CNumMenu menu;
        Prepare(menu);
        HoldAt(kOutside);
        ScriptedInput().ReleaseAt(menu.m_hWnd, c.column * 32 + 16, c.row * 16 + 8);
        int16_t value = 5;
        ASSERT_TRUE(menu.Choose(100, 60, 1, 20, value, FALSE)) << c.column << "," << c.row;
        EXPECT_EQ(value, c.expected) << c.column << "," << c.row;
    }
}

TEST_F(Popups, ClefMenuOffersItsLastCellOnlyWithItsFlag)
{
    for (BOOL flag : { FALSE, TRUE }) {
        CClefMenu menu;
        menu.EnableLastClef(flag);
        Prepare(menu);
        HoldAt(kOutside);
        MoveToCell(menu, 5, 1, 44, 64);
        ScriptedInput().Release();
        int16_t clef = 11; // a clef the menu does not show: nothing preselected
        const BOOL chosen = menu.Choose(100, 60, clef);
        EXPECT_EQ(chosen, flag);
        EXPECT_EQ(clef, flag ? 12 : 11);
        EXPECT_EQ(menu.GetCount(), 12);
        EXPECT_EQ(menu.GetColumns(), 6);
    }
    // Any other cell answers its clef.
    CClefMenu menu;
    Prepare(menu);
    HoldAt(kOutside);
    MoveToCell(menu, 1, 1, 44, 64);
    ScriptedInput().Release();
    int16_t clef = 0;
    ASSERT_TRUE(menu.Choose(100, 60, clef));
    EXPECT_EQ(clef, 3);
}

TEST_F(Popups, QuantizeMenuPreselectsOnlyTheValuesItShows)
{
    struct Case {
        int16_t value;
        BOOL chosen;
    };
    const Case cases[] = { { 0, FALSE }, { 1, FALSE }, { -1, FALSE }, { 8, FALSE }, { 2, TRUE }, { 7, TRUE } };
    for (const Case& c : cases) {
        CQuantizeMenu menu;
        HoldAt(kOutside);
        ScriptedInput().Release();
        int16_t value = c.value;
        EXPECT_EQ(menu.Choose(100, 60, value), c.chosen) << c.value;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(menu.GetHotCell(), c.chosen ? 7 - c.value : -1) << c.value;
    }
}

TEST_F(Popups, APressedStyleDragFarOutTearsThePaletteOff)
{
    CToolBox& groups = palettes.groups;
    const int16_t selected = static_cast<int16_t>(groups.GetSelected());
    const POINT at { 100, 60 };
    // Eight rows of two cells, 23 x 25: the grid ends 205 pixels down; 30 pixels below it is far enough.
    const POINT drop { at.x + 10, at.y + 5 + 8 * 25 + 30 };
    HoldAt(kOutside);
    ScriptedInput().MoveTo(drop.x - 5, drop.y).MoveTo(drop.x, drop.y).Release();
    groups.PopUp(at);
    ASSERT_NE(groups.m_hWndFloat, nullptr);
    EXPECT_TRUE(::IsWindowVisible(groups.m_hWndFloat));
    RECT floating {};
    ::GetWindowRect(groups.m_hWndFloat, &floating);
    EXPECT_EQ(floating.left, drop.x);
    EXPECT_EQ(floating.top, drop.y);
    EXPECT_EQ(groups.GetSelected(), selected) << "a tear-off chooses nothing";

    // Let go just outside the grid (not 24 pixels past its corner): nothing is chosen and nothing floats.
    frame->ShowControlBar(&groups, FALSE, FALSE);
    HoldAt(kOutside);
    ScriptedInput().MoveTo(at.x - 10, at.y + 10).MoveTo(at.x - 12, at.y + 10).Release();
    groups.PopUp(at);
    EXPECT_FALSE(::IsWindowVisible(groups.m_hWndFloat));
}

TEST_F(Popups, ContextMenusBreakEveryThirtyItemsAndSwallowTheDismissingClick)
{
    ASSERT_TRUE(RegisterMenuResource(29901, "POPUP Context\n    1 First\n"));
    CPopupMenu menu;
    ASSERT_TRUE(menu.LoadPopup(29901));
    menu.DeleteItem(0);
    for (int i = 0; i < 65; ++i)
        menu.InsertItem(i, ("Entry " + std::to_string(i)).c_str());
    for (int i = 0; i < 65; ++i) {
        const bool breaks =
            (::GetMenuState(menu.GetPopup(), static_cast<UINT>(i), MF_BYPOSITION) & MF_MENUBARBREAK) != 0;
        EXPECT_EQ(breaks, i == 30 || i == 60) << i;
        EXPECT_EQ(menu.GetItemId(i), static_cast<UINT>(i + 1)) << i;
    }
    char text[64] {};
    menu.GetItemText(44, text, sizeof text);
    EXPECT_STREQ(text, "Entry 44");

    SetPopupMenuResponder([](HMENU, POINT) { return 45u; });
    EXPECT_EQ(menu.Track(50, 50), 44);
    // Dismissed: the click that closed it is taken from the queue, and only that one.
    SetPopupMenuResponder([](HMENU, POINT) { return 0u; });
    ::PostMessage(frame->m_hWnd, WM_LBUTTONDOWN, 0, 0);
    ::PostMessage(frame->m_hWnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(menu.Track(50, 50), -1);
    MSG msg;
    ASSERT_TRUE(::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONUP));
    SetPopupMenuResponder(nullptr);
}

TEST_F(Popups, ClefCellsShowTheirGlyphOnItsLineOfAShortStaff)
{
    RecordingArtist recorder;
    CArtist* previous = Current().artist;
    Current().artist = &recorder;
    CClefMenu menu;
    const RECT cell { 44, 64, 88, 128 };
    const int middle = (cell.top + cell.bottom) / 2;
    struct Case {
        int cell, glyph, y;
    };
    // Treble on the second line from the bottom, bass on the fourth, the last cell the clef 12.
    const Case cases[] = { { 0, 128, middle + 6 }, { 1, 129, middle - 6 }, { 11, GetClefGlyph(12), middle } };
    for (const Case& c : cases) {
        recorder.Clear();
        menu.DrawCellContent(c.cell, cell);
        const auto chars = recorder.CallsOf("DrawChar");
        ASSERT_EQ(chars.size(), 1u) << c.cell;
        EXPECT_EQ(chars[0].args[2], c.glyph) << c.cell;
        EXPECT_EQ(chars[0].args[1], c.y) << c.cell;
        const auto lines = recorder.CallsOf("DrawLine");
        ASSERT_EQ(lines.size(), 5u) << c.cell;
        EXPECT_EQ(lines[0].args[1], middle - 12);
        EXPECT_EQ(lines[4].args[1], middle + 12);
        EXPECT_GE(chars[0].args[0], lines[0].args[0]) << "the clef stands on the staff";
    }
    Current().artist = previous;
}
