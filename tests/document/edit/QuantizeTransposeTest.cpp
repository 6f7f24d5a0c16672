// Quantize and Transpose: the quantizing function over grids, window, strength, swing and offset; what both do
// to the selected notes as undoable steps; and their dialogs driven by a responder.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "edit/CQuantizeDlg.h"
#include "edit/CQuantizeTask.h"
#include "edit/CTransposeDlg.h"
#include "edit/CTransposeTask.h"
#include "edit/NoteDialogs.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/TrackRecord.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

// Checks the quantizing and transposing of notes at three levels: the arithmetic through tables of
// cases, the edit commands on a small document, and the dialogs answered by scripted responders. A
// command test builds notes with Add, selects them with SelectAll and hands the command to Run,
// which answers the dialog and compares the bytes around Undo and Redo; the test then reads the
// redone notes. The settings travel through static objects of the two dialog classes, so a test
// sets them before Run and the fixture returns them to their defaults before and after each test.
class QuantizeTranspose : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
        ASSERT_TRUE(RegisterNoteDialogs());
        CQuantizeDlg::Kept() = QuantizeSettings {};
        CTransposeDlg::LastConfirmed() = TransposeSettings {};
        Reset();
    }
    void TearDown() override
    {
        // Responders capture locals of the test body by reference, and those are gone by now, so
        // the responder is dropped before anything else.
        SetDialogResponder({});
        CQuantizeDlg::Kept() = QuantizeSettings {};
        CTransposeDlg::LastConfirmed() = TransposeSettings {};
        m_doc.reset();
        wintest::WinTest::TearDown();
    }

public:
    // 2 tracks of 1 empty measure.
    void Reset()
    {
        // A new document also means a new history. Run expects exactly one entry, so a test that
        // loops over cases calls this before each one.
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(1, 2));
        m_doc->LayoutAllPages(FALSE);
    }
    CTrkBar* TrkBar(int t) { return m_doc->GetScore()->GetTrackBar(t, 0); }
    void Add(int t, int16_t time, std::vector<fixture::HeadSpec> heads, BYTE type = kNoteItem)
    {
        // The position follows the time, at 100 plus a quarter of the ticks: time 0 lands at 100
        // and time 480 at 220.
        fixture::NoteSpec n { .type = type, .time = time, .pos = static_cast<uint16_t>(100 + time / 4), .value = 3 };
        n.heads = std::move(heads);
        fixture::AddTrackItems(*m_doc->GetScore(), t, 0, { fixture::Note(n) });
    }
    // Counts only notes and raw notes, in record order, and looks them up afresh on each call. An
    // index past the last one throws from at() rather than giving a bad pointer.
    CRawNote* Note(int t, size_t i = 0)
    {
        std::vector<CRawNote*> notes;
        for (CBarItem* rec : fixture::Records(*TrkBar(t))) {
            if (rec->IsNoteOrRaw()) {
                notes.push_back(static_cast<CRawNote*>(rec));
            }
        }
        return notes.at(i);
    }
    // Rests are selected too, so a command meets whatever a whole-measure selection would hold.
    // The notes must have been added before this is called.
    void SelectAll(int t)
    {
        for (CBarItem* rec : fixture::Records(*TrkBar(t))) {
            if (rec->IsNoteRestOrRaw()) {
                m_doc->GetSelection()->SelectItem(rec, CSelect::kWholeItem, TrkBar(t));
            }
        }
    }
    // Runs a command whose dialog is answered with OK, and checks Undo and Redo.
    void Run(UINT command)
    {
        // The responder presses OK without touching a control, so the command runs with the
        // settings the dialog opened on.
        SetDialogResponder([](const DialogTurn& t) { PressDialogButton(t.hwnd, IDOK); });
        const Bytes before = fixture::SaveToBytes(*m_doc);
        ASSERT_TRUE(m_doc->DoCommand(command));
        // One entry exactly: the whole selection, across both tracks if need be, is a single step.
        // This also limits Run to one call per document.
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
        const Bytes after = fixture::SaveToBytes(*m_doc);
        m_doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
        // Ends on the redone state, so what callers check afterwards is the result of Redo as well
        // as of the command.
        m_doc->RedoTask();
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), after);
    }

    std::unique_ptr<CVesDoc> m_doc;
};

