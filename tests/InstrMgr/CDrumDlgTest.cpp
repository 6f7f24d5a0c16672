// The Drum Map dialog driven by a scripted user: its top row kept from one opening to the next, the in-use marks
// switched by clicks on the pitch (never past sixteen), and the name editor (typed names kept, Tab and Shift+Tab
// walking the keys round from 0 to 127 and back).
#include "tests/app/AppTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "InstrMgr/CDrumDlg.h"
#include "InstrMgr/CDrumLib.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/ScriptedInput.h"
#include "score/CPreferences.h"

namespace fs = std::filesystem;
using namespace apptest;

namespace {

// Runs the modal dialog on a drum map of its own. Preferences, library folders, the file record
// and the remembered row outlive a single dialog, so SetUp puts each in a known state.
class DrumDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(CDrumDlg::RegisterTemplate());
        // The process number in the name keeps test programs running side by side out of each
        // other's folders.
        m_dir = fs::temp_directory_path() / ("brevano-drumdlg-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        GetPreferences().SetDefaults();
        // The tests read the map's modified flag once the dialog has closed, so the libraries are
        // not left to save themselves in between.
        GetPreferences().SetAutoSaveLibraries(false);
        GetLibraryRecord(LibraryKind::kDrumMap) = CFileRecord {};
        m_drums.SetDefaultNames();
        // The flag is cleared after the names are set, so that a mark found later comes from the
        // dialog.
        m_drums.SetModified(false);
        CDrumDlg::RememberedTopRow() = CDrumDlg::kFirstTopRow;
    }
    void TearDown() override
    {
        // The responder still holds steps that refer to local variables of the finished test body,
        // so it is removed before anything else can start a dialog turn.
        SetDialogResponder({});
        ScriptedInput().Clear();
        GetPreferences().SetDefaults();
        SetLibraryFolders({}, {});
        fs::remove_all(m_dir);
        AppTest::TearDown();
    }

