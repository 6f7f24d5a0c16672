// The Instrument Library dialog driven by a scripted user clicking in its cells: Insert and Delete on the selected
// row, the handle's click and drag, the range fields that never cross, the clef rules, the port change that Alt
// spreads to later rows of the same output, the names kept to the record's lengths, Tab walking the rows, and
// Cancel giving back the library byte for byte.
#include "tests/app/AppTestSupport.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "InstrMgr/CInstDlg.h"
#include "InstrMgr/CInstLib.h"
#include "InstrMgr/CMenuBox.h"
#include "InstrMgr/MidiPickers.h"
#include "edit/CNumeric.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/ScriptedInput.h"
#include "score/CDevices.h"
#include "score/CPreferences.h"
#include "score/PortRecord.h"
#include "tests/InstrMgr/LibraryTestSupport.h"

namespace fs = std::filesystem;
using namespace apptest;

namespace {

using InstStep = std::function<void(const DialogTurn&, CInstDlg&)>;

// A record of the built-in kind with its names, output and range.
std::vector<BYTE> InstrumentRecord(const char* name, const char* shortName, int port = 0, int channel = 0, int low = 40,
                                   int high = 80)
{
    // Starts as the blank instrument from InitEntry; the arguments then replace only the names,
    // the output and the range.
    std::vector<BYTE> record(InstRecord::kSize);
    CInstLib::InitEntry(record.data());
    // Copies at most one byte less than the field holds and pads a shorter name with zeros; a
    // longer one is cut.
    std::strncpy(reinterpret_cast<char*>(&record[InstRecord::kName]), name, InstRecord::kNameSize - 1);
    std::strncpy(reinterpret_cast<char*>(&record[InstRecord::kShortName]), shortName, InstRecord::kShortNameSize - 1);
    StoreI16(&record[InstRecord::kDevice], static_cast<int16_t>(port));
    StoreI16(&record[InstRecord::kChannel], static_cast<int16_t>(channel));
    StoreI16(&record[InstRecord::kLowNote], static_cast<int16_t>(low));
    StoreI16(&record[InstRecord::kHighNote], static_cast<int16_t>(high));
    return record;
}

std::string Name(const CInstLib& library, int row)
{
    return library.GetName(row);
}

// Reads a 16-bit field at its byte offset. The staff kind is a single byte, so the tests index it
// in the entry directly.
int Field(const CInstLib& library, int row, int offset)
{
    return LoadI16(library.GetEntry(row) + offset);
}

// Each test edits one library through the real dialog. Preferences, library folders, output ports,
// the responder and the input queue are global, so SetUp gives a known start and TearDown puts
// them back.
class InstDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(CInstDlg::RegisterTemplates());
        // The process number keeps test programs that run at the same time out of each other's
        // folder.
        m_dir = fs::temp_directory_path() / ("brevano-instdlg-" + std::to_string(::getpid()));
        // A run that broke off may have left a folder under the same number.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        // The defaults come first, since setting them afterwards would overwrite the auto-save
        // choice.
        GetPreferences().SetDefaults();
        GetPreferences().SetAutoSaveLibraries(false);
    }
    void TearDown() override
    {
        // The replaced responder and menu runner are closures that belong to a finished test, and
        // input still queued would otherwise reach the next dialog.
        SetDialogResponder({});
        SetPickerMenuRunner({});
        ScriptedInput().Clear();
        MidiOutPorts().RemoveAll();
        GetPreferences().SetDefaults();
        // The folders are forgotten before they are deleted, so no setting points at a path that
        // is gone.
        SetLibraryFolders({}, {});
        fs::remove_all(m_dir);
        AppTest::TearDown();
    }

    // Replaces the whole content and then clears the modified flag, so that a later IsModified
    // tells only what the dialog did.
    void Fill(const std::vector<std::vector<BYTE>>& records)
    {
        m_library.RemoveAllEntries();
        for (const auto& record : records)
            m_library.AddEntry(record.data());
        m_library.SetModified(false);
    }

    // Runs the dialog; each step answers one turn (the scripted input it queues runs before the next turn), and
    // the turn after the last presses `end`.
    BOOL Run(std::vector<InstStep> steps, int end = IDOK)
    {
        // Everything is captured by value, so the responder does not depend on this call's
        // variables.
        SetDialogResponder([steps, end](const DialogTurn& t) {
            // The cast is unchecked: every turn is taken to come from the CInstDlg opened below.
            auto& dlg = *static_cast<CInstDlg*>(t.dialog);
            if (t.turn < static_cast<int>(steps.size()))
                steps[static_cast<size_t>(t.turn)](t, dlg);
            else
                PressDialogButton(t.hwnd, end);
        });
        CInstDlg dialog;
        CFileRecord record {};
        // The dialog works on m_library itself, and the result is false when it ends with Cancel.
        return dialog.EditLibrary(m_library, CInstDlg::kTemplateId, record);
    }

    // A click in a cell: its upper or lower half, or its middle.
    static void ClickCell(const DialogTurn& t, const CInstDlg& dlg, int row, int column, int half = 0)
    {
        // The rectangle is asked for at the time of the click, so it fits the rows as they are in
        // that turn. A negative half aims 4 pixels below the top, a positive one 4 above the
        // bottom.
        const RECT cell = dlg.GetCellRect(row, column);
        const int y = half < 0 ? cell.top + 4 : half > 0 ? cell.bottom - 4 : (cell.top + cell.bottom) / 2;
        // This only queues the click; its effect can be seen in the next step, not later in the
        // same one.
        ScriptedInput().Click(t.hwnd, (cell.left + cell.right) / 2, y);
    }

    fs::path m_dir;
    // The steps change it while the dialog is open, so entry pointers should be fetched again
    // after a run.
    CInstLib m_library;
};