// Reads the 16-bit start offset from the head's raw bytes. It counts ticks from the note's own
// time and may be negative.
int16_t Offset(CRawNote* note, int h = 0)
{
    return LoadI16(note->GetHead(h) + HeadRecord::kStartOffset);
}
// The play length is a 32-bit field, unlike the start offset, so the two need different loaders.
int32_t Play(CRawNote* note, int h = 0)
{
    return LoadI32(note->GetHead(h) + HeadRecord::kPlayLength);
}

// On the default grid of 120 ticks half-way is 60: 60 goes to 0 and 61 to 120. The rule is the
// same below zero, where -60 goes to -120 and not to 0, so the rounding must not truncate towards
// zero.
TEST(QuantizeTime, MovesTimesTowardsTheGrid)
{
    struct Case {
        const char* name;
        QuantizeSettings s;
        int32_t t;
        int32_t want;
    };
    // The defaults are sixteenths at full strength. Resolution n halves the 960 ticks of a half
    // note n times, so 1 gives 480 and 3 gives 120; a triplet takes two thirds, which turns an
    // eighth's 240 into 160.
    const QuantizeSettings straight {};
    // Strength scales the move: 100 is 20 short of 120, and half of that gives 110. The window is
    // a percentage of the grid: 10 gives 12 ticks, so 110 is caught and 100 is not, and a time
    // outside it gets no offset either. Swing places the off-beat within a pair of grid steps: 66
    // percent of 240 is 158, and the pair that starts at -240 gives -82. The offset is added last:
    // 118 goes to 120, then 130.
    const std::vector<Case> cases = {
        { "sixteenths: 70 to 120", straight, 70, 120 },
        { "sixteenths: 50 to 0", straight, 50, 0 },
        { "half-way goes earlier", straight, 60, 0 },
        { "one past half-way", straight, 61, 120 },
        { "quarters", QuantizeSettings { .resolution = 1 }, 300, 480 },
        { "halves", QuantizeSettings { .resolution = 0 }, 1000, 960 },
        { "triplet eighths (160)", QuantizeSettings { .resolution = 2, .triplet = 1 }, 150, 160 },
        { "strength 50", QuantizeSettings { .strength = 50 }, 100, 110 },
        { "strength 0 keeps it", QuantizeSettings { .strength = 0 }, 100, 100 },
        { "window 0 leaves an off-grid time", QuantizeSettings { .window = 0, .offset = 7 }, 100, 100 },
        { "window 0 moves an on-grid time by the offset", QuantizeSettings { .window = 0, .offset = 7 }, 240, 247 },
        { "window 10 (12 ticks)", QuantizeSettings { .window = 10 }, 100, 100 },
        { "window 10 catches 110", QuantizeSettings { .window = 10 }, 110, 120 },
        { "swing 66 on an off-beat", QuantizeSettings { .swing = 66 }, 120, 158 },
        { "swing 66 leaves the beat", QuantizeSettings { .swing = 66 }, 240, 240 },
        { "offset", QuantizeSettings { .offset = 10 }, 118, 130 },
        { "before the measure: -70 to -120", straight, -70, -120 },
        { "before the measure, half-way goes earlier", straight, -60, -120 },
        { "before the measure: -50 to 0", straight, -50, 0 },
        { "swing 66 on an off-beat before the measure", QuantizeSettings { .swing = 66 }, -120, -82 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CQuantizeTask::QuantizeTime(c.t, CQuantizeTask::Grid(c.s), c.s), c.want) << c.name;
    }
}

TEST_F(QuantizeTranspose, QuantizeMovesHeadStartsAndEndsOfNotesOnly)
{
    Add(0, 0, { fixture::HeadSpec { .line = 0, .startOffset = 70, .playLength = 300 } });
    // Its end (20 + 60 = 80) and start both go to 120: it keeps one tick rather than 0 or -1.
    Add(0, 0, { fixture::HeadSpec { .line = 2, .startOffset = 70, .playLength = 10 } });
    // A raw note with an off-grid start, selected like the others, which must come through with
    // its offset and length untouched.
    Add(0, 480, { fixture::HeadSpec { .line = 4, .startOffset = 50, .playLength = 300 } }, kRawNoteItem);
    SelectAll(0);
    Run(CQuantizeTask::kCommand);
    EXPECT_EQ(Offset(Note(0, 0)), 120);
    // The first end, 70 + 300 = 370, goes to 360. The length stops one tick before that grid
    // point, which gives 239.
    EXPECT_EQ(Play(Note(0, 0)), 360 - 120 - 1);
    EXPECT_EQ(Offset(Note(0, 1)), 120);
    EXPECT_EQ(Play(Note(0, 1)), 1);
    EXPECT_EQ(Offset(Note(0, 2)), 50);
    EXPECT_EQ(Play(Note(0, 2)), 300);
}