    using Step = std::function<void(const DialogTurn&, CDrumDlg&)>;
    // Runs the dialog on m_drums; each step answers one turn, the turn after the last presses `end`.
    BOOL Run(std::vector<Step> steps, int end = IDOK)
    {
        // Turns count from zero, so n steps take turns 0 to n - 1 and the button is pressed on
        // turn n. The steps are captured by value, but what they capture by reference must live
        // until Edit returns.
        SetDialogResponder([steps, end](const DialogTurn& t) {
            auto& dlg = *static_cast<CDrumDlg*>(t.dialog);
            if (t.turn < static_cast<int>(steps.size()))
                steps[static_cast<size_t>(t.turn)](t, dlg);
            else
                PressDialogButton(t.hwnd, end);
        });
        return m_drums.Edit();
    }
    static void ClickKey(const DialogTurn& t, const CDrumDlg& dlg, int key, int column)
    {
        // The cell's place depends on the scroll position, so the key's row has to be in view
        // before it is clicked.
        const RECT cell = dlg.GetCellRect(CDrumDlg::RowOfKey(key), column);
        ScriptedInput().Click(t.hwnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    fs::path m_dir;
    CDrumLib m_drums;
};

TEST_F(DrumDlgTest, TheTopRowIsKeptFromOneOpeningToTheNext)
{
    int first = -1;
    EXPECT_TRUE(Run({ [&](const DialogTurn&, CDrumDlg& dlg) {
        first = dlg.GetTopRow();
        dlg.SetScrollPos(CDrumDlg::kScroll, 40);
    } }));
    EXPECT_EQ(first, CDrumDlg::kFirstTopRow) << "key 42 at the top at first";
    int again = -1;
    // This second run makes no change and is cancelled, which shows that the row comes from the
    // first closing and that opening alone does not reset it.
    EXPECT_FALSE(Run({ [&](const DialogTurn&, CDrumDlg& dlg) { again = dlg.GetTopRow(); } }, IDCANCEL));
    EXPECT_EQ(again, 40);
    EXPECT_EQ(CDrumDlg::RememberedTopRow(), 40);
}

TEST_F(DrumDlgTest, TheSixteenthKeyGoesOnByItsPitchAndTheSeventeenthNot)
{
    // Eight keys of the default map and seven more make fifteen; the grid shows keys 42 down from its top.
    for (int key = 20; key < 27; ++key)
        ASSERT_TRUE(m_drums.SetInUse(key, true));
    // The trace below depends on starting exactly one short of the limit.
    ASSERT_EQ(m_drums.CountInUse(), 15);
    int inUseAfterSixteenth = 0;
    // A click made in one step has taken effect by the next, so each result is read a turn later.
    // The count goes from 15 to 16 with key 40, stays at 16 when 38 is refused, drops to 15 as 40
    // goes off and returns to 16 with 38.
    EXPECT_TRUE(Run({ [&](const DialogTurn& t, CDrumDlg& dlg) { ClickKey(t, dlg, 40, CDrumDlg::kPitchColumn); },
                      [&](const DialogTurn& t, CDrumDlg& dlg) {
                          inUseAfterSixteenth = m_drums.CountInUse();
                          ClickKey(t, dlg, 38, CDrumDlg::kPitchColumn);
                      },
                      // Off again, which frees a place for the seventeenth.
                      [&](const DialogTurn& t, CDrumDlg& dlg) { ClickKey(t, dlg, 40, CDrumDlg::kPitchColumn); },
                      [&](const DialogTurn& t, CDrumDlg& dlg) { ClickKey(t, dlg, 38, CDrumDlg::kPitchColumn); } }));
    EXPECT_EQ(inUseAfterSixteenth, 16);
    EXPECT_FALSE(m_drums.GetDrumInfo(40).inUse);
    EXPECT_TRUE(m_drums.GetDrumInfo(38).inUse) << "on once 40 went off";
    EXPECT_EQ(m_drums.CountInUse(), 16);
    EXPECT_TRUE(m_drums.IsModified());
}

TEST_F(DrumDlgTest, ATypedNameIsKeptAndTabWalksTheKeysRound)
{
    struct Case {
        const char* name;
        int key;
        bool shift;
        int nextKey;
        int topRow; // the grid scrolled to show the next key
    };
    // Key 127 is in the top row and key 0 in the bottom one. Tab moves down the grid to the next
    // lower key and Shift+Tab up; at either end the walk goes on from the other.
    const Case cases[] = {
        { "Tab on key 0", 0, false, 127, 0 },
        { "Shift+Tab on key 127", 127, true, 0, CDrumDlg::kRows },
        { "Tab on key 20", 20, false, 19, -1 },
        { "Shift+Tab on key 20", 20, true, 21, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are emptied so that the text found later is just what was typed. Setting
        // names comes before clearing the flag, which must show the dialog's changes only.
        m_drums.SetName(c.key, "");
        m_drums.SetName(c.nextKey, "");
        m_drums.SetModified(false);
        int editing = -1;
        int next = -1;
        int top = -1;
        int visible = 0;
        const BOOL ok = Run({ [&](const DialogTurn&, CDrumDlg& dlg) {
                                 // The key is placed two rows below the top where possible, so
                                 // that the click in the next step finds it in view. Key 127 is
                                 // row 0, where the lower bound keeps the position from going
                                 // negative.
                                 dlg.SetScrollPos(CDrumDlg::kScroll,
                                                  static_cast<int16_t>(std::max(0, CDrumDlg::RowOfKey(c.key) - 2)));
                             },
                              [&](const DialogTurn& t, CDrumDlg& dlg) {
                                  ClickKey(t, dlg, c.key, CDrumDlg::kNameColumn);
                              },
                              [&](const DialogTurn&, CDrumDlg& dlg) {
                                  editing = dlg.GetEditedKey();
                                  // A key without a name, typed into, then left with Tab.
                                  ScriptedInput().Type("Kick");
                                  // Shift is held for the Tab alone and let go again, so it cannot
                                  // affect the name typed into the next key.
                                  if (c.shift)
                                      ScriptedInput().KeyDown(VK_SHIFT).Key(VK_TAB).KeyUp(VK_SHIFT);
                                  else
                                      ScriptedInput().Key(VK_TAB);
                              },
                              [&](const DialogTurn&, CDrumDlg& dlg) {
                                  next = dlg.GetEditedKey();
                                  top = dlg.GetTopRow();
                                  visible = dlg.GetVisibleRows();
                                  ScriptedInput().Type("Ride").Key(VK_RETURN);
                              } });
        EXPECT_TRUE(ok);
        EXPECT_EQ(editing, c.key);
        EXPECT_EQ(next, c.nextKey);
        if (c.topRow >= 0) {
            // The top row cannot go beyond the last full page. For key 0 the table asks for kRows,
            // which is cut to kRows less the visible rows; with 10 rows in view, 128 would become
            // 118.
            EXPECT_EQ(top, std::max(0, std::min(c.topRow, CDrumDlg::kRows - visible)));
        }
        EXPECT_STREQ(m_drums.GetDrumInfo(c.key).name, "Kick");
        EXPECT_STREQ(m_drums.GetDrumInfo(c.nextKey).name, "Ride");
        EXPECT_TRUE(m_drums.IsModified());
    }
}

} // namespace
