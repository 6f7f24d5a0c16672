// The Expression Library dialog and the Expression Playback dialog driven by a scripted user: no Clear button,
// the playback dialog's defaults and its clearing of stale bytes, the style menu's checks and choices, and every
// change in the table marking the library so that OK saves it.
#include "tests/app/AppTestSupport.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "InstrMgr/CExpLibDlg.h"
#include "InstrMgr/CExprLib.h"
#include "InstrMgr/CMenuBox.h"
#include "InstrMgr/CPlayDlg.h"
#include "InstrMgr/MidiPickers.h"
#include "draw/AppFontTable.h"
#include "draw/FontSpec.h"
#include "items/ExpressionDefRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/win/Menu.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"
#include "tests/InstrMgr/LibraryTestSupport.h"

namespace fs = std::filesystem;
using namespace apptest;

namespace {

using Step = std::function<void(const DialogTurn&, CExpLibDlg&)>;

// Fixture that runs the real dialog against a library of built-in entries and a scratch user
// folder. A test hands its scripted turns to Run, then inspects m_library and the files in m_dir.
class ExpLibDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(CInstDlg::RegisterTemplates());
        // The process id keeps two test runs at the same time out of each other's folder; the
        // removal below clears what an earlier process with the same id left behind.
        m_dir = fs::temp_directory_path() / ("brevano-explibdlg-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "user");
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        GetPreferences().SetDefaults();
        m_library.AddBuiltInEntries();
        // The flag starts clear, so a test that finds it set or finds a saved file can put that
        // down to the dialog.
        m_library.SetModified(false);
    }
    void TearDown() override
    {
        // The hooks outlive the test body and several hold references to its local variables, so
        // they must be emptied before anything else can call them.
        SetDialogResponder({});
        SetPickerMenuRunner({});
        SetPopupMenuResponder({});
        ScriptedInput().Clear();
        GetPreferences().SetDefaults();
        SetLibraryFolders({}, {});
        fs::remove_all(m_dir);
        AppTest::TearDown();
    }

    // Opens the dialog on m_library and plays one step per turn; once the steps are used up, it
    // presses the button given as end. With two steps, turns 0 and 1 run them and turn 2 presses
    // OK. The result is that of EditLibrary.
    BOOL Run(std::vector<Step> steps, CFileRecord& record, int end = IDOK)
    {
        // The steps are captured by value because the responder stays installed after Run has
        // returned.
        SetDialogResponder([steps, end](const DialogTurn& t) {
            // Turns of another dialog are left alone: the cast below holds only for a dialog
            // opened from this template.
            if (t.templateId != CExpLibDlg::kTemplateId)
                return;
            auto& dlg = *static_cast<CExpLibDlg*>(t.dialog);
            if (t.turn < static_cast<int>(steps.size()))
                steps[static_cast<size_t>(t.turn)](t, dlg);
            else
                PressDialogButton(t.hwnd, end);
        });
        CExpLibDlg dialog;
        return dialog.EditLibrary(m_library, CExpLibDlg::kTemplateId, record);
    }

