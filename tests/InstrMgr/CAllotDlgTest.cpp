// The Allotment Table dialog driven by a scripted user: a click opens the editor over a cell, typed hundredths
// store the smallest table value that shows them, the arrow keys walk the grid (wrapping between rows), and
// EditTable hands the table in and back only on OK.
#include "tests/app/AppTestSupport.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "InstrMgr/CAllotDlg.h"
#include "InstrMgr/CAllotLib.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/ScriptedInput.h"
#include "score/AllotTable.h"
#include "score/CPreferences.h"

namespace fs = std::filesystem;
using namespace apptest;

namespace {

// The dialog's grid is the stored table turned on its side: a dialog column is a table row of four
// values, and a dialog row picks the value in it. Row 2, column 6 is value 6 * 4 + 2 = 26, at byte
// 52.
int Cell(const BYTE* table, int row, int column)
{
    return LoadI16(table + (column * 4 + row) * 2);
}

// Gives each test its own library, a built-in table to edit and an empty folder pair. Preferences,
// library folders, the library record, the dialog responder and the scripted input live outside
// the fixture, so what one test leaves there would reach the next.
class AllotDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(CAllotDlg::RegisterTemplate());
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        m_dir = fs::temp_directory_path() / ("brevano-allotdlg-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        GetPreferences().SetDefaults();
        // Has to follow SetDefaults, which would otherwise be free to overwrite it.
        GetPreferences().SetAutoSaveLibraries(false);
        GetLibraryRecord(LibraryKind::kAllotment) = CFileRecord {};
        SetBuiltInAllotTable(m_table);
    }
    void TearDown() override
    {
        // The responder left by Run still holds steps that refer to locals of the finished test,
        // so it must go before another dialog can call it.
        SetDialogResponder({});
        ScriptedInput().Clear();
        GetPreferences().SetDefaults();
        SetLibraryFolders({}, {});
        fs::remove_all(m_dir);
        AppTest::TearDown();
    }

