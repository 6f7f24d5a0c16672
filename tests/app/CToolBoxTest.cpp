// Palettes: what presses, double clicks and keys make of the current tool record, the palette cells of the
// articulation, jazz and guitar palettes, the expression palette's paging, and the buttons' tool tips.
#include "tests/app/PaletteTestSupport.h"

#include <string>
#include <vector>

#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "platform/app/CPaintDC.h"
#include "platform/res/StringTable.h"
#include "score/CVesDoc.h"
#include "tests/support/PaletteDoubles.h"
#include "tests/support/ScoreBuilders.h"

using namespace palettetest;

namespace {

class ToolBoxes : public PaletteTest {
protected:
    // The tip a palette gives for a command, as the tool bar asks for it.
    static std::string Tip(CToolBox& box, UINT id)
    {
        TOOLTIPTEXT tip;
        tip.hdr.code = TTN_NEEDTEXT;
        tip.hdr.idFrom = id;
        // SendMessage returns only after the palette has answered, so a local structure can carry
        // the reply.
        box.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&tip));
        // The answer is either a pointer in lpszText or text in szText. It is copied into a string
        // before the structure goes out of scope.
        return tip.lpszText ? tip.lpszText : tip.szText;
    }
};

// One step on the notes palette: a press (count 1), a double click (count 2) or a typed key.
struct Step {
    // A fourth kind, 'c', sends value to the frame as a WM_COMMAND id instead of a button index.
    char kind; // 'p' press, 'd' double click, 'k' key
    int value;
};

// The steps of one case and the tool record expected after the last of them. The selected value is
// also the expected palette cell and tool button image.
struct NoteCase {
    const char* name;
    std::vector<Step> steps;
    int16_t noteValue, entryMode;
    uint16_t dots;
    int16_t tuplet;
    uint8_t grace, caution;
    int selected;
};

} // namespace

