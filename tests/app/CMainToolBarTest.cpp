// The main tool bar: the tool keys with the tool they return to, a press held on a palette button that opens the
// palette as a pop-up, and a short press that only makes the tool current.
#include "tests/app/MainToolBarFixture.h"

#include <string>
#include <vector>

#include "foundation/Ticks.h"
#include "platform/shell/SystemMetrics.h"

using namespace palettetest;

TEST_F(MainToolBar, StartsWithTheSelectionToolAndTheQuarterNote)
{
    EXPECT_EQ(CurrentTool().tool, kToolSelect);
    EXPECT_EQ(CurrentTool().noteValue, 3);
    EXPECT_EQ(bar.GetToolButton(kToolNotes)->GetImageIndex(), 3);
    EXPECT_EQ(palettes.expressions.GetSelected(), 1);
    EXPECT_EQ(bar.GetPreviousTool(), CMainToolBar::kNoTool);
    EXPECT_TRUE(bar.GetToolButton(kToolSelect)->IsPressed());
    EXPECT_EQ(bar.GetToolButton(kToolCapture), nullptr);
    EXPECT_EQ(bar.GetToolButton(kToolGuitar)->m_hWnd, nullptr) << "the guitar tool has no place on the bar";
    // The bar is as long as the buttons laid over it.
    RECT last {}, barRect {};
    bar.GetToolButton(kToolQuantize)->GetWindowRect(&last);
    bar.GetWindowRect(&barRect);
    EXPECT_GE(barRect.right, last.right);
}

TEST_F(MainToolBar, EveryPaletteStartsWhereItCoversNoOther)
{
    // The twelve of the main bar stand 100 pixels apart; the three the Window menu shows (tablature, guitar,
    // graphics: the last three blocks of the order below) are wider and follow on a row of their own, on the
    // screen. Only a palette pulled up to the screen's foot (a screen too low for the row) may cover one of the twelve.
    const int screenBottom = GetSystemMetrics(SM_CYSCREEN);
    ToolBoxSet& p = palettes;
    CToolBox* const order[] = { &p.notes,  &p.groups,   &p.ornaments, &p.articulations, &p.heads,
                                &p.jazz,   &p.dynamics, &p.text,      &p.expressions,   &p.clefs,
                                &p.staves, &p.barlines, &p.tablature, &p.guitar,        &p.graphics };
    constexpr size_t kFirstOfMenu = 12;
    std::vector<RECT> placed;
    for (CToolBox* box : order) {
        ASSERT_NE(box->m_hWndFloat, nullptr) << box->GetFirstId();
        RECT r {};
        ::GetWindowRect(box->m_hWndFloat, &r);
        placed.push_back(r);
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        const bool fromMenu = i >= kFirstOfMenu;
        if (fromMenu) {
            EXPECT_GE(placed[i].top, 0) << order[i]->GetFirstId();
            EXPECT_LE(placed[i].bottom, screenBottom) << order[i]->GetFirstId();
        }
        const bool pulledUp = fromMenu && placed[i].bottom == screenBottom;
        for (size_t k = 0; k < placed.size(); ++k) {
            RECT common {};
            if (k == i || (pulledUp && k < kFirstOfMenu))
                continue;
            EXPECT_FALSE(IntersectRect(&common, &placed[i], &placed[k]))
                << order[i]->GetFirstId() << " covers " << order[k]->GetFirstId();
        }
    }
}

TEST_F(MainToolBar, ToolKeysReturnToThePreviousTool)
{
    struct Case {
        const char* name;
        uint16_t start;
        const char* keys;
        std::vector<uint16_t> tools;
    };
    const Case cases[] = {
        { "C at the selection tool with none remembered", kToolSelect, "C", { kToolSelect } },
        { "C from notes and back", kToolNotes, "CC", { kToolSelect, kToolNotes } },
        { "E from notes and back", kToolNotes, "ee", { kToolEraser, kToolNotes } },
        { "E then C then C", kToolClefs, "ECC", { kToolEraser, kToolSelect, kToolEraser } },
    };
    for (const Case& c : cases) {
        bar.SetCurrentTool(c.start);

        for (size_t i = 0; c.keys[i] != '\0'; ++i) {
            EXPECT_TRUE(bar.OnKey(static_cast<UINT>(c.keys[i]))) << c.name;
            EXPECT_EQ(CurrentTool().tool, c.tools[i]) << c.name << " key " << i;
        }
    }
}

TEST_F(MainToolBar, WithoutAScoreTheToolButtonsAreDisabledAndAPressChangesNothing)
{
    bar.SetDocument(nullptr);
    for (uint16_t tool : { kToolSelect, kToolEraser, kToolNotes, kToolGroups, kToolExpressions, kToolQuantize }) {
        CToolBtn* button = bar.GetToolButton(tool);
        ASSERT_NE(button->m_hWnd, nullptr) << tool;
        EXPECT_FALSE(button->IsWindowEnabled()) << tool;
    }
    CToolBtn* clefs = bar.GetToolButton(kToolClefs);
    ScriptedInput().MoveTo(clefs->m_hWnd, 5, 5).Press().Release();
    apptest::Pump();
    EXPECT_EQ(CurrentTool().tool, kToolSelect);
    bar.SetDocument(document.get());
    EXPECT_TRUE(clefs->IsWindowEnabled());
    ScriptedInput().MoveTo(clefs->m_hWnd, 5, 5).Press().Release();
    apptest::Pump();
    EXPECT_EQ(CurrentTool().tool, kToolClefs);
}