    // Runs the dialog on m_table; each step answers one turn (it may queue scripted input, which runs before the
    // next turn), and the turn after the last presses `end`.
    BOOL Run(std::vector<std::function<void(const DialogTurn&, CAllotDlg&)>> steps, int end = IDOK)
    {
        // The steps are captured by value because the responder stays installed after Run returns.
        // With two steps, turns 0 and 1 run them and turn 2 presses `end`. The cast holds only
        // while CAllotDlg is the one dialog opened under this responder.
        SetDialogResponder([steps, end](const DialogTurn& t) {
            auto& dlg = *static_cast<CAllotDlg*>(t.dialog);
            if (t.turn < static_cast<int>(steps.size()))
                steps[static_cast<size_t>(t.turn)](t, dlg);
            else
                PressDialogButton(t.hwnd, end);
        });
        return m_library.EditTable(m_table);
    }
    static void ClickCell(const DialogTurn& t, const CAllotDlg& dlg, int row, int column)
    {
        const RECT cell = dlg.GetCellRect(row, column);
        ScriptedInput().Click(t.hwnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    fs::path m_dir;
    CAllotLib m_library;
    BYTE m_table[kAllotTableSize] {};
};

TEST(AllotValues, HundredthsBecomeTheSmallestValueThatShowsThem)
{
    struct Case {
        int hundredths;
        int stored;
        const char* shown;
    };
    // One stored unit is 5 hundredths, and a remainder rounds up: 101 / 5 = 20.2 becomes 21, shown
    // as 1.05, while 100 divides evenly and stays 20.
    for (const Case c : { Case { 101, 21, "1.05" }, Case { 100, 20, "1.00" }, Case { 104, 21, "1.05" },
                          Case { 25, 5, "0.25" }, Case { 1600, 320, "16.00" }, Case { 333, 67, "3.35" } }) {
        SCOPED_TRACE(c.hundredths);
        EXPECT_EQ(CAllotDlg::FromHundredths(c.hundredths), c.stored);
        EXPECT_EQ(CAllotDlg::FormatSpaces(c.stored), c.shown);
    }
}

TEST_F(AllotDlgTest, ATypedValueGoesIntoTheClickedCell)
{
    struct Case {
        const char* typed;
        int row;
        int column;
        int stored;
    };
    // "0.1" would be 2 units but is raised to 5, which is 0.25. "16" is still accepted, as 16 * 20
    // = 320. With nothing typed the cell ends at 60.
    for (const Case c : { Case { "1.01", 0, 2, 21 }, Case { "0.1", 1, 0, 5 }, Case { "16", 2, 6, 320 },
                          // The second 9 would pass the range: the entry keeps 9.00.
                          Case { "99", 2, 5, 180 }, Case { "", 1, 3, 60 } }) {
        SCOPED_TRACE(c.typed);
        SetBuiltInAllotTable(m_table);
        // The library outlives the loop pass, so the flag from the previous case has to be
        // cleared.
        m_library.SetModified(false);
        int editRow = -1;
        int editColumn = -1;
        // The click and the typing are only queued here and run before the next turn, so the edit
        // position can be read no earlier than the second step.
        const BOOL ok = Run({ [&](const DialogTurn& t, CAllotDlg& dlg) {
                                 ClickCell(t, dlg, c.row, c.column);
                                 ScriptedInput().Type(c.typed);
                             },
                              [&](const DialogTurn&, CAllotDlg& dlg) {
                                  editRow = dlg.GetEditRow();
                                  editColumn = dlg.GetEditColumn();
                              } });
        EXPECT_TRUE(ok);
        EXPECT_EQ(editRow, c.row);
        EXPECT_EQ(editColumn, c.column);
        EXPECT_EQ(Cell(m_table, c.row, c.column), c.stored);
        BYTE builtIn[kAllotTableSize];
        SetBuiltInAllotTable(builtIn);
        // OK alone does not mark the library modified; the cell must end up different from its
        // built-in value.
        EXPECT_EQ(m_library.IsModified(), Cell(builtIn, c.row, c.column) != c.stored);
        int changed = 0;
        for (int i = 0; i < kAllotTableSize; ++i)
            changed += m_table[i] != builtIn[i] ? 1 : 0;
        // The count is in bytes and a cell has two: a change may touch just the low byte, or both.
        EXPECT_LE(changed, 2) << "one cell at most";
    }
}

TEST_F(AllotDlgTest, ArrowKeysWalkTheGridAndWrapBetweenRows)
{
    struct Case {
        int row;
        int column;
        int key;
        int toRow;
        int toColumn;
    };
    // Right from the last cell goes round to the first, but Left from the first goes to the end of
    // the same row, not to the last cell. Up in the top row and Down in the bottom row stay put.
    const Case cases[] = {
        { 2, 6, VK_RIGHT, 0, 0 }, { 0, 6, VK_RIGHT, 1, 0 }, { 1, 2, VK_RIGHT, 1, 3 }, { 1, 0, VK_LEFT, 0, 6 },
        { 0, 0, VK_LEFT, 0, 6 },  { 2, 4, VK_LEFT, 2, 3 },  { 0, 3, VK_UP, 0, 3 },    { 2, 3, VK_UP, 1, 3 },
        { 2, 5, VK_DOWN, 2, 5 },  { 0, 5, VK_DOWN, 1, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column) + " key " + std::to_string(c.key));
        int row = -1;
        int column = -1;
        // Three turns are needed: the click opens the editor, the key then moves it, and the third
        // step reads where it landed. Cancel keeps m_table the same for the next case.
        Run({ [&](const DialogTurn& t, CAllotDlg& dlg) { ClickCell(t, dlg, c.row, c.column); },
              [&](const DialogTurn&, CAllotDlg&) { ScriptedInput().Key(c.key); },
              [&](const DialogTurn&, CAllotDlg& dlg) {
                  row = dlg.GetEditRow();
                  column = dlg.GetEditColumn();
              } },
            IDCANCEL);
        EXPECT_EQ(row, c.toRow);
        EXPECT_EQ(column, c.toColumn);
    }
}

TEST_F(AllotDlgTest, AnArrowKeyAppliesTheTypedValueFirst)
{
    Run({ [&](const DialogTurn& t, CAllotDlg& dlg) {
        ClickCell(t, dlg, 2, 6);
        // All of this input runs within one turn. The arrow stores 2.5 as 50 and wraps from the
        // last cell to the first, where "3" replaces the old value instead of being added to it,
        // and OK stores it as 60.
        ScriptedInput().Type("2.5").Key(VK_RIGHT).Type("3");
    } });
    EXPECT_EQ(Cell(m_table, 2, 6), 50) << "triplet sixty-fourth";
    EXPECT_EQ(Cell(m_table, 0, 0), 60) << "plain whole, where the right arrow went";
}

TEST_F(AllotDlgTest, CancelLeavesTheTableAndOkWithoutAGivenTableEditsTheCurrentOne)
{
    BYTE before[kAllotTableSize];
    std::memcpy(before, m_table, kAllotTableSize);
    EXPECT_FALSE(Run({ [&](const DialogTurn& t, CAllotDlg& dlg) {
                         ClickCell(t, dlg, 0, 3);
                         ScriptedInput().Type("5");
                     } },
                     IDCANCEL));
    EXPECT_EQ(std::memcmp(before, m_table, kAllotTableSize), 0);

    // Edit works on the shared current table, so its bytes are saved here and put back at the end
    // for later tests.
    BYTE kept[kAllotTableSize];
    std::memcpy(kept, GetCurrentAllotTable(), kAllotTableSize);
    // Run would call EditTable with m_table, so this path through Edit needs its own responder:
    // turn 0 queues the click and the text, and the following turn presses OK once they have run.
    SetDialogResponder([](const DialogTurn& t) {
        auto& dlg = *static_cast<CAllotDlg*>(t.dialog);
        if (t.turn == 0) {
            const RECT cell = dlg.GetCellRect(0, 3);
            ScriptedInput().Click(t.hwnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2).Type("5");
        } else {
            PressDialogButton(t.hwnd, IDOK);
        }
    });
    EXPECT_TRUE(m_library.Edit());
    // 5 spaces * 20 units = 100.
    EXPECT_EQ(Cell(GetCurrentAllotTable(), 0, 3), 100);
    std::memcpy(GetCurrentAllotTable(), kept, kAllotTableSize);
}

} // namespace