TEST_F(ToolBoxes, NotePalettePressesAndKeysSetTheCurrentTool)
{
    // Plain note entry is expected as kToolNotes in entryMode, the same constant that the tool
    // field holds; rests and accidentals have modes of their own.
    constexpr int16_t kNote = kToolNotes, kRest = kEntryRest, kAcc = kEntryAccidental;
    // Buttons 10, 21 and 32 set one, two and three dots: 21 after 10 gives two, not three. A rest
    // lies 11 buttons after its note, so R goes from 4 to 15 and from 16 back to 5. Command 1031
    // selects button 30, so an id is not always the first id plus the index.
    const NoteCase cases[] = {
        { "single dot twice", { { 'p', 3 }, { 'p', 10 }, { 'p', 10 } }, 3, kNote, 0, 0, 0, 0, 3 },
        { "double dots after single", { { 'p', 10 }, { 'p', 21 } }, 3, kNote, 2, 0, 0, 0, 3 },
        { "triple dots", { { 'p', 32 } }, 3, kNote, 3, 0, 0, 0, 3 },
        { "a value clears dots, tuplet, grace",
          { { 'p', 10 }, { 'p', 20 }, { 'p', 9 }, { 'p', 5 } },
          5,
          kNote,
          0,
          0,
          0,
          0,
          5 },
        { "dots clear the tuplet", { { 'p', 9 }, { 'p', 10 } }, 3, kNote, 1, 0, 0, 0, 3 },
        { "tuplet armed then disarmed", { { 'p', 9 }, { 'p', 9 } }, 3, kNote, 0, 0, 0, 0, 3 },
        { "sharp then a dot gives the quarter note", { { 'p', 22 }, { 'p', 10 } }, 3, kNote, 1, 0, 0, 0, 3 },
        { "caution flat", { { 'p', 28 } }, 28, kAcc, 0, 0, 0, 1, 28 },
        { "double sharp caution carries 1031", { { 'c', 1031 } }, 30, kAcc, 0, 0, 0, 1, 30 },
        { "grace on a rest gives its note", { { 'p', 15 }, { 'p', 20 } }, 4, kNote, 0, 0, 1, 0, 4 },
        { "R from a note to its rest", { { 'p', 4 }, { 'k', 'r' } }, 15, kRest, 0, 0, 0, 0, 15 },
        { "R from a rest to its note", { { 'p', 16 }, { 'k', 'R' } }, 5, kNote, 0, 0, 0, 0, 5 },
        { "digit 8 is the eighth", { { 'k', '8' } }, 4, kNote, 0, 0, 0, 0, 4 },
        { "digit 6 is the sixteenth", { { 'k', '6' } }, 5, kNote, 0, 0, 0, 0, 5 },
        { "digit 7 has no value", { { 'p', 2 }, { 'k', '7' } }, 2, kNote, 0, 0, 0, 0, 2 },
        { "S, F and N are accidentals", { { 'k', 's' }, { 'k', 'F' }, { 'k', 'n' } }, 24, kAcc, 0, 0, 0, 0, 24 },
        { "3 and T arm the default tuplet", { { 'k', '3' } }, 3, kNote, 0, 3, 0, 0, 3 },
        { "a double click on the tuplet arms a triplet", { { 'd', 9 } }, 3, kNote, 0, 3, 0, 0, 3 },
        { "G toggles grace", { { 'k', 'g' }, { 'k', 'G' }, { 'k', 'g' } }, 3, kNote, 0, 0, 1, 0, 3 },
    };
    for (const NoteCase& c : cases) {
        // Each case starts from a blank record with button 3 pressed, which is why rows that never
        // choose a value still expect note value 3.
        CurrentTool() = CurrentToolRecord {};
        palettes.notes.SelectButton(3);
        // Five differs from the 3 expected after a double click on the tuplet, so that row cannot
        // pass by arming the default. The row for the typed 3 is picked out by its name and gets a
        // default of 3.
        DefaultTupletNumber() = 5;
        if (std::string(c.name).find("3 and T") != std::string::npos)
            DefaultTupletNumber() = 3;
        for (const Step& s : c.steps) {
            // Set before every step, so a double click does not carry over into the next press.
            g_clickCount = s.kind == 'd' ? 2 : 1;
            // OnKey reports whether the key was taken. The digit 7 stands for no note value, so it
            // must be refused and leave the record alone.
            if (s.kind == 'k')
                EXPECT_EQ(bar.OnKey(static_cast<UINT>(s.value)), s.value == '7' ? FALSE : TRUE) << c.name;
            else if (s.kind == 'c')
                frame->SendMessage(WM_COMMAND, static_cast<WPARAM>(s.value), 0);
            else
                palettes.notes.SelectButton(s.value);
        }
        const CurrentToolRecord& t = CurrentTool();
        // Rests and accidentals remain part of the notes tool; only entryMode tells them apart.
        EXPECT_EQ(t.tool, kToolNotes) << c.name;
        EXPECT_EQ(t.noteValue, c.noteValue) << c.name;
        EXPECT_EQ(t.entryMode, c.entryMode) << c.name;
        EXPECT_EQ(t.dots, c.dots) << c.name;
        EXPECT_EQ(t.tupletNumber, c.tuplet) << c.name;
        EXPECT_EQ(t.grace, c.grace) << c.name;
        EXPECT_EQ(t.caution, c.caution) << c.name;
        // The choice shows in four places that must agree: the palette's selection, the record's
        // cell, the checked button and the image on the tool bar.
        EXPECT_EQ(palettes.notes.GetSelected(), c.selected) << c.name;
        EXPECT_EQ(t.paletteCell, c.selected) << c.name;
        EXPECT_TRUE(palettes.notes.IsButtonChecked(c.selected)) << c.name;
        // This button is checked for exactly one dot, so the double and triple dot cases expect it
        // unchecked.
        EXPECT_EQ(palettes.notes.IsButtonChecked(CNoteTools::kSingleDot), c.dots == 1) << c.name;
        EXPECT_EQ(palettes.notes.IsButtonChecked(CNoteTools::kGrace), c.grace != 0) << c.name;
        EXPECT_EQ(bar.GetToolButton(kToolNotes)->GetImageIndex(), c.selected) << c.name;
    }
}