TEST_F(MainToolBar, AShortPressOnlyMakesTheToolCurrent)
{
    CToolBtn* notes = bar.GetToolButton(kToolNotes);
    const int before = palettes.notes.GetSelected();
    ScriptedInput().MoveTo(notes->m_hWnd, 5, 5).Press().Release();
    apptest::Pump();
    EXPECT_EQ(CurrentTool().tool, kToolNotes);
    EXPECT_EQ(frame->Count(kCmdToolChanged), 1);
    EXPECT_EQ(palettes.notes.GetSelected(), before);
    EXPECT_TRUE(notes->IsPressed());
    EXPECT_FALSE(bar.GetToolButton(kToolSelect)->IsPressed());
    EXPECT_EQ(frame->Count(1000 + static_cast<UINT>(before)), 0) << "no palette command";
}

TEST_F(MainToolBar, AClickFollowedAtOnceByAPressBelowTheButtonOpensNoPopUp)
{
    // A busy program: the click on the button and the next press, where the pop-up's cell would be, have all come
    // before the press is judged; that press is released over the cell a little later.
    CToolBtn* notes = bar.GetToolButton(kToolNotes);
    const int before = palettes.notes.GetSelected();
    RECT button {};
    notes->GetWindowRect(&button);
    const int rows = palettes.notes.GetRows();
    const int cell = before == 16 ? 17 : 16;
    const POINT target { button.left + (cell / rows) * 23 + 11, button.bottom + (cell % rows) * 25 + 12 };
    ScriptedInput().MoveTo(notes->m_hWnd, 5, 5).Press().Release().MoveTo(target.x, target.y).Press();
    while (ScriptedInput().RunStep()) {
    }
    ScriptedInput().MoveTo(target.x + 1, target.y).MoveTo(target.x, target.y).MoveTo(target.x + 1, target.y).Release();
    apptest::Pump();
    EXPECT_EQ(CurrentTool().tool, kToolNotes);
    EXPECT_EQ(palettes.notes.GetSelected(), before) << "the short click opened the palette";
}

TEST_F(MainToolBar, APressHeldOnTheNotesButtonOpensItsPaletteAsAPopUp)
{
    CToolBtn* notes = bar.GetToolButton(kToolNotes);
    RECT button {};
    notes->GetWindowRect(&button);
    // The pop-up opens under the button, its cells 23 x 25 down the columns of the palette's rows.
    const int rows = palettes.notes.GetRows();
    ASSERT_EQ(rows, 11);
    const int cell = 16; // the 16th rest: column 1, row 5
    const POINT target { button.left + (cell / rows) * 23 + 11, button.bottom + (cell % rows) * 25 + 12 };
    // Still held on the button after 8 ticks, then dragged onto the cell.
    ScriptedInput().MoveTo(notes->m_hWnd, 5, 5).Press().MoveTo(notes->m_hWnd, 6, 6).MoveTo(target.x, target.y);
    ScriptedInput().Release();
    const DWORD start = GetTicks60();
    apptest::Pump();
    EXPECT_GE(GetTicks60() - start, 8u) << "the pop-up waits for the press to be held";
    EXPECT_EQ(palettes.notes.GetSelected(), cell);
    EXPECT_EQ(CurrentTool().noteValue, cell);
    EXPECT_EQ(CurrentTool().entryMode, kEntryRest);
    EXPECT_EQ(notes->GetImageIndex(), cell);
    EXPECT_EQ(frame->Count(1000 + cell), 0) << "the pop-up selects the command itself";
}

TEST_F(MainToolBar, QuantizeButtonChoosesAValueAndTellsTheApplication)
{
    CToolBtn* quantize = bar.GetToolButton(kToolQuantize);
    RECT button {};
    quantize->GetWindowRect(&button);
    // The pop-up opens 22 pixels below the button's top: one row of six 20 x 20 cells, cell i the value 7 - i.
    const POINT target { button.left + 1 * 20 + 10, button.top + 22 + 10 };
    ScriptedInput()
        .MoveTo(quantize->m_hWnd, 5, 5)
        .Press()
        .MoveTo(target.x, target.y)
        .MoveTo(target.x, target.y)
        .Release();
    apptest::Pump();
    EXPECT_EQ(QuantizeSetting(), 6);
    EXPECT_EQ(frame->Count(kCmdQuantizeChanged), 1);
    EXPECT_EQ(quantize->GetImageIndex(), 6);
}

TEST(PaletteSelectionRouting, OnlyTheCellsThatChangeASelectionGoToTheDocument)
{
    struct Case {
        UINT palette;
        UINT document; // 0: the press only picks the palette's tool
    };
    const Case cases[] = {
        { 1000, 1000 }, // double whole note
        { 1003, 1003 }, // quarter note
        { 1008, 1008 }, // one hundred twenty-eighth
        { 1009, 4909 }, // tuplet: Notes to Tuplet
        { 1010, 0 },    // single dot
        { 1011, 4908 }, // double whole rest: Notes to Rest
        { 1014, 4908 }, // quarter rest
        { 1019, 4908 }, // one hundred twenty-eighth rest
        { 1020, 1020 }, // grace
        { 1021, 0 },    // double dots
        { 1022, 1022 }, // sharp
        { 1023, 1023 }, // flat
        { 1024, 1024 }, // natural
        { 1025, 0 },    // double sharp: picks the accidental for a click
        { 1027, 0 },    // sharp caution
        { 1032, 0 },    // triple dots
        { 1105, 0 },    // a wavy glissando
        { 1106, 1106 }, // the groups palette's tuplet
        { 1107, 0 },    // the tuplet with its dialog: picks the groups tool
        { 1400, 0 },    // a head
        { 2300, 0 },    // a barline
        { 2500, 0 },    // record
        { 999, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainToolBar::SelectionCommand(c.palette), c.document) << c.palette;
}