TEST_F(QuantizeTranspose, ATaskRunsWithTheChoicesItBeganWith_NotThoseKeptSinceThen)
{
    // The dialogs' choices are the program's; another score's dialog may change them after a task has begun.
    Add(0, 0, { fixture::HeadSpec { .line = -6, .key = 60, .startOffset = 70, .playLength = 300 } });
    SelectAll(0);
    // The settings are handed over at construction, and the static ones change only between Begin
    // and Execute. Had Execute read those, strength 0 would leave the offset at 70.
    CQuantizeTask quantize(QuantizeSettings {}); // sixteenths at full strength
    quantize.Begin(m_doc.get(), CQuantizeTask::kCommand, CQuantizeTask::kCommand);
    CQuantizeDlg::Kept().strength = 0;
    quantize.Execute();
    EXPECT_EQ(Offset(Note(0)), 120);

    SelectAll(0); // the walk deselected what it visited
    CTransposeTask transpose(TransposeSettings {}); // an octave up
    transpose.Begin(m_doc.get(), CTransposeTask::kCommand, CTransposeTask::kCommand);
    // The fields are diatonic, up, the diatonic index and the chromatic index. Execute must still
    // go an octave up, from key 60 to 72.
    CTransposeDlg::LastConfirmed() = TransposeSettings { 1, 0, 2, 7 }; // a third down
    transpose.Execute();
    EXPECT_EQ(Note(0)->GetHeadKey(0), 72);
}

TEST_F(QuantizeTranspose, AHeadSoundingBeforeTheMeasureGoesToTheGridPointBefore)
{
    Add(0, 0, { fixture::HeadSpec { .line = 0, .startOffset = -70, .playLength = 300 } });
    SelectAll(0);
    Run(CQuantizeTask::kCommand);
    // The start of -70 lies beyond the half-way point at -60, so it goes back to -120 instead of
    // forward to the note's own time.
    EXPECT_EQ(Offset(Note(0, 0)), -120);
    // Its end (230) goes to 240.
    EXPECT_EQ(Play(Note(0, 0)), 240 + 120 - 1);
}