TEST_F(ToolBoxes, AClickOnAPaletteButtonReachesTheToolRecordThroughItsCommand)
{
    frame->ShowControlBar(&palettes.notes, TRUE, FALSE);
    apptest::Pump();
    RECT r {};
    palettes.notes.GetItemRect(6, &r);
    // The middle of the button, so that the click does not depend on borders.
    ScriptedInput().Click(palettes.notes.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    apptest::Pump();
    EXPECT_EQ(CurrentTool().tool, kToolNotes);
    EXPECT_EQ(CurrentTool().noteValue, 6);
    // Button 6 sends command 1006. One click must give one command and one notice of the tool
    // change, not a second from the record being updated.
    EXPECT_EQ(frame->Count(1006), 1);
    EXPECT_EQ(frame->Count(kCmdToolChanged), 1);
}

TEST_F(ToolBoxes, TheFloatingNotesPaletteKeepsItsGroupsInColumnsAsItsPopUpDoes)
{
    CToolBox& notes = palettes.notes;
    frame->ShowControlBar(&notes, TRUE, FALSE);
    apptest::Pump();
    // Three columns of 11 hold buttons 0 to 32, and a button's index is its column times 11 plus
    // its row: button 20 is column 1, row 9.
    ASSERT_EQ(notes.GetRows(), 11);
    RECT first {};
    notes.GetItemRect(0, &first);
    const int width = first.right - first.left;
    const int height = first.bottom - first.top;
    struct Case {
        int button, column, row;
    };
    // Values, rests and accidentals each down a column, the dot buttons at their feet.
    const Case cases[] = { { 3, 0, 3 },   { 9, 0, 9 },   { 10, 0, 10 }, { 11, 1, 0 },  { 14, 1, 3 },
                           { 20, 1, 9 },  { 21, 1, 10 }, { 22, 2, 0 },  { 31, 2, 9 },  { 32, 2, 10 } };
    for (const Case& c : cases) {
        RECT r {};
        notes.GetItemRect(c.button, &r);
        EXPECT_EQ(r.left, first.left + c.column * width) << c.button;
        EXPECT_EQ(r.top, first.top + c.row * height) << c.button;
        // Drawing and hit testing have to use the same layout, so the middle of each rectangle
        // must lead back to its button.
        EXPECT_EQ(notes.HitTest(POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 }), c.button) << c.button;
    }
    RECT client {};
    notes.GetClientRect(&client);
    // Only lower bounds, as the client area may have a margin around the cells.
    EXPECT_GE(client.right - client.left, 3 * width);
    EXPECT_GE(client.bottom - client.top, 11 * height);
}

TEST_F(ToolBoxes, PaletteCellsOfArticulationsJazzAndGuitar)
{
    struct Case {
        CToolBox* box;
        int button;
        uint16_t tool;
        int16_t cell, mode;
    };
    // Articulation cells start at 15 and jazz cells at 70, so articulation button 32 gives 47. The
    // guitar palette has eight modes to a cell: button 10 gives 230 + 10 / 8 = 231 with mode 10 %
    // 8 = 2. Clefs and tablature use the button index itself.
    const Case cases[] = {
        { &palettes.articulations, 0, kToolArticulations, 15, 0 },
        { &palettes.articulations, 32, kToolArticulations, 47, 0 },
        { &palettes.jazz, 0, kToolJazz, 70, 0 },
        { &palettes.jazz, 11, kToolJazz, 81, 0 },
        { &palettes.guitar, 0, kToolGuitar, 230, 0 },
        { &palettes.guitar, 7, kToolGuitar, 230, 7 },
        { &palettes.guitar, 10, kToolGuitar, 231, 2 },
        { &palettes.guitar, 16, kToolGuitar, 232, 0 },
        { &palettes.guitar, 25, kToolGuitar, 233, 1 },
        { &palettes.clefs, 4, kToolClefs, 4, 0 },
        { &palettes.tablature, 12, kToolTablature, 12, 0 },
    };
    for (const Case& c : cases) {
        c.box->SelectCommand(c.box->GetFirstId() + static_cast<UINT>(c.button));
        const std::string name = std::to_string(c.tool) + " button " + std::to_string(c.button);
        EXPECT_EQ(CurrentTool().tool, c.tool) << name;
        EXPECT_EQ(CurrentTool().paletteCell, c.cell) << name;
        EXPECT_EQ(CurrentTool().entryMode, c.mode) << name;
        EXPECT_TRUE(c.box->IsButtonChecked(c.button)) << name;
    }
    // Leaving a tool unchecks its palette; coming back checks its choice again.
    palettes.clefs.SelectButton(2);
    bar.SetCurrentTool(kToolSelect);
    EXPECT_FALSE(palettes.clefs.IsButtonChecked(2));
    // No cell is passed here, so the 2 expected below has to come from what the palette
    // remembered.
    bar.SetCurrentTool(kToolClefs);
    EXPECT_TRUE(palettes.clefs.IsButtonChecked(2));
    EXPECT_EQ(CurrentTool().paletteCell, 2);
}