TEST_F(InstDlgTest, InsertAndDeleteActOnTheSelectedRow)
{
    // Insert on an empty library: the blank instrument, selected.
    Fill({});
    // -2 is neither a row nor the -1 that stands for no selection, so a step that never ran is
    // noticed.
    int selected = -2;
    // The selection is read one turn later, once the press has been handled.
    Run({ [](const DialogTurn& t, CInstDlg&) { PressDialogButton(t.hwnd, CInstDlg::kInsert); },
          [&](const DialogTurn&, CInstDlg& dlg) { selected = dlg.GetSelectedRow(); } });
    // An ASSERT, because entry 0 is read just below.
    ASSERT_EQ(m_library.GetCount(), 1);
    std::vector<BYTE> blank(InstRecord::kSize);
    CInstLib::InitEntry(blank.data());
    EXPECT_EQ(std::memcmp(m_library.GetEntry(0), blank.data(), InstRecord::kSize), 0);
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(m_library.IsModified());

    // Insert on a selected row: a copy of it without names, before it.
    Fill({ InstrumentRecord("Flute", "Fl."), InstrumentRecord("Oboe", "Ob.", 3, 5, 58, 91) });
    Run({ [](const DialogTurn& t, CInstDlg& dlg) { ClickCell(t, dlg, 1, CInstDlg::kHandleColumn); },
          [&](const DialogTurn& t, CInstDlg& dlg) {
              selected = dlg.GetSelectedRow();
              PressDialogButton(t.hwnd, CInstDlg::kInsert);
          } });
    EXPECT_EQ(selected, 1) << "a click released on its own handle selects the row";
    ASSERT_EQ(m_library.GetCount(), 3);
    EXPECT_EQ(Name(m_library, 1), "");
    EXPECT_EQ(m_library.GetShortName(1), "");
    EXPECT_EQ(Name(m_library, 2), "Oboe");
    // Built anew instead of read from row 2, so an Insert that changed both rows alike would still
    // be caught.
    const std::vector<BYTE> oboe = InstrumentRecord("Oboe", "Ob.", 3, 5, 58, 91);
    // Compares from the end of the short name to the end of the record; the two names, which
    // Insert blanks, are checked above.
    EXPECT_EQ(std::memcmp(m_library.GetEntry(1) + InstRecord::kShortName + InstRecord::kShortNameSize,
                          oboe.data() + InstRecord::kShortName + InstRecord::kShortNameSize,
                          InstRecord::kSize - InstRecord::kShortName - InstRecord::kShortNameSize),
              0)
        << "every other field is the selected row's";

    // Delete of the only row: an empty table and no selection.
    Fill({ InstrumentRecord("Flute", "Fl.") });
    // Three turns are needed: select, delete, and only then read the selection.
    Run({ [](const DialogTurn& t, CInstDlg& dlg) { ClickCell(t, dlg, 0, CInstDlg::kHandleColumn); },
          [](const DialogTurn& t, CInstDlg&) { PressDialogButton(t.hwnd, CInstDlg::kDelete); },
          [&](const DialogTurn&, CInstDlg& dlg) { selected = dlg.GetSelectedRow(); } });
    EXPECT_EQ(m_library.GetCount(), 0);
    EXPECT_EQ(selected, -1);

    // Delete without a selected row removes nothing, however the button was reached.
    Fill({ InstrumentRecord("Flute", "Fl."), InstrumentRecord("Oboe", "Ob.") });
    Run({ [](const DialogTurn& t, CInstDlg&) { PressDialogButton(t.hwnd, CInstDlg::kDelete); } });
    EXPECT_EQ(m_library.GetCount(), 2);
}