TEST_F(QuantizeTranspose, QuantizeButtonsTakeEffectAtOnceAndFieldsOnOk)
{
    SetDialogResponder([](const DialogTurn& t) {
        // The resolution buttons have consecutive ids from kHalf, so the distance from kHalf is
        // the resolution value; 3, the sixteenth, is the default.
        EXPECT_EQ(IsDlgButtonChecked(t.hwnd, CQuantizeDlg::kHalf + 3), BST_CHECKED);
        PressDialogButton(t.hwnd, CQuantizeDlg::kHalf + 1);
        PressDialogButton(t.hwnd, CQuantizeDlg::kTriplet);
        PressDialogButton(t.hwnd, CQuantizeDlg::kDurations);
        SetDlgItemText(t.hwnd, CQuantizeDlg::kStrength, "40");
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    CQuantizeDlg cancelled;
    EXPECT_NE(cancelled.DoModal(), IDOK);
    // A reference to the static settings, so the checks after the second dialog see its values
    // through the same name. Here the three button presses have survived Cancel, while the typed
    // strength was discarded and stays at 100.
    const QuantizeSettings& s = CQuantizeDlg::Kept();
    EXPECT_EQ(s.resolution, 1);
    EXPECT_EQ(s.triplet, 1);
    EXPECT_EQ(s.changeDurations, 0);
    EXPECT_EQ(s.strength, 100);

    SetDialogResponder([](const DialogTurn& t) {
        // A new dialog opens on the choices kept from the cancelled one.
        EXPECT_EQ(IsDlgButtonChecked(t.hwnd, CQuantizeDlg::kHalf + 1), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(t.hwnd, CQuantizeDlg::kHalf + 3), BST_UNCHECKED);
        SetDlgItemText(t.hwnd, CQuantizeDlg::kStrength, "40");
        SetDlgItemText(t.hwnd, CQuantizeDlg::kSwing, "20");
        PressDialogButton(t.hwnd, IDOK);
    });
    CQuantizeDlg accepted;
    EXPECT_EQ(accepted.DoModal(), IDOK);
    EXPECT_EQ(s.strength, 40);
    EXPECT_EQ(s.swing, 50); // below its range
}

TEST_F(QuantizeTranspose, TransposeAmountsFollowTheChoice)
{
    struct Case {
        TransposeSettings s;
        int16_t want;
    };
    // A diatonic amount is the list index itself, with 0 for a unison; a chromatic amount is the
    // index plus one, so index 18 going down gives -19. Each mode ignores the other's index. A
    // chromatic amount is a place in the interval list and not a number of semitones: index 3
    // gives 4, yet that major second moves key 60 only to 62 in the test below.
    for (const Case& c : { Case { { 1, 1, 7, 0 }, 7 }, Case { { 1, 0, 7, 0 }, -7 }, Case { { 1, 1, 0, 0 }, 0 },
                           Case { { 0, 1, 0, 0 }, 1 }, Case { { 0, 0, 0, 18 }, -19 }, Case { { 0, 1, 7, 7 }, 8 } }) {
        EXPECT_EQ(CTransposeTask::Amount(c.s), c.want) << int(c.s.diatonic) << int(c.s.up) << c.s.diatonicIndex;
    }
}

TEST_F(QuantizeTranspose, TransposeMovesNormalStavesAndLeavesPercussion)
{
    struct Case {
        const char* name;
        TransposeSettings s;
        BYTE key;
        int8_t line;
        BYTE wantKey;
        int wantLine;
    };
    // A line is one staff step, so an octave moves -6 by 7 to 1 and a third down moves -4 by 2 to
    // -6. The chromatic major second still moves the head one line.
    const std::vector<Case> cases = {
        { "octave up", { 1, 1, 7, 7 }, 60, -6, 72, 1 },
        { "third down", { 1, 0, 2, 7 }, 64, -4, 60, -6 },
        { "major second up, chromatic", { 0, 1, 7, 3 }, 60, -6, 62, -5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        CTransposeDlg::LastConfirmed() = c.s;
        Add(0, 0, { fixture::HeadSpec { .line = c.line, .key = c.key } });
        Add(1, 0, { fixture::HeadSpec { .line = c.line, .key = c.key } });
        // Track 1 holds the same head and is selected too, so its staff kind is all that keeps it
        // in place.
        m_doc->GetScore()->GetTrack(1)->SetStaffKind(TrackRecord::kPercussionStaff);
        SelectAll(0);
        SelectAll(1);
        Run(CTransposeTask::kCommand);
        EXPECT_EQ(Note(0)->GetHeadKey(0), c.wantKey);
        EXPECT_EQ(Note(0)->GetHeadLine(0), c.wantLine);
        EXPECT_EQ(Note(1)->GetHeadKey(0), c.key);
        EXPECT_EQ(Note(1)->GetHeadLine(0), c.line);
    }

    // A unison changes no pitch but still works the accidentals out: a sharp shown without need is dropped.
    Reset();
    CTransposeDlg::LastConfirmed() = TransposeSettings { 1, 1, 0, 7 };
    // The head is built with accShown false and must end with its accidental shown at the same
    // key. Run also requires a history entry here, although the amount is 0.
    Add(0, 0, { fixture::HeadSpec { .line = -6, .key = 61, .accidental = 1, .accShown = false } });
    SelectAll(0);
    Run(CTransposeTask::kCommand);
    EXPECT_EQ(Note(0)->GetHeadKey(0), 61);
    EXPECT_TRUE(Note(0)->IsHeadAccidentalShown(0));
}

TEST_F(QuantizeTranspose, TransposedNotesTurnTheirStemsWhenTheyCrossTheMiddleLine)
{
    struct Case {
        const char* name;
        TransposeSettings s;
        BYTE key;
        int8_t line;
        bool stemUp;
        bool wantUp;
    };
    // The middle line is 0, and a head on it or above takes a stem down. A fourth is 3 steps, so
    // -2 goes to 1 and turns down, and 2 goes to -1 and turns up; the last case stops at -1 and
    // keeps its stem.
    const std::vector<Case> cases = {
        { "G up a fourth to C above the middle line", { 1, 1, 3, 7 }, 67, -2, true, false },
        { "D down a fourth to A below it", { 1, 0, 3, 7 }, 74, 2, false, true },
        { "A up a second to B on it", { 1, 1, 1, 7 }, 69, -1, true, false },
        { "G up a second to A, still below", { 1, 1, 1, 7 }, 67, -2, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        CTransposeDlg::LastConfirmed() = c.s;
        // Built directly because Add has no way to set the stem.
        fixture::AddTrackItems(*m_doc->GetScore(), 0, 0,
                               { fixture::Note({ .pos = 100, .stemUp = c.stemUp, .heads = { { .line = c.line, .key = c.key } } }) });
        SelectAll(0);
        Run(CTransposeTask::kCommand);
        EXPECT_EQ(Note(0)->IsStemUp(), c.wantUp);
    }
}

TEST_F(QuantizeTranspose, TransposeDialogStartsOnItsDefaultsAndCancelKeepsTheSettings)
{
    std::vector<std::string> shown;
    // Reads the interval as displayed. The two calls show that pressing the chromatic button
    // changes the entry at once, from the diatonic default to the chromatic one.
    auto selected = [&](HWND h) {
        char text[64] = {};
        GetDlgItemText(h, CTransposeDlg::kInterval, text, sizeof text);
        shown.emplace_back(text);
    };
    SetDialogResponder([&](const DialogTurn& t) {
        EXPECT_EQ(IsDlgButtonChecked(t.hwnd, CTransposeDlg::kDiatonic), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(t.hwnd, CTransposeDlg::kUp), BST_CHECKED);
        selected(t.hwnd);
        PressDialogButton(t.hwnd, CTransposeDlg::kChromatic);
        selected(t.hwnd);
        PressDialogButton(t.hwnd, CTransposeDlg::kDown);
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    CTransposeTask task;
    EXPECT_FALSE(task.DoDialog());
    EXPECT_EQ(shown, (std::vector<std::string> { "Octave", "Diminished Fourth" }));
    // The mode and direction pressed before Cancel are not kept, unlike the button choices of the
    // quantize dialog.
    EXPECT_EQ(CTransposeDlg::LastConfirmed().diatonic, 1);
    EXPECT_EQ(CTransposeDlg::LastConfirmed().up, 1);

    SetDialogResponder([&](const DialogTurn& t) {
        PressDialogButton(t.hwnd, CTransposeDlg::kChromatic);
        HWND combo = GetDlgItem(t.hwnd, CTransposeDlg::kInterval);
        SendMessage(combo, CB_SETCURSEL, 2, 0);
        // CB_SETCURSEL sends the parent no notification, so the message a person's choice would
        // cause is sent by hand.
        SendMessage(t.hwnd, WM_COMMAND, MAKEWPARAM(CTransposeDlg::kInterval, CBN_SELENDOK),
                    reinterpret_cast<LPARAM>(combo));
        PressDialogButton(t.hwnd, CTransposeDlg::kDown);
        PressDialogButton(t.hwnd, IDOK);
    });
    EXPECT_TRUE(task.DoDialog());
    // Chromatic index 2 gives 3, negated for down. The diatonic index still holds its default 7,
    // as each mode keeps its own.
    EXPECT_EQ(CTransposeTask::Amount(CTransposeDlg::LastConfirmed()), -3);
    EXPECT_EQ(CTransposeDlg::LastConfirmed().diatonicIndex, 7);
}

TEST_F(QuantizeTranspose, TheIntervalClickedInTheDroppedListIsTheOneApplied)
{
    // The person drops the interval list with the mouse and clicks an entry; OK applies that entry.
    for (const int entry : { 2, 5 }) {
        CTransposeDlg::LastConfirmed() = TransposeSettings {};
        int step = 0;
        SetDialogResponder([&](const DialogTurn& t) {
            HWND combo = GetDlgItem(t.hwnd, CTransposeDlg::kInterval);
            RECT where {};
            // The responder is called again for each turn of the dialog. The first turn opens the
            // list, because the entry's rectangle can be asked for only once the list is down. The
            // counter moves on before the work is done, so a failed assertion in the second turn
            // still leads to OK in the next and the dialog closes.
            switch (step++) {
            case 0:
                ScriptedInput().Click(combo, 10, 5);
                break;
            case 1:
                ASSERT_TRUE(GetComboEntryScreenRect(combo, entry, &where)) << entry;
                ScriptedInput().MoveTo((where.left + where.right) / 2, (where.top + where.bottom) / 2).Press().Release();
                break;
            default:
                PressDialogButton(t.hwnd, IDOK);
                break;
            }
        });
        CTransposeTask task;
        EXPECT_TRUE(task.DoDialog());
        EXPECT_EQ(CTransposeDlg::LastConfirmed().diatonic, 1);
        EXPECT_EQ(CTransposeDlg::LastConfirmed().diatonicIndex, entry);
    }
}

} // namespace