TEST_F(ToolBoxes, ScrollingTheExpressionPaletteKeepsItsEntrySelected)
{
    // The palette shows 16 entries between its two scroll buttons, so with 40 entries the largest
    // offset is 40 - 16 = 24.
    testsupport::NumberedExpressions library(40);
    CExprTools& expr = palettes.expressions;
    // Button 0 scrolls up, so the entries start at button 1 and button 3 shows entry 2 while the
    // offset is 0.
    expr.SelectButton(3);
    EXPECT_EQ(CurrentTool().tool, kToolExpressions);
    EXPECT_EQ(CurrentTool().paletteCell, 2) << "the library index of button 3";

    struct Page {
        bool down;
        int offset;
        bool shown;
    };
    // A press moves by 16 and is clamped at both ends: 0, 16, then 24 instead of 32 and 24 again;
    // going back, 8, then 0 instead of -8 and 0 again.
    const Page pages[] = { { true, 16, false }, { true, 24, false }, { true, 24, false },
                           { false, 8, false }, { false, 0, true },  { false, 0, true } };
    for (const Page& p : pages) {
        expr.SelectButton(p.down ? expr.GetButtonCount() - 1 : 0);
        EXPECT_EQ(expr.GetScrollOffset(), p.offset);
        // The selected index moves against the offset and may leave the palette: at offset 16
        // entry 2 is button 2 - 16 + 1 = -13. IsButtonChecked must answer false for such an index.
        EXPECT_EQ(expr.GetScrollOffset() + expr.GetSelected() - 1, 2) << "entry 2 stays chosen at " << p.offset;
        EXPECT_EQ(expr.IsButtonChecked(expr.GetSelected()), p.shown) << p.offset;
        // Leaves out the first and last buttons, which scroll and show no entry.
        for (int i = 1; i < expr.GetButtonCount() - 1; ++i) {
            if (i != expr.GetSelected()) {
                EXPECT_FALSE(expr.IsButtonChecked(i)) << i << " at " << p.offset;
            }
        }
    }
    // Down twice, then a choice: the palette cell is the library index.
    expr.SelectButton(expr.GetButtonCount() - 1);
    expr.SelectButton(5);
    // One press down from offset 0 gives 16, so button 5 stands for entry 20.
    EXPECT_EQ(CurrentTool().paletteCell, 16 + 5 - 1);
    EXPECT_EQ(expr.EntryOf(5), 20);
}

