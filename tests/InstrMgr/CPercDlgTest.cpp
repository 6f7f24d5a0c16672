// The instrument library's Drum Map dialog: a row dragged by its handle takes its note to the row it is dropped on
// with the notes between shifted, the drum menu sets a whole note from the drum map, and the record goes back only
// on OK.
#include "tests/app/AppTestSupport.h"

#include <cstring>
#include <functional>
#include <vector>

#include "InstrMgr/CDrumLib.h"
#include "InstrMgr/CInstLib.h"
#include "InstrMgr/CPercDlg.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/ScriptedInput.h"
#include "score/CPreferences.h"
#include "tests/support/ScriptedPicker.h"

using namespace apptest;

namespace {

// The record under edit and the drum map are members, so a test reads m_record directly once Run
// has returned. Edits made in one Run stay in the record for the next within the same test, and a
// case that needs the starting notes must call MakeRecord again.
class PercDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(CPercDlg::RegisterTemplate());
        GetPreferences().SetDefaults();
        MakeRecord();
        m_drums.SetDefaultNames();
        // Key 38 gets a position, head and voice of its own, so a test can tell that a choice
        // copied the drum map's entry. Position 1, for instance, is not the -4 that MakeRecord
        // gives note 4.
        m_drums.SetPosition(38, 1);
        m_drums.SetHead(38, 5);
        m_drums.SetVoice(38, 2);
        SetLibrary(LibraryKind::kDrumMap, &m_drums);
    }
    // A percussion instrument whose note i plays key 35 + i at position i - 8.
    void MakeRecord()
    {
        CInstLib::InitEntry(m_record);
        std::memcpy(m_record + InstRecord::kName, "Drums", 6);
        m_record[InstRecord::kStaffKind] = 1;
        for (int i = 0; i < InstRecord::kDrumCount; ++i) {
            BYTE* note = m_record + InstRecord::kDrums + InstRecord::kDrumSize * i;
            note[InstRecord::kDrumKey] = static_cast<BYTE>(35 + i);
            // The position is signed but stored in a byte: note 0's -8 is kept as 0xF8, so readers
            // must cast back to signed char before comparing.
            note[InstRecord::kDrumPosition] = static_cast<BYTE>(static_cast<signed char>(i - 8));
        }
    }
    void TearDown() override
    {
        // The library slot was given the address of m_drums, a member of this fixture, so it is
        // cleared before the fixture is destroyed.
        SetLibrary(LibraryKind::kDrumMap, nullptr);
        SetDialogResponder({});
        ScriptedInput().Clear();
        GetPreferences().SetDefaults();
        AppTest::TearDown();
    }

    using Step = std::function<void(const DialogTurn&, CPercDlg&)>;
    // Plays one step per dialog turn and presses the end button in the turn after the last step,
    // so input queued by a step is handled before the dialog closes. With two steps, turns 0 and 1
    // run them and turn 2 presses the button. The result is EditPercussion's: true after OK, false
    // after Cancel.
    BOOL Run(std::vector<Step> steps, int end = IDOK)
    {
        SetDialogResponder([steps, end](const DialogTurn& t) {
            auto& dlg = *static_cast<CPercDlg*>(t.dialog);
            if (t.turn < static_cast<int>(steps.size()))
                steps[static_cast<size_t>(t.turn)](t, dlg);
            else
                PressDialogButton(t.hwnd, end);
        });
        return EditPercussion(m_record);
    }
    // Reads the keys in row order as unsigned bytes, so a moved note shows up as a changed order.
    std::vector<int> Keys() const
    {
        std::vector<int> keys;
        for (int i = 0; i < InstRecord::kDrumCount; ++i)
            keys.push_back(m_record[InstRecord::kDrums + InstRecord::kDrumSize * i + InstRecord::kDrumKey]);
        return keys;
    }
    static POINT Centre(const RECT& r) { return POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; }

    BYTE m_record[InstRecord::kSize] {};
    CDrumLib m_drums;
};