    // Aims at the middle of the cell, so the click stays clear of the borders shared with
    // neighbouring cells.
    static void ClickCell(const DialogTurn& t, const CExpLibDlg& dlg, int row, int column)
    {
        const RECT cell = dlg.GetCellRect(row, column);
        ScriptedInput().Click(t.hwnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    fs::path m_dir;
    CExprLib m_library;
};

TEST_F(ExpLibDlgTest, TheClearButtonIsNeverShown)
{
    // Starts as true so that the test also fails if the step never runs.
    bool shown = true;
    CFileRecord record {};
    Run({ [&](const DialogTurn& t, CExpLibDlg&) { shown = ::IsWindowVisible(::GetDlgItem(t.hwnd, 12)) != FALSE; } },
        record, IDCANCEL);
    EXPECT_FALSE(shown);
}

// Each case makes one change through the window, ends with OK, and checks both the changed entry
// and the file that OK wrote.
TEST_F(ExpLibDlgTest, EveryChangeInTheTableMarksTheLibrarySoThatOkSavesIt)
{
    const int newFont = GetAppFontCount() > 1 ? 1 : 0;
    SetPickerMenuRunner([newFont](CMenuBox&, int, int, int16_t& item) {
        item = static_cast<int16_t>(newFont);
        return TRUE;
    });
    // The style menu answers "Bold".
    SetPopupMenuResponder([](HMENU, POINT) { return 2u; });
    // The optional second step, then, runs one turn after step. Left empty it tests as false and
    // is not added to the script.
    struct Case {
        const char* what;
        Step step;
        std::function<bool(const CExprLib&)> changed;
        Step then {};
    };
    const auto entry = [](const CExprLib& library, int row) { return library.GetEntry(row); };
    const std::vector<Case> cases = {
        { "the Ex. flag", [](const DialogTurn& t, CExpLibDlg& dlg) { ClickCell(t, dlg, 0, CExpLibDlg::kExFlag); },
          [&](const CExprLib& l) { return (entry(l, 0)[ExpressionDefRecord::kOptions] & 1) != 0; } },
        { "the text",
          [](const DialogTurn& t, CExpLibDlg& dlg) {
              // Row 1 holds "accelerando". End puts the caret behind the text, so the typed mark
              // is appended and gives "accelerando!"; Return finishes the edit.
              ClickCell(t, dlg, 1, CExpLibDlg::kExText);
              ScriptedInput().Key(VK_END).Type("!").Key(VK_RETURN);
          },
          [&](const CExprLib& l) {
              return std::string(reinterpret_cast<const char*>(entry(l, 1) + ExpressionDefRecord::kText)) ==
                     "accelerando!";
          } },
        { "the style", [](const DialogTurn& t, CExpLibDlg& dlg) { ClickCell(t, dlg, 2, CExpLibDlg::kExStyle); },
          [&](const CExprLib& l) {
              // Built-in entries have style 0, so choosing Bold once turns the bit on and leaves
              // exactly kBold.
              return FontSpec::Load(entry(l, 2) + ExpressionDefRecord::kFont).style == FontSpec::kBold;
          } },
        { "the row order",
          [](const DialogTurn& t, CExpLibDlg& dlg) {
              // The drag runs from the handle of row 0 to that of row 3, 5 pixels in from the left
              // edge. "a tempo", the first built-in text, must then stand at index 3.
              const RECT from = dlg.GetCellRect(0, CExpLibDlg::kHandleColumn);
              const RECT to = dlg.GetCellRect(3, CExpLibDlg::kHandleColumn);
              ScriptedInput().Drag(t.hwnd, POINT { from.left + 5, (from.top + from.bottom) / 2 },
                                   POINT { to.left + 5, (to.top + to.bottom) / 2 });
          },
          [&](const CExprLib& l) {
              return std::string(reinterpret_cast<const char*>(entry(l, 3) + ExpressionDefRecord::kText)) == "a tempo";
          } },
        { "Insert",
          [](const DialogTurn& t, CExpLibDlg& dlg) {
              // The handle selects the row, then Insert opens a new entry there.
              const RECT handle = dlg.GetCellRect(0, CExpLibDlg::kHandleColumn);
              // The button is pressed in the following turn, through then. The count goes from 32
              // to 33, and the empty text at index 0 shows that the new entry took the selected
              // row.
              ScriptedInput().Click(t.hwnd, handle.left + 5, (handle.top + handle.bottom) / 2);
          },
          [](const CExprLib& l) { return l.GetCount() == 33 && l.GetEntry(0)[ExpressionDefRecord::kText] == 0; },
          [](const DialogTurn& t, CExpLibDlg&) { PressDialogButton(t.hwnd, CInstDlg::kInsert); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share m_library and count on built-in rows, so the changes of the case before,
        // such as a moved row, must be undone first.
        m_library.RemoveAllEntries();
        m_library.AddBuiltInEntries();
        m_library.SetModified(false);
        CFileRecord record {};
        std::strcpy(record.m_title, "Mine");
        std::strcpy(record.m_path, "Mine.lib");
        // With the file of the previous case gone, finding it after OK proves that this case saved
        // it.
        fs::remove(m_dir / "user" / "Mine.lib");
        std::vector<Step> steps { c.step };
        if (c.then)
            steps.push_back(c.then);
        EXPECT_TRUE(Run(steps, record));
        EXPECT_TRUE(c.changed(m_library));
        // A clear flag alone would also fit a change that was never marked; together with the
        // file's existence it shows a save took place.
        EXPECT_FALSE(m_library.IsModified()) << "saved on OK";
        EXPECT_TRUE(fs::exists(m_dir / "user" / "Mine.lib"));
    }
}

// Calls ChooseStyle directly, with the responder standing in for the user: it records the check
// marks and answers with an item id.
TEST_F(ExpLibDlgTest, TheStyleMenuChecksTheSetBitsAndTogglesTheChosenOne)
{
    struct Case {
        int current;
        UINT chosen; // item id: 1 Normal, 2 Bold, 3 Italic, 4 Underline; 0 dismissed
        // Expected marks by menu position: Normal, Bold, Italic, Underline. Normal is marked only
        // when no style bit is set.
        std::vector<bool> checks;
        int result;
    };
    // Choosing a set style clears its bit: bold and italic with Italic chosen leaves bold. Normal
    // clears the bits to 0, while a dismissed menu gives -1, which keeps it distinct from choosing
    // Normal.
    const Case cases[] = {
        { FontSpec::kBold | FontSpec::kItalic, 3, { false, true, true, false }, FontSpec::kBold },
        { FontSpec::kBold | FontSpec::kUnderline, 1, { false, true, false, true }, 0 },
        { 0, 4, { true, false, false, false }, FontSpec::kUnderline },
        { FontSpec::kItalic, 0, { false, false, true, false }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        std::vector<bool> checks;
        SetPopupMenuResponder([&](HMENU menu, POINT) {
            // Positions count from 0 while item ids count from 1, so position 2 is the item with
            // id 3.
            for (UINT i = 0; i < 4; ++i)
                checks.push_back((GetMenuState(menu, i, MF_BYPOSITION) & MF_CHECKED) != 0);
            return c.chosen;
        });
        EXPECT_EQ(CExpLibDlg::ChooseStyle(10, 10, c.current), c.result);
        EXPECT_EQ(checks, c.checks);
    }
}

TEST_F(ExpLibDlgTest, ThePlaybackDialogOnNoneShowsItsDefaultsAndOkClearsStaleBytes)
{
    BYTE record[ExpressionDefRecord::kSize] {};
    // The kind stays 0, none, while the value bytes are filled with leftovers that the dialog must
    // neither show nor keep.
    std::memset(record + ExpressionDefRecord::kValue, 0x5A, ExpressionDefRecord::kValueSize);
    // None of the expected results is -1, so a value still at -1 means the responder never ran.
    int tempo = -1;
    int value = -1;
    int controller = -1;
    SetDialogResponder([&](const DialogTurn& t) {
        auto& dlg = *static_cast<CPlayDlg*>(t.dialog);
        tempo = static_cast<int>(dlg.GetDlgItemInt(CPlayDlg::kTempoField));
        value = static_cast<int>(dlg.GetDlgItemInt(CPlayDlg::kValueField));
        controller = dlg.GetController();
        PressDialogButton(t.hwnd, IDOK);
    });
    CPlayDlg dialog;
    EXPECT_TRUE(dialog.Edit(record));
    // The field shows the default 120, not 23130, which the leftover bytes 0x5A5A would read as.
    EXPECT_EQ(tempo, 120);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(controller, 0);
    EXPECT_EQ(record[ExpressionDefRecord::kKind], 0);
    for (int i = 0; i < ExpressionDefRecord::kValueSize; ++i)
        ASSERT_EQ(record[ExpressionDefRecord::kValue + i], 0) << i;

    // A tempo chosen and typed is stored alone; a kind a file held past the four reads as none.
    record[ExpressionDefRecord::kKind] = 9;
    // The tempo is chosen and typed in turn 0; OK follows in a later turn.
    SetDialogResponder([](const DialogTurn& t) {
        if (t.turn == 0) {
            PressDialogButton(t.hwnd, CPlayDlg::kTempoRadio);
            ::SetDlgItemText(t.hwnd, CPlayDlg::kTempoField, "96");
        } else {
            PressDialogButton(t.hwnd, IDOK);
        }
    });
    CPlayDlg second;
    EXPECT_TRUE(second.Edit(record));
    EXPECT_EQ(record[ExpressionDefRecord::kKind], CPlayDlg::kTempo);
    EXPECT_EQ(LoadI16(record + ExpressionDefRecord::kValue), 96);
    // The tempo fills two bytes, 96 being 0x60 and 0x00; the byte after it must remain zero.
    EXPECT_EQ(record[ExpressionDefRecord::kValue + 2], 0);
}

} // namespace