TEST_F(InstDlgTest, TheHandleDraggedToAnotherRowMovesTheInstrumentThere)
{
    Fill({ InstrumentRecord("A", "a"), InstrumentRecord("B", "b"), InstrumentRecord("C", "c") });
    Run({ [](const DialogTurn& t, CInstDlg& dlg) {
        // The drag is a single queued action, so both points are worked out before any row moves.
        const RECT from = dlg.GetCellRect(0, CInstDlg::kHandleColumn);
        const RECT to = dlg.GetCellRect(2, CInstDlg::kHandleColumn);
        ScriptedInput().Drag(t.hwnd, POINT { (from.left + from.right) / 2, (from.top + from.bottom) / 2 },
                             POINT { (to.left + to.right) / 2, (to.top + to.bottom) / 2 });
    } });
    // The row is taken out and put in at the target, so the others close up: A, B, C becomes B, C,
    // A. A swap would give C, B, A.
    EXPECT_EQ(Name(m_library, 0), "B");
    EXPECT_EQ(Name(m_library, 1), "C");
    EXPECT_EQ(Name(m_library, 2), "A");
    EXPECT_TRUE(m_library.IsModified());
}

TEST_F(InstDlgTest, LowAndHighNeverCross)
{
    struct Case {
        int column;
        int16_t applied;
        int offset;
        int stored;
    };
    // With a range of 40 to 60, Low may reach 59 and High may go down to 41. So 100 is stored as
    // 59 and 10 as 41, while 45 fits and stays.
    for (const Case c : { Case { CInstDlg::kLowColumn, 100, InstRecord::kLowNote, 59 },
                          Case { CInstDlg::kHighColumn, 10, InstRecord::kHighNote, 41 },
                          Case { CInstDlg::kLowColumn, 45, InstRecord::kLowNote, 45 } }) {
        SCOPED_TRACE(c.column);
        Fill({ InstrumentRecord("Viola", "Va.", 0, 0, 40, 60) });
        // -1 lies outside the expected limits, so a field that never opened fails the check after
        // the run.
        int16_t min = -1;
        int16_t max = -1;
        Run({ [&](const DialogTurn& t, CInstDlg& dlg) { ClickCell(t, dlg, 0, c.column); },
              [&](const DialogTurn&, CInstDlg& dlg) {
                  // Opened by the click queued in the turn before. A failed ASSERT leaves only
                  // this lambda, not the test.
                  ASSERT_NE(dlg.m_activeNumeric, nullptr);
                  min = dlg.m_activeNumeric->m_min;
                  max = dlg.m_activeNumeric->m_max;
                  // The value the field ends with, whatever was dragged or typed, is held to its range.
                  dlg.m_activeNumeric->m_value = c.applied;
              } });
        // Only the limit set by the other field is checked: the maximum for Low and the minimum
        // for High.
        EXPECT_EQ(c.column == CInstDlg::kLowColumn ? max : min, c.column == CInstDlg::kLowColumn ? 59 : 41);
        EXPECT_EQ(Field(m_library, 0, c.offset), c.stored);
    }
}

