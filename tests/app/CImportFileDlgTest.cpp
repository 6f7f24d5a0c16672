// The Import File dialog driven as a user would: painting cells by dragging, Alt giving a value to the rows
// below, the split entry, the quantize pop-up, the map-channels box, OK's state, and that it edits a copy.
#include "app/CImportFileDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "foundation/ResString.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/Painting.h"
#include "platform/win/ScriptedInput.h"
#include "score/CPreferences.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/XServerRun.h"

using namespace wintest;

namespace {

// Eight rows of one track each (no channel mapping), all imported and transcribed.
ImportState EightRows()
{
    ImportState state;
    state.format = 1;
    state.measureCount = 4;
    for (int t = 0; t < 8; ++t) {
        ImportRow row;
        row.name = "Track " + std::to_string(t + 1);
        // The file track counts from 1 and the channel from 0, and each track uses just its own
        // channel with its own value, 60 + t, so no two rows are alike.
        row.fileTrack = static_cast<int16_t>(t + 1);
        row.channel = static_cast<BYTE>(t);
        row.channels[static_cast<size_t>(t)].used = 1;
        row.channels[static_cast<size_t>(t)].Add(60 + t);
        state.tracks.push_back(row);
    }
    // The rows are made from the tracks, so this comes after the last track is in. A test that
    // changes a track afterwards has to call it again.
    CMidiImport::BuildRows(&state);
    return state;
}

class ImportFileDlgTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        // The preferences are shared between tests, so each one starts from the defaults and not
        // from what an earlier one left.
        GetPreferences().SetDefaults();
    }
    void TearDown() override
    {
        // The responder made in RunTurns refers to that call's local dialog and actions, which are
        // gone by now; it must not stay set for a later dialog.
        SetDialogResponder({});
        apptest::AppTest::TearDown();
    }
    // Runs the dialog over `state`: the first turn acts, the next presses `finish`. The dialog's state at the
    // end; `ok` takes whether OK was enabled after the first turn.
    using Action = std::function<void(CImportFileDlg&, HWND)>;
    ImportState Run(const ImportState& state, Action act, int finish = IDOK, BOOL* result = nullptr,
                    bool* okEnabled = nullptr)
    {
        return RunTurns(state, { std::move(act) }, finish, result, okEnabled);
    }
    // One action a turn, then `finish` pressed.
    ImportState RunTurns(const ImportState& state, std::vector<Action> acts, int finish = IDOK, BOOL* result = nullptr,
                         bool* okEnabled = nullptr)
    {
        // The dialog is given the state here, and the value returned at the end is the dialog's
        // own, even after Cancel. That lets a test see edits which the caller would never receive.
        CImportFileDlg dialog(state, "song.mid");
        size_t turn = 0;
        // Called once a turn. Each action has a turn to itself, so the input it scripts is handled
        // by the dialog before the next action looks at the cells or `finish` is pressed.
        SetDialogResponder([&](const DialogTurn& t) {
            if (turn < acts.size()) {
                acts[turn++](dialog, t.hwnd);
                return;
            }
            // Read before the button is pressed, while the dialog's window still stands.
            if (okEnabled != nullptr) {
                *okEnabled = ::IsWindowEnabled(::GetDlgItem(t.hwnd, IDOK)) != FALSE;
            }
            PressDialogButton(t.hwnd, finish);
        });
        const BOOL ran = dialog.Run();
        if (result != nullptr) {
            *result = ran;
        }
        return dialog.State();
    }
    // Answers one column over all rows, so that a comparison also covers the rows an action should
    // have left alone.
    static std::vector<int> Column(const ImportState& state, int column)
    {
        std::vector<int> values;
        for (const ImportRow& row : state.rows) {
            values.push_back(CImportFileDlg::CellValue(row, column));
        }
        return values;
    }
};

TEST_F(ImportFileDlgTest, DraggingPaintsTheClickedCellsNewValueOverTheRowsPassed)
{
    // The first cell settles the value: transcribe starts at 1, so its new value 0 is painted over
    // rows 1 to 4, while voices goes from 0 to 1. The second case drags upwards, from row 6 to row
    // 3.
    const struct {
        int column;
        int from, to;
        std::vector<int> expected;
    } cases[] = {
        { CImportFileDlg::kTranscribeColumn, 1, 4, { 1, 0, 0, 0, 0, 1, 1, 1 } },
        { CImportFileDlg::kTrackColumn, 6, 3, { 1, 1, 1, 0, 0, 0, 0, 1 } },
        { CImportFileDlg::kVoicesColumn, 0, 2, { 1, 1, 1, 0, 0, 0, 0, 0 } },
        // The clef after treble is bass; every row passed takes bass.
        { CImportFileDlg::kClefColumn, 2, 5, { 0, 0, 1, 1, 1, 1, 0, 0 } },
    };
    for (const auto& c : cases) {
        const ImportState after = Run(EightRows(), [&c](CImportFileDlg& dialog, HWND hwnd) {
            const POINT first = dialog.CellCentre(c.from, c.column);
            auto& script = ScriptedInput().MoveTo(hwnd, first.x, first.y).Press();
            const int step = c.to > c.from ? 1 : -1;
            // The end is c.to + step so that the last row is included in either direction: 6 to 3
            // stops at 2, and 1 to 4 stops at 5. The first cell is passed again with the button
            // down, which must not change it a second time.
            for (int r = c.from; r != c.to + step; r += step) {
                const POINT p = dialog.CellCentre(r, c.column);
                script.MoveTo(hwnd, p.x, p.y);
            }
            script.Release();
        });
        EXPECT_EQ(Column(after, c.column), c.expected) << "column " << c.column;
    }
}