TEST_F(PercDlgTest, ARowDraggedByItsHandleShiftsTheNotesBetween)
{
    struct Case {
        int from;
        int to;
        std::vector<int> firstKeys; // keys of notes 0-6 afterwards
    };
    // A drag removes the note and inserts it at the target row. From 2 to 5, key 37 leaves row 2,
    // keys 38, 39 and 40 move up one row, and 37 lands in row 5. From 5 to 1 the notes between
    // move down instead, and a drop on the same row changes nothing.
    const Case cases[] = {
        { 2, 5, { 35, 36, 38, 39, 40, 37, 41 } },
        { 5, 1, { 35, 40, 36, 37, 38, 39, 41 } },
        { 3, 3, { 35, 36, 37, 38, 39, 40, 41 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // The previous case ended with OK and left its new order in the record, so the starting
        // order is rebuilt.
        MakeRecord();
        const BOOL ok = Run({ [&](const DialogTurn& t, CPercDlg& dlg) {
            const POINT from = Centre(dlg.GetCellRect(c.from, CPercDlg::kHandleColumn));
            const POINT to = Centre(dlg.GetCellRect(c.to, CPercDlg::kHandleColumn));
            ScriptedInput().Drag(t.hwnd, from, to);
        } });
        EXPECT_TRUE(ok);
        const std::vector<int> keys = Keys();
        EXPECT_EQ(std::vector<int>(keys.begin(), keys.begin() + 7), c.firstKeys);
        EXPECT_EQ(keys[15], 50) << "the notes past both rows stay";
        // A note keeps its own position as it moves.
        const BYTE* moved = m_record + InstRecord::kDrums + InstRecord::kDrumSize * c.to;
        // Row from started at position from - 8, so after the drag from 2 to 5, row 5 must hold
        // -6. A move that carried the key alone would fail here.
        EXPECT_EQ(static_cast<signed char>(moved[InstRecord::kDrumPosition]), c.from - 8);
    }
}

TEST_F(PercDlgTest, TheDrumMenuSetsTheWholeNoteAndCancelKeepsTheRecord)
{
    ScriptedPicker picker;
    picker.pick = 38;
    BYTE before[InstRecord::kSize];
    std::memcpy(before, m_record, sizeof before);
    // A drum is picked before Cancel, so the unchanged record shows that the dialog's edits are
    // held back until OK.
    EXPECT_FALSE(Run({ [&](const DialogTurn& t, CPercDlg& dlg) {
                          const POINT at = Centre(dlg.GetCellRect(4, CPercDlg::kNameColumn));
                          ScriptedInput().Click(t.hwnd, at.x, at.y);
                      } },
                     IDCANCEL));
    EXPECT_EQ(std::memcmp(before, m_record, sizeof before), 0) << "Cancel: the record as it was";
    // Note 4 starts with key 35 + 4 = 39, and the menu must open on that one rather than on the 38
    // about to be picked.
    EXPECT_EQ(picker.preselected, 39) << "note 4's key marked";

    EXPECT_TRUE(Run({ [&](const DialogTurn& t, CPercDlg& dlg) {
        const POINT at = Centre(dlg.GetCellRect(4, CPercDlg::kPitchColumn));
        ScriptedInput().Click(t.hwnd, at.x, at.y);
    } }));
    // The pitch column opens the same menu as the name column did. After OK, the position, head
    // and voice must match what SetUp stored for key 38.
    const BYTE* note = m_record + InstRecord::kDrums + InstRecord::kDrumSize * 4;
    EXPECT_EQ(note[InstRecord::kDrumKey], 38);
    EXPECT_EQ(static_cast<signed char>(note[InstRecord::kDrumPosition]), 1);
    EXPECT_EQ(note[InstRecord::kDrumHead], 5);
    EXPECT_EQ(note[InstRecord::kDrumVoice], 2);
    // Compares the bytes ahead of the note table, which a drum choice must leave alone.
    EXPECT_EQ(std::memcmp(before, m_record, InstRecord::kDrums), 0) << "the rest of the record as it was";
}

// Out-of-range bytes must neither break drawing nor be corrected merely by opening the dialog and
// pressing OK. Key 200 is preselected as 127, the highest MIDI key, yet stays 200 in the record
// until a drum is chosen.
TEST_F(PercDlgTest, ADamagedRecordIsDrawnAndChosenWithinRange)
{
    BYTE* note = m_record + InstRecord::kDrums;
    note[InstRecord::kDrumKey] = 200;
    note[InstRecord::kDrumHead] = 40;
    note[InstRecord::kDrumPosition] = 50;
    note[InstRecord::kDrumVoice] = 99;
    m_record[InstRecord::kChannel] = 40;
    ScriptedPicker picker;
    picker.pick = -1;
    EXPECT_TRUE(Run({ [&](const DialogTurn& t, CPercDlg& dlg) {
        // Drawn by now; the drum menu opens on the nearest key and, dismissed, changes nothing.
        const POINT at = Centre(dlg.GetCellRect(0, CPercDlg::kNameColumn));
        ScriptedInput().Click(t.hwnd, at.x, at.y);
    } }));
    EXPECT_EQ(picker.preselected, 127);
    EXPECT_EQ(note[InstRecord::kDrumKey], 200) << "nothing chosen, nothing written";

    // A real choice replaces the damaged values: the key becomes 36, and the old head 40 and voice
    // 99 must give way to values below 16 and 8.
    picker.pick = 36;
    EXPECT_TRUE(Run({ [&](const DialogTurn& t, CPercDlg& dlg) {
        const POINT at = Centre(dlg.GetCellRect(0, CPercDlg::kPitchColumn));
        ScriptedInput().Click(t.hwnd, at.x, at.y);
    } }));
    EXPECT_EQ(note[InstRecord::kDrumKey], 36);
    EXPECT_LT(note[InstRecord::kDrumHead], 16);
    EXPECT_LT(note[InstRecord::kDrumVoice], 8);
}

} // namespace