TEST_F(InstDlgTest, APercussionClefMakesAPercussionStaffInTheSameTransposedClef)
{
    struct Case {
        int column;
        int clef;
        int kind;
        int clefAfter;
        int transposedAfter;
    };
    // Clefs 11 and 12 give staff kind 1 and are copied to the transposed clef. Clef 13 gives kind
    // 2 and clef 1 kind 0, both leaving the transposed clef at 0. Choosing 11 as the transposed
    // clef changes neither the kind nor the main clef.
    for (const Case c : { Case { CInstDlg::kClefColumn, 11, 1, 11, 11 }, Case { CInstDlg::kClefColumn, 12, 1, 12, 12 },
                          Case { CInstDlg::kClefColumn, 13, 2, 13, 0 }, Case { CInstDlg::kClefColumn, 1, 0, 1, 0 },
                          Case { CInstDlg::kTransposedClefColumn, 11, 0, 0, 11 } }) {
        SCOPED_TRACE(c.clef);
        Fill({ InstrumentRecord("Flute", "Fl.") });
        // The choice is made by a direct call, without opening the clef menu.
        Run({ [&](const DialogTurn&, CInstDlg& dlg) { dlg.ChooseClef(c.column, c.clef); } });
        EXPECT_EQ(m_library.GetEntry(0)[InstRecord::kStaffKind], c.kind);
        EXPECT_EQ(Field(m_library, 0, InstRecord::kClef), c.clefAfter);
        EXPECT_EQ(Field(m_library, 0, InstRecord::kTransposedClef), c.transposedAfter);
    }
}

TEST_F(InstDlgTest, AltSpreadsAPortChangeToLaterRowsThatHadTheRowsOldOutput)
{
    MidiOutPorts().RemoveAll();
    MidiOutPorts().AddPort(0, PortRecord::kOutput, 0xFFFF, "Alpha");
    MidiOutPorts().AddPort(1, PortRecord::kOutput, 0xFFFF, "Beta");
    // Stands in for the output menu and picks the item by its text, so the test does not depend on
    // the menu's order. The item stays as it was when no text matches.
    SetPickerMenuRunner([](CMenuBox& box, int, int, int16_t& item) {
        for (int i = 0; i < box.GetCount(); ++i) {
            char text[64] {};
            box.GetItemText(i, text, sizeof text);
            if (std::string(text) == "Beta-2")
                item = static_cast<int16_t>(i);
        }
        return TRUE;
    });
    for (const bool alt : { true, false }) {
        SCOPED_TRACE(alt);
        // The second row differs from the first and is skipped; the walk goes on to the last row.
        Fill({ InstrumentRecord("A", "a", 0, 0), InstrumentRecord("B", "b", 0, 1), InstrumentRecord("C", "c", 0, 0),
               InstrumentRecord("D", "d", 1, 0) });
        Run({ [&](const DialogTurn& t, CInstDlg& dlg) {
            // Input is played in the order queued, so the key goes down before the click and up
            // after it; the click is thus handled with Alt held.
            if (alt)
                ScriptedInput().KeyDown(VK_MENU);
            ClickCell(t, dlg, 0, CInstDlg::kOutputColumn, -1);
            if (alt)
                ScriptedInput().KeyUp(VK_MENU);
        } });
        // Beta-2 is stored as port 1, channel 1, as channels count from 0. An output is port and
        // channel together: B shares A's old port but not its channel, and D the channel but not
        // the port, so neither follows even with Alt.
        const int expected[4][2] = { { 1, 1 }, { 0, 1 }, { alt ? 1 : 0, alt ? 1 : 0 }, { 1, 0 } };
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(Field(m_library, r, InstRecord::kDevice), expected[r][0]) << r;
            EXPECT_EQ(Field(m_library, r, InstRecord::kChannel), expected[r][1]) << r;
        }
    }
}

TEST_F(InstDlgTest, NamesKeepTheirRecordsLengths)
{
    struct Case {
        int half;
        const char* typed;
        const char* name;
        const char* shortName;
    };
    // The long name has 25 characters and its field keeps 31, so six of the ten typed letters fit.
    // The short name has 11 and keeps 15, so four of the eight fit.
    for (const Case c :
         { // Enter on an unchanged long name keeps all of it.
           Case { -1, "", "Contrabass Clarinet in Bb", "Bb Cbs. Cl." },
           Case { -1, "abcdefghij", "Contrabass Clarinet in Bbabcdef", "Bb Cbs. Cl." },
           Case { 1, "abcdefgh", "Contrabass Clarinet in Bb", "Bb Cbs. Cl.abcd" } }) {
        SCOPED_TRACE(c.typed);
        Fill({ InstrumentRecord("Contrabass Clarinet in Bb", "Bb Cbs. Cl.") });
        bool editing = false;
        Run({ [&](const DialogTurn& t, CInstDlg& dlg) { ClickCell(t, dlg, 0, CInstDlg::kNameColumn, c.half); },
              [&](const DialogTurn&, CInstDlg& dlg) {
                  // The upper half of the cell must open the name and the lower half the short
                  // name; checking the half shows that the text goes to the right field.
                  editing = dlg.IsEditingText() && dlg.IsEditingName() == (c.half < 0);
                  // Typed text is added at the end of the name, and Enter puts it into the record.
                  ScriptedInput().Type(c.typed).Key(VK_RETURN);
              } });
        EXPECT_TRUE(editing);
        EXPECT_EQ(Name(m_library, 0), c.name);
        EXPECT_EQ(m_library.GetShortName(0), c.shortName);
    }
}