TEST_F(ImportFileDlgTest, AltGivesTheNewValueToEveryRowBelow)
{
    const ImportState after = Run(EightRows(), [](CImportFileDlg& dialog, HWND hwnd) {
        const POINT p = dialog.CellCentre(5, CImportFileDlg::kTranscribeColumn);
        const POINT q = dialog.CellCentre(2, CImportFileDlg::kClefColumn);
        // Alt stays down over both clicks. The first sets rows 5 to 7 of the transcribe column to
        // 0, the second rows 2 to 7 of the clef column to 1; the rows above each click keep their
        // value.
        ScriptedInput().KeyDown(VK_MENU).Click(hwnd, p.x, p.y).Click(hwnd, q.x, q.y).KeyUp(VK_MENU);
    });
    EXPECT_EQ(Column(after, CImportFileDlg::kTranscribeColumn), (std::vector<int> { 1, 1, 1, 1, 1, 0, 0, 0 }));
    EXPECT_EQ(Column(after, CImportFileDlg::kClefColumn), (std::vector<int> { 0, 0, 1, 1, 1, 1, 1, 1 }));
}

TEST_F(ImportFileDlgTest, TheSplitCellIsAPitchEntryAndTheQuantizeCellPopsUpTheValues)
{
    const Action typeSplit = [](CImportFileDlg& dialog, HWND hwnd) {
        // A note letter, then its octave: C3, an octave below middle C.
        const POINT split = dialog.CellCentre(1, CImportFileDlg::kSplitColumn);
        // Key 60 is C4, so C3 is 60 - 12 = 48. The Tab leaves the entry, and the typed pitch is
        // then expected in the row.
        ScriptedInput().Click(hwnd, split.x, split.y).Type("C3").Key(VK_TAB);
    };
    const Action chooseQuantize = [](CImportFileDlg& dialog, HWND hwnd) {
        POINT quantize = dialog.CellCentre(3, CImportFileDlg::kQuantizeColumn);
        // Two sets of coordinates are needed: the press is given relative to the dialog, but the
        // pop-up is reached by points of the screen. The offset 3 * 20 + 12 = 72 lies within the
        // fourth cell, which runs from 60 to 80.
        POINT screen = quantize;
        ::ClientToScreen(hwnd, &screen);
        // The pop-up opens at the cell with the values half to sixty-fourth, 20 pixels a cell: the fourth is the
        // eighth note (value 4).
        ScriptedInput()
            .MoveTo(hwnd, quantize.x, quantize.y)
            .Press()
            .MoveTo(screen.x + 3 * 20 + 12, screen.y + 12)
            .MoveTo(screen.x + 3 * 20 + 13, screen.y + 12)
            .Release();
    };
    // The choices go in separate turns, so the pop-up has closed again before the split cell is
    // clicked and typed into.
    const ImportState after = RunTurns(EightRows(), { chooseQuantize, typeSplit });
    // -1 stands for a row without a split.
    EXPECT_EQ(Column(after, CImportFileDlg::kSplitColumn), (std::vector<int> { -1, 48, -1, -1, -1, -1, -1, -1 }));
    EXPECT_EQ(Column(after, CImportFileDlg::kQuantizeColumn), (std::vector<int> { 5, 5, 5, 4, 5, 5, 5, 5 }));
    EXPECT_EQ(after.rows[1].split, 48);
}

TEST_F(ImportFileDlgTest, OKIsEnabledWhileARowIsImportedAndCancelKeepsTheStateAsItWas)
{
    const ImportState before = EightRows();
    // Both start as the opposite of what is expected, so the checks cannot pass on values that Run
    // never wrote.
    bool okEnabled = true;
    BOOL result = TRUE;
    // Every import tick turned off by one Alt-click on the first row.
    const ImportState after = Run(
        before,
        [](CImportFileDlg& dialog, HWND hwnd) {
            const POINT p = dialog.CellCentre(0, CImportFileDlg::kTrackColumn);
            ScriptedInput().KeyDown(VK_MENU).Click(hwnd, p.x, p.y).KeyUp(VK_MENU);
        },
        IDCANCEL, &result, &okEnabled);
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(result);
    // After Cancel the dialog still holds the edits; the FALSE from Run is what tells the caller
    // not to take them over.
    EXPECT_FALSE(after.AnyImported()) << "the dialog's own copy changed";
    EXPECT_TRUE(before.AnyImported()) << "the caller's state did not";
}