TEST_F(ToolBoxes, APersonsDoubleClickOnAnExpressionCellEditsItsEntry)
{
    testsupport::NumberedExpressions library(20);
    CExprTools& expr = palettes.expressions;
    frame->ShowControlBar(&expr, TRUE, FALSE);
    apptest::Pump();
    RECT r {};
    expr.GetItemRect(3, &r);
    ScriptedInput().DoubleClick(expr.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    apptest::Pump();
    // The first click of the pair selects the entry and the second edits it, so the list must hold
    // a single 2.
    EXPECT_EQ(library.edited, (std::vector<int> { 2 })) << "the entry of button 3, edited once";
    EXPECT_EQ(CurrentTool().paletteCell, 2);
}

TEST_F(ToolBoxes, ASmallLibraryDoesNotScroll)
{
    testsupport::NumberedExpressions library(10);
    // Ten entries fit in the 16 cells, so the down button has nowhere to go.
    palettes.expressions.SelectButton(palettes.expressions.GetButtonCount() - 1);
    EXPECT_EQ(palettes.expressions.GetScrollOffset(), 0);
}

TEST_F(ToolBoxes, ToolTipsComeFromTheCommandStrings)
{
    testsupport::NumberedExpressions library(20);
    // Tips are asked for by command id, not by position. Together with 1030 and 1031 below, this
    // pair pins down which string belongs to which id.
    EXPECT_EQ(Tip(palettes.clefs, 2108), "Percussion Clef");
    EXPECT_EQ(Tip(palettes.clefs, 2107), "Percussion Clef 2");
    EXPECT_EQ(Tip(palettes.notes, 1031), "Double Sharp Caution");
    EXPECT_EQ(Tip(palettes.notes, 1030), "Double Flat Caution");
    EXPECT_EQ(Tip(palettes.tablature, 1522), "22nd Fret");
    EXPECT_EQ(Tip(palettes.expressions, 2400), "Scroll Up");
    EXPECT_EQ(Tip(palettes.expressions, 2401), "Expr 0");
    EXPECT_EQ(Tip(palettes.expressions, 2416), "Expr 15");
    // With 20 entries the offset stops at 20 - 16 = 4, so the first cell shows entry 4 and the
    // last entry 19.
    palettes.expressions.SelectButton(palettes.expressions.GetButtonCount() - 1);
    EXPECT_EQ(Tip(palettes.expressions, 2401), "Expr 4");
    EXPECT_EQ(Tip(palettes.expressions, 2416), "Expr 19");
    testsupport::NumberedExpressions shorter(3);
    // The up button brings the offset back to 0 from 4. Command 2404 is then entry 3, one past the
    // last of the three, and must give an empty tip.
    palettes.expressions.SelectButton(0);
    EXPECT_EQ(Tip(palettes.expressions, 2404), "") << "no tip beyond the library";
}

TEST_F(ToolBoxes, IndexesOutsideThePaletteAreIgnored)
{
    CToolBox& box = palettes.groups;
    // One below the first index, one past the last, and one far outside.
    for (int index : { -1, box.GetButtonCount(), 1000 }) {
        box.CheckButton(index, TRUE);
        box.EnableButton(index, FALSE);
        box.SetButtonImage(index, 3);
        EXPECT_FALSE(box.IsButtonEnabled(index)) << index;
        EXPECT_FALSE(box.IsButtonChecked(index)) << index;
    }
    // Disabling an index outside the palette must not be clamped onto button 0.
    EXPECT_TRUE(box.IsButtonEnabled(0));
}

TEST_F(ToolBoxes, PenChoicesChangeThePenAndReachTheDocumentOnlyWhenOneIsOpen)
{
    struct Case {
        // The button opens a pop-up, column is the cell to release over in it, and command is what
        // an open document should receive. The two opacity cells have their ids in reverse: cell 0
        // sends 4831 and cell 1 sends 4830.
        int button;
        int column;
        UINT command;
    };
    const Case cases[] = { { CGrafTools::kLineStyle, 2, 4803 }, { CGrafTools::kThickness, 2, 4812 },
                           { CGrafTools::kThickness, 6, 4816 }, { CGrafTools::kOpacity, 0, 4831 },
                           { CGrafTools::kOpacity, 1, 4830 },   { CGrafTools::kArrows, 3, 4835 } };
    // Label cells are as wide as their widest label needs.
    auto cellWidth = [&](int button) {
        // Line styles and thicknesses are drawn in cells of a fixed width, so nothing has to be
        // measured.
        if (button != CGrafTools::kOpacity && button != CGrafTools::kArrows)
            return 32;
        CClientDC dc(frame);
        CDrawDCScope scope(&dc);
        m_artist.PushFont();
        m_artist.SetFontSpec(GetDefaultFonts().label);
        int width = 32;
        // Measures the labels in the label font, adds 4 for spacing and never goes below 32. The
        // result has to match the pop-up's own cells, or the pointer would land in the wrong
        // column.
        for (UINT id : button == CGrafTools::kOpacity ? std::vector<UINT> { 7010, 7011 }
                                                      : std::vector<UINT> { 7000, 7001, 7002, 7003 }) {
            std::string label;
            LoadStringResource(id, label);
            width = std::max(width, m_artist.GetTextWidth(label.c_str()) + 4);
        }
        m_artist.PopFont();
        return width;
    };
    std::unique_ptr<CVesDoc> document = fixture::MakeFixtureDocument();
    // The pen must change in both rounds, but the command is expected only in the second, when a
    // document is open.
    for (bool open : { false, true }) {
        bar.SetDocument(open ? document.get() : nullptr);
        for (const Case& c : cases) {
            // Cleared for every case, so that the count covers this choice alone.
            frame->commands.clear();
            const POINT at { 120, 80 };
            // The hold, moves and release are scripted before ChoosePen is called, because it
            // returns only once the choice is made. The hold starts outside the pop-up, so the
            // choice is a drag into it.
            HoldAt(POINT { 20, 20 });
            // Four pixels inside the cell's left edge: for line style column 2, 120 + 2 * 32 + 4 =
            // 188.
            const int x = at.x + c.column * cellWidth(c.button) + 4;
            ScriptedInput().MoveTo(x, at.y + 8).MoveTo(x + 1, at.y + 8);
            ScriptedInput().Release();
            ASSERT_TRUE(palettes.graphics.ChoosePen(c.button, at)) << c.command;
            EXPECT_EQ(frame->Count(c.command), open ? 1 : 0) << c.command;
        }
    }
    // What the last case of each kind left behind: thickness cell 6 replaced cell 2, and opacity
    // cell 1 replaced cell 0.
    EXPECT_EQ(GraphicsPen().lineStyle, 2);
    EXPECT_EQ(GraphicsPen().thickness, 60) << "cell 6 is three points";
    EXPECT_EQ(GraphicsPen().opacity, 1);
    EXPECT_EQ(GraphicsPen().arrows, 3);
    EXPECT_EQ(CGrafTools::ThicknessCell(GraphicsPen().thickness), 6);
    // Every cell's thickness must map back to the same cell, or the pop-up would mark the wrong
    // one.
    for (int cell = 0; cell < 12; ++cell)
        EXPECT_EQ(CGrafTools::ThicknessCell(CGrafTools::CellThickness(cell)), cell) << cell;
    // The document is local to this test, so the bar must drop its pointer before the document is
    // destroyed.
    bar.SetDocument(nullptr);
}