TEST_F(InstDlgTest, TabMovesTheEditorDownAndShiftTabUpWrappingRound)
{
    Fill({ InstrumentRecord("A", "a"), InstrumentRecord("B", "b"), InstrumentRecord("C", "c") });
    std::vector<int> rows;
    Run({ [](const DialogTurn& t, CInstDlg& dlg) { ClickCell(t, dlg, 2, CInstDlg::kNameColumn, -1); },
          [&](const DialogTurn&, CInstDlg& dlg) {
              // Taken before Tab is queued, so the first number is the row that was clicked.
              rows.push_back(dlg.GetCurrentRow());
              ScriptedInput().Type("x").Key(VK_TAB);
          },
          [&](const DialogTurn&, CInstDlg& dlg) {
              // The row alone could be left over from before; -1 records that no editor is open.
              rows.push_back(dlg.IsEditingText() ? dlg.GetCurrentRow() : -1);
              // Shift has to be held around the Tab, so it goes down before the key and up after
              // it.
              ScriptedInput().KeyDown(VK_SHIFT).Key(VK_TAB).KeyUp(VK_SHIFT);
          },
          [&](const DialogTurn&, CInstDlg& dlg) { rows.push_back(dlg.IsEditingText() ? dlg.GetCurrentRow() : -1); } });
    // Tab goes from the last row, 2, round to 0, and Shift+Tab from 0 back to 2.
    EXPECT_EQ(rows, (std::vector<int> { 2, 0, 2 }));
    EXPECT_EQ(Name(m_library, 2), "Cx") << "Tab put the text in first";
    EXPECT_TRUE(m_library.IsModified());
}

TEST_F(InstDlgTest, CancelGivesBackTheLibraryByteForByte)
{
    Fill({ InstrumentRecord("Flute", "Fl."), InstrumentRecord("Oboe", "Ob."), InstrumentRecord("Horn", "Hn.") });
    // Taken as the saved file's bytes, so the comparison covers every record in full and their
    // order.
    const librarytest::Bytes before = librarytest::Saved(m_library);
    EXPECT_FALSE(Run({ [](const DialogTurn& t, CInstDlg& dlg) { ClickCell(t, dlg, 1, CInstDlg::kHandleColumn); },
                       [](const DialogTurn& t, CInstDlg&) { PressDialogButton(t.hwnd, CInstDlg::kDelete); },
                       [](const DialogTurn& t, CInstDlg& dlg) {
                           // The text is typed without Enter, so the next click comes while the
                           // editor is still open. After the Delete, row 1 of that click is the
                           // Horn.
                           ClickCell(t, dlg, 0, CInstDlg::kNameColumn, -1);
                           ScriptedInput().Type("zz");
                       },
                       [](const DialogTurn& t, CInstDlg& dlg) { ClickCell(t, dlg, 1, CInstDlg::kPercussionColumn); },
                       [](const DialogTurn& t, CInstDlg&) { PressDialogButton(t.hwnd, CInstDlg::kClear); } },
                     IDCANCEL));
    EXPECT_EQ(librarytest::Saved(m_library), before);
    // Fill cleared the flag, and after Cancel it must be clear again in spite of all the edits.
    EXPECT_FALSE(m_library.IsModified());
}