TEST_F(ImportFileDlgTest, TheMapChannelsBoxMakesTheRowsAgain)
{
    ImportState state = EightRows();
    // The first track plays on three channels.
    state.tracks[0].name = "Violin";
    // Marks the name as one found in the file. Row 3 below belongs to a track without this mark,
    // and it gets a name made from numbers instead.
    state.tracks[0].nameFound = 1;
    // Together with channel 0 from EightRows the track now uses three channels. While mapping is
    // off it still makes a single row, hence the 8 below.
    state.tracks[0].channels[10].used = 2;
    state.tracks[0].channels[11].used = 2;
    CMidiImport::BuildRows(&state);
    ASSERT_EQ(state.rows.size(), 8u);
    const ImportState mapped =
        Run(state, [](CImportFileDlg&, HWND hwnd) { PressDialogButton(hwnd, CImportFileDlg::kMapChannels); });
    EXPECT_TRUE(mapped.mapChannels);
    // The first track now gives three rows, for channels 0, 10 and 11, and the other seven one
    // each: 3 + 7 = 10. So row 1 is channel 10, and row 3 is the second track.
    EXPECT_EQ(mapped.rows.size(), 10u);
    EXPECT_EQ(mapped.rows[1].channel, 10);
    EXPECT_EQ(mapped.rows[1].name, "Violin") << "a named track names each of its rows";
    EXPECT_EQ(mapped.rows[3].name, "Track 3-2") << "file track 2, channel 2";
}

TEST_F(ImportFileDlgTest, CellTexts)
{
    ImportState state = EightRows();
    // The rows are changed directly, and BuildRows is not called afterwards, since it would make
    // them again from the tracks.
    state.rows[0].clef = ImportRow::kClefPercussion;
    state.rows[0].voices = 1;
    state.rows[0].transcribe = 0;
    state.rows[1].split = 60;
    // The dialog is never run: CellText answers from the state alone and needs no window.
    CImportFileDlg dialog(state, "song.mid");
    const struct {
        int row, column;
        const char* text;
    } cases[] = {
        { 0, CImportFileDlg::kTrackColumn, "1" },           { 0, CImportFileDlg::kNameColumn, "Track 1" },
        { 0, CImportFileDlg::kClefColumn, "Perc." },        { 1, CImportFileDlg::kClefColumn, "Treble" },
        { 0, CImportFileDlg::kVoicesColumn, "Multiple" },   { 1, CImportFileDlg::kVoicesColumn, "Single" },
        { 0, CImportFileDlg::kTranscribeColumn, "Manual" }, { 1, CImportFileDlg::kTranscribeColumn, "Auto" },
        { 0, CImportFileDlg::kSplitColumn, "-" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dialog.CellText(c.row, c.column), c.text) << c.row << "," << c.column;
    }
    EXPECT_NE(dialog.CellText(1, CImportFileDlg::kSplitColumn), "-");
}

// A picture of the dialog under a real X server, left in the build folder: a split piano, a bass, drums and
// channel rows, one of them not imported.
TEST_F(ImportFileDlgTest, Screenshot)
{
    // The link is resolved to the test program's real path, so the picture lands beside the
    // program whatever the current directory is.
    const std::filesystem::path shot =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "import-file-dialog.png";
    // The test has two passes. Outside an X server it only starts itself again under one and
    // returns; the second pass gets beyond this point and makes the picture. The name passed must
    // stay equal to this test's own.
    if (!InsideXServerRun()) {
        RunUnderXServer("ImportFileDlgTest.Screenshot", shot);
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    ImportState state = EightRows();
    state.rows[0].name = "Grand Piano";
    state.rows[0].split = 60;
    state.rows[1].name = "Fretless Bass";
    state.rows[1].clef = ImportRow::kClefBass;
    state.rows[2].name = "Drums";
    state.rows[2].clef = ImportRow::kClefPercussion;
    state.rows[2].channel = 9;
    state.rows[3].voices = 1;
    state.rows[4].import = 0;
    state.rows[5].transcribe = 0;
    state.rows[6].quantize = 3;
    // Waiting for a window to appear on a real server takes real time. The virtual clock is put
    // back at 0 at the end, so the tests that follow find it again.
    UseRealClock();
    CImportFileDlg dlg(state, "music009.mid");
    SetDialogResponder([&shot](const DialogTurn& t) {
        ASSERT_TRUE(WaitUntilShownOnScreen(t.hwnd, 200));
        // Handles the messages that came with the showing, then waits once more so that the
        // painting they caused can reach the screen before the picture is taken.
        PumpPending();
        WaitUntilShownOnScreen(t.hwnd, 20);
        EXPECT_TRUE(SaveScreenshot(t.hwnd, shot.string().c_str()));
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    // The responder presses Cancel, so FALSE is the expected answer.
    EXPECT_FALSE(dlg.Run());
    SetDialogResponder({});
    UseVirtualClock(0);
}

} // namespace