TEST_F(InstDlgTest, ThePercussionDotFillsTheDrumNotesOnlyWhenThereAreNone)
{
    Fill({ InstrumentRecord("Drums", "Dms."), InstrumentRecord("Kit", "Kit") });
    BYTE* kit = m_library.GetEntry(1);
    // Gives the second instrument a single drum note through the pointer into the library. The
    // flag is cleared after it, and the entry is fetched again once the dialog has run.
    kit[InstRecord::kDrums + InstRecord::kDrumKey] = 50;
    m_library.SetModified(false);
    Run({ [](const DialogTurn& t, CInstDlg& dlg) { ClickCell(t, dlg, 0, CInstDlg::kPercussionColumn); },
          [](const DialogTurn& t, CInstDlg& dlg) { ClickCell(t, dlg, 1, CInstDlg::kPercussionColumn); } });
    EXPECT_EQ(m_library.GetEntry(0)[InstRecord::kStaffKind], 1);
    EXPECT_EQ(m_library.GetEntry(1)[InstRecord::kStaffKind], 1);
    EXPECT_EQ(m_library.GetEntry(1)[InstRecord::kDrums + InstRecord::kDrumKey], 50) << "its own notes are kept";
    // The second drum's key is still 0, so nothing was added beside the one note that was there.
    EXPECT_EQ(m_library.GetEntry(1)[InstRecord::kDrums + InstRecord::kDrumSize + InstRecord::kDrumKey], 0);
}

TEST_F(InstDlgTest, ADamagedRecordIsDrawnAndEditedWithinRange)
{
    // Values no editor writes, as a damaged or foreign file may hold them.
    std::vector<BYTE> damaged = InstrumentRecord("Odd", "Od.", 999, 40, 300, -5);
    // Together with the low note 300 and the high note -5, these lie outside what the fields,
    // clefs and drum tables allow, so drawing a cell must not use a stored value as an index
    // unchecked.
    damaged[InstRecord::kStaffKind] = 9;
    StoreI16(&damaged[InstRecord::kClef], 200);
    StoreI16(&damaged[InstRecord::kTransposedClef], -3);
    StoreI16(&damaged[InstRecord::kVoiceCount], 99);
    StoreI16(&damaged[InstRecord::kKeyPlus], -3000);
    StoreI16(&damaged[InstRecord::kTransposition], 3000);
    StoreI16(&damaged[InstRecord::kGMProgram], 500);
    StoreI16(&damaged[InstRecord::kPatch], 500);
    damaged[InstRecord::kDrums + InstRecord::kDrumKey] = 200;
    damaged[InstRecord::kDrums + InstRecord::kDrumHead] = 40;
    // Each number field opens within its range on the held value, and OK stores that value.
    struct Case {
        int column;
        int offset;
        int16_t min, max, value;
    };
    // A low of 300 opens as 126, the most that leaves room for a higher note up to 127. The high
    // note then has 127 as its only value. Voices go from 99 to 8, and the last two from -3000 and
    // 3000 to -36 and 36.
    for (const Case c : { Case { CInstDlg::kLowColumn, InstRecord::kLowNote, 0, 126, 126 },
                          Case { CInstDlg::kHighColumn, InstRecord::kHighNote, 127, 127, 127 },
                          Case { CInstDlg::kVoicesColumn, InstRecord::kVoiceCount, 1, 8, 8 },
                          Case { CInstDlg::kKeyPlusColumn, InstRecord::kKeyPlus, -36, 36, -36 },
                          Case { CInstDlg::kStepsColumn, InstRecord::kTransposition, -36, 36, 36 } }) {
        SCOPED_TRACE(c.column);
        // Filled again for each case, because OK stores the held value over the damaged one.
        Fill({ damaged });
        bool opened = false;
        Run({ [&](const DialogTurn& t, CInstDlg& dlg) {
                 // Draws the table with the raw values before any field has opened; the last step
                 // draws it again with the number field open.
                 dlg.DrawUserItem(CInstDlg::kTable);
                 ClickCell(t, dlg, 0, c.column);
             },
              [&](const DialogTurn&, CInstDlg& dlg) {
                  // If no field opened, this leaves the lambda early and `opened` stays false,
                  // which fails the test after the run.
                  ASSERT_NE(dlg.m_activeNumeric, nullptr);
                  opened = true;
                  EXPECT_EQ(dlg.m_activeNumeric->m_min, c.min);
                  EXPECT_EQ(dlg.m_activeNumeric->m_max, c.max);
                  EXPECT_EQ(dlg.m_activeNumeric->m_value, c.value);
              },
              [](const DialogTurn&, CInstDlg& dlg) { dlg.DrawUserItem(CInstDlg::kTable); } });
        EXPECT_TRUE(opened);
        // Nothing was typed, so the stored number is the held value that the field opened with.
        EXPECT_EQ(Field(m_library, 0, c.offset), c.value);
    }
}

} // namespace
