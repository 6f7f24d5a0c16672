// Setup Track through its dialog, answered by responders: Cancel gives everything back, OK carries the tracks into
// the staves and the notes as one Undo step.
#include <gtest/gtest.h>

#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "draw/FontSpec.h"
#include "edit/CSetupTrackTask.h"
#include "edit/CTrackDlg.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/PitchSpelling.h"
#include "midi/CMidi.h"
#include "midi/CQueue.h"
#include "platform/commdlg/FontDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/kernel/Kernel.h"
#include "platform/midi/MidiDriver.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/InstrumentChoice.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "score/StaffNameWidth.h"
#include "score/StaffRecord.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

using namespace wintest;

namespace {

// At three measures a system this makes two systems, which lets the tests that loop over the lines
// see a change reach more than the first one.
constexpr int kSetupBars = 6;

// SetUp makes no document. A test calls Build with the number of tracks it needs before it touches
// Score().
class SetupTrack : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        ASSERT_TRUE(RegisterTrackDialog());
    }
    // The responders and the chooser are hooks outside the fixture and may hold references to a
    // test's locals, so they are emptied before anything else is taken down.
    void TearDown() override
    {
        SetDialogResponder({});
        SetFontDialogResponder({});
        SetInstrumentChooser({});
        // It is empty unless a test swapped the measure. Without the check an empty measure would
        // be installed after every other test.
        if (m_connectedMeasure) {
            SetStaffNameMeasure(std::move(m_connectedMeasure));
        }
        // A test that stops early could leave Shift or Alt held down, and the next test would then
        // read the key as pressed.
        ScriptedInput().KeyUp(VK_SHIFT).KeyUp(VK_MENU).Run();
        m_doc.reset();
        WinTest::TearDown();
    }

    // `tracks` tracks of 6 measures, three a system; track t holds a note of pitch 60 + t in measure 1.
    void Build(int tracks)
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        // The number of measures a system takes must be set before the layout below divides the
        // score into systems.
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(kSetupBars, static_cast<int16_t>(tracks)));
        m_doc->LayoutAllPages(FALSE);
        for (int t = 0; t < tracks; ++t) {
            // The pitches differ by track, 60, 61, 62 and so on, so a note changed on the wrong
            // track shows up in NoteKey.
            fixture::AddTrackItems(*m_doc->GetScore(), t, 1,
                                   { fixture::Note({ .time = 0, .pos = 100, .heads = { { .key = static_cast<BYTE>(60 + t) } } }) });
        }
        m_doc->GetScore()->UpdateSignatures(0, TRUE);
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // Reads the first head of the first note in measure 1. Without a note the result is -1, which
    // equals no pitch a test expects.
    int NoteKey(int track)
    {
        for (CBarItem* item : fixture::Records(*Score().GetTrackBar(track, 1))) {
            if (item->GetType() == kNoteItem) {
                return static_cast<CRawNote*>(item)->GetHeadKey(0);
            }
        }
        return -1;
    }
    // Answers the dialog's first turn with `act`, then presses `button` (OK or Cancel).
    void Answer(std::function<void(CTrackDlg&, HWND)> act, int button)
    {
        // act and button are captured by value because the responder runs later, inside the
        // command, when Answer has already returned.
        SetDialogResponder([act, button](const DialogTurn& t) {
            // Another dialog that opens during the command is cancelled without running act, so it
            // cannot keep the test waiting.
            if (t.templateId != CTrackDlg::kTemplate) {
                PressDialogButton(t.hwnd, IDCANCEL);
                return;
            }
            auto* dialog = dynamic_cast<CTrackDlg*>(t.dialog);
            ASSERT_NE(dialog, nullptr);
            act(*dialog, t.hwnd);
            PressDialogButton(t.hwnd, button);
        });
    }
    // Joins the records of one track measure, each with its own size, so a test can show that this
    // measure stayed the same while the rest of the file changed.
    std::vector<BYTE> TrackBytes(int track, int bar)
    {
        std::vector<BYTE> bytes;
        for (CBarItem* item : fixture::Records(*Score().GetTrackBar(track, bar))) {
            const BYTE* r = item->Rec();
            bytes.insert(bytes.end(), r, r + item->GetSize());
        }
        return bytes;
    }

    std::unique_ptr<CVesDoc> m_doc;
    // The program's measure, while a test has put its own in.
    StaffNameMeasure m_connectedMeasure;
};

// A press on an item the dialog draws itself, as the dialog base hands it on.
void ClickUserItem(HWND dialog, int id)
{
    // The high word of the first parameter is zero, as for a plain click. SendMessage returns
    // after the dialog has handled the message, so a key held for the click may be let go straight
    // afterwards.
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Comparing with FALSE turns the BOOL into a true bool, which the tests compare with their
// expected values.
bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

TEST_F(SetupTrack, CancelAfterEditingSeveralTracksPutsTracksAndLabelFontsBackWithoutAnUndoStep)
{
    // Each of the three tracks gets a different sort of edit, with Next pressed in between, so
    // Cancel has to restore tracks that are no longer the one shown.
    Build(3);
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    // The two label fonts stand side by side in the header. They are copied here because the
    // header itself changes while the dialog is open.
    std::vector<BYTE> fontRefs(Score().Header() + ScoreHeader::kDefaults,
                               Score().Header() + ScoreHeader::kDefaults + 2 * ScoreHeader::kFontSpecSize);
    // The font dialog answers in tenths of a point: 180 here must arrive in the header as 18.
    SetFontDialogResponder([](const FontDialogRequest&) {
        return std::optional<FontChoice>(FontChoice { "MS Sans Serif", 180, true });
    });
    bool edited = false;
    Answer(
        [&](CTrackDlg& dialog, HWND hwnd) {
            SetDlgItemText(hwnd, CTrackDlg::kName, "Flute");
            PressDialogButton(hwnd, CTrackDlg::kFont);
            PressDialogButton(hwnd, CTrackDlg::kNext);
            dialog.ChooseStartingClef(CTrackDlg::kTablatureClef);
            SetDlgItemText(hwnd, CTrackDlg::kSize, "80");
            PressDialogButton(hwnd, CTrackDlg::kNext);
            dialog.ChooseStartingClef(CTrackDlg::kPercussionClef);
            dialog.SetMapPitch(38);
            PressDialogButton(hwnd, CTrackDlg::kFlatBeams);
            // The dialog works on the live records: all of it is in the score until Cancel.
            char name[40] {};
            Score().GetTrack(0)->GetName(name, sizeof name, true);
            const BYTE* font = Score().Header() + ScoreHeader::kDefaults;
            // This has to be judged while the dialog is open, since Cancel removes the evidence.
            // The point size is read 2 bytes into each font reference, the second one
            // kFontSpecSize further on.
            edited = std::string(name) == "Flute" && Score().GetTrack(1)->IsTablature() &&
                     Score().GetTrack(1)->GetStaffSize() == 80 && Score().GetTrack(2)->IsPercussion() &&
                     LoadI16(font + 2) == 18 && LoadI16(font + ScoreHeader::kFontSpecSize + 2) == 18;
        },
        IDCANCEL);
    // The command reports success even when its dialog is cancelled, so the missing undo step has
    // to be read from the history and the modified flag.
    EXPECT_TRUE(m_doc->DoCommand(CSetupTrackTask::kCommand));
    EXPECT_TRUE(edited);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    EXPECT_EQ(std::vector<BYTE>(Score().Header() + ScoreHeader::kDefaults,
                                Score().Header() + ScoreHeader::kDefaults + 2 * ScoreHeader::kFontSpecSize),
              fontRefs);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(SetupTrack, ANameAloneRecomputesTheIndentsAndPlacesNoNoteAgain)
{
    Build(2);
    // The width depends on the length alone, 120 a character, so the 13 letters of Contrabassoon
    // measure 1560 whatever fonts are present. The measure it replaces is kept for TearDown to put
    // back.
    m_connectedMeasure =
        SetStaffNameMeasure([](const char* name, bool) { return static_cast<int32_t>(std::strlen(name) * 120); });
    Score().GetTrack(0)->SetStaffFlag(TrackRecord::kShowName, true);
    // The indents are computed again with the new measure and the name flag before the first
    // reading. Otherwise the later difference could come from those two and not from the longer
    // name.
    for (int l = 0; l < Score().GetLineCount(); ++l) {
        Score().GetLine(l)->RecalcIndent();
    }
    const int16_t indent = Score().GetLine(0)->GetLeftIndent();
    const std::vector<BYTE> notes = TrackBytes(0, 1);
    Answer([](CTrackDlg&, HWND hwnd) { SetDlgItemText(hwnd, CTrackDlg::kName, "Contrabassoon"); }, IDOK);
    // An empty string means the round trip found no fault. It leaves the command's result in the
    // score, which the checks below read.
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CSetupTrackTask::kCommand), "");
    char name[40] {};
    Score().GetTrack(0)->GetName(name, sizeof name, true);
    EXPECT_STREQ(name, "Contrabassoon");
    EXPECT_GT(Score().GetLine(0)->GetLeftIndent(), indent);
    // The indent has grown, yet the note records must be the same bytes, which shows that the
    // notes were not placed again.
    EXPECT_EQ(TrackBytes(0, 1), notes);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(SetupTrack, ANewTranspositionWhileTracksShowTransposedRespellsThatTrack)
{
    Build(2);
    // The display is switched before the command, so the new transposition has to reach the notes
    // at once.
    Score().ToggleTracksTransposed();
    ASSERT_TRUE(Score().IsShownTransposed());
    Answer([](CTrackDlg&, HWND hwnd) { SetDlgItemText(hwnd, CTrackDlg::kTransposition, "2"); }, IDOK);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CSetupTrackTask::kCommand), "");
    EXPECT_TRUE(Score().IsShownTransposed());
    EXPECT_EQ(Score().GetTrack(0)->GetTransposition(), 2);
    EXPECT_TRUE(Score().GetTrack(0)->IsShownTransposed());
    // The note was built at 60, and the transposition of 2 puts it at 62.
    EXPECT_EQ(NoteKey(0), 62);
    EXPECT_EQ(NoteKey(1), 61) << "the other track keeps its notes";
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(SetupTrack, TheTablatureClefGivesASixLineStaffWithoutSignaturesInEverySystem)
{
    Build(2);
    // The clef is the one thing chosen. The lines, the size, the hidden signatures and both clef
    // fields checked below must all follow from it.
    Answer([](CTrackDlg& dialog, HWND) { dialog.ChooseStartingClef(CTrackDlg::kTablatureClef); }, IDOK);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CSetupTrackTask::kCommand), "");
    const CTrack* track = Score().GetTrack(0);
    EXPECT_TRUE(track->IsTablature());
    // 0x7E0 has bits 5 to 10 set, which is six lines, in step with the six strings checked below.
    EXPECT_EQ(track->GetLineMask(), 0x7E0);
    EXPECT_EQ(track->GetStaffSize(), 125);
    EXPECT_EQ(track->GetDisplayFlags() & (TrackRecord::kShowKeySignature | TrackRecord::kShowTimeSignature), 0);
    EXPECT_EQ(track->GetClef(), 13);
    EXPECT_EQ(track->GetTransposedClef(), 13);
    EXPECT_EQ(track->GetStringCount(), 6);
    // With a single system the loop could not show that later systems are changed too.
    ASSERT_GT(Score().GetLineCount(), 1);
    for (int l = 0; l < Score().GetLineCount(); ++l) {
        const CStaff* staff = Score().GetLine(l)->GetStaff(0);
        EXPECT_EQ(staff->GetLineMask(), 0x7E0) << l;
        EXPECT_EQ(staff->GetShowFlags() & (StaffRecord::kShowKey | StaffRecord::kShowTime), 0) << l;
        EXPECT_EQ(staff->GetClef(), 13) << l;
        // The second track's staff stands in the same systems and must keep its five lines.
        EXPECT_EQ(Score().GetLine(l)->GetStaff(1)->GetLineMask(), StaffRecord::kFiveLines) << l;
    }
    EXPECT_FALSE(CTrackDlg::IsEdited(*track)) << "the dialog's mark does not stay in the file";
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(SetupTrack, ShiftKeepsATracksNamesWhenAnInstrumentIsChosen)
{
    struct Case {
        const char* what;
        const char* name; // the track's name before
        bool shift;
        const char* after;
    };
    // Shift protects a name that is there. With an empty name there is nothing to keep, so the
    // third case takes the instrument's name in spite of Shift.
    for (const Case& c : { Case { "named, Shift", "Oboe", true, "Oboe" }, Case { "named", "Oboe", false, "Clarinet" },
                           Case { "unnamed, Shift", "", true, "Clarinet" } }) {
        SCOPED_TRACE(c.what);
        // A new document for each case keeps the name and the undo steps of one from reaching the
        // next.
        Build(2);
        Score().GetTrack(0)->SetName(c.name);
        // This answers for the user, and returning true accepts the choice. Its numbers are
        // checked in all three cases, because Shift holds back the names and not the
        // transposition, the program or the range.
        SetInstrumentChooser([](int, int, const char*, InstrumentChoice* choice) {
            std::strcpy(choice->name, "Clarinet");
            std::strcpy(choice->shortName, "Cl.");
            choice->transposition = -2;
            choice->rangeLow = 50;
            choice->rangeHigh = 94;
            choice->gmProgram = 71;
            return true;
        });
        Answer(
            [&](CTrackDlg&, HWND hwnd) {
                if (c.shift) {
                    // Shift is down just for the click, when the dialog decides about the names.
                    // Letting it go below does no harm in the case that did not press it.
                    ScriptedInput().KeyDown(VK_SHIFT).Run();
                }
                ClickUserItem(hwnd, CTrackDlg::kInstrument);
                ScriptedInput().KeyUp(VK_SHIFT).Run();
            },
            IDOK);
        EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CSetupTrackTask::kCommand), "");
        const CTrack* track = Score().GetTrack(0);
        char name[40] {};
        track->GetName(name, sizeof name, true);
        EXPECT_STREQ(name, c.after);
        EXPECT_EQ(track->GetTransposition(), -2);
        EXPECT_EQ(track->GetGMProgram(), 71);
        EXPECT_EQ(LoadU8(track->Rec() + TrackRecord::kLowPitch), 50);
    }
}

TEST_F(SetupTrack, PrevAndNextFollowTheTrackShown)
{
    Build(3);
    struct Seen {
        int index;
        bool prev, next;
    };
    std::vector<Seen> seen;
    Answer(
        [&](CTrackDlg& dialog, HWND hwnd) {
            // Takes down the track shown and the state of both buttons. It is called once on
            // opening and once after each of the three presses.
            auto note = [&] {
                seen.push_back({ dialog.GetTrackIndex(), Enabled(hwnd, CTrackDlg::kPrev), Enabled(hwnd, CTrackDlg::kNext) });
            };
            note();
            PressDialogButton(hwnd, CTrackDlg::kNext);
            note();
            PressDialogButton(hwnd, CTrackDlg::kNext);
            note();
            PressDialogButton(hwnd, CTrackDlg::kPrev);
            note();
        },
        IDCANCEL);
    // The dialog opens on the cursor's track, so the walk starts at 0 and goes 1, 2 and back to 1.
    // Prev is off at the first track and Next at the last.
    m_doc->GetCursor().track = 0;
    m_doc->DoCommand(CSetupTrackTask::kCommand);
    const std::vector<std::tuple<int, bool, bool>> expected { { 0, false, true }, { 1, true, true }, { 2, true, false },
                                                              { 1, true, true } };
    // The loop indexes expected by the size of seen, so it may not run when the two differ in
    // length.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(std::make_tuple(seen[i].index, seen[i].prev, seen[i].next), expected[i]) << i;
    }
}

TEST_F(SetupTrack, ASizeOutsideTwentyFiveToTwoHundredFiftyDisablesOk)
{
    Build(2);
    struct Case {
        const char* typed;
        bool ok;
        int stored; // the track's size afterwards
    };
    std::vector<std::string> faults;
    Answer(
        [&](CTrackDlg&, HWND hwnd) {
            // The order matters, as a refused size leaves the last accepted one in the track: 24
            // leaves 100, 25 is stored, 251 leaves 25, and 250 is stored.
            for (const Case& c : { Case { "24", false, 100 }, Case { "25", true, 25 }, Case { "251", false, 25 },
                                   Case { "250", true, 250 } }) {
                SetDlgItemText(hwnd, CTrackDlg::kSize, c.typed);
                if (Enabled(hwnd, IDOK) != c.ok || Score().GetTrack(0)->GetStaffSize() != c.stored) {
                    faults.push_back(c.typed);
                }
            }
        },
        IDCANCEL);
    m_doc->DoCommand(CSetupTrackTask::kCommand);
    // The message is evaluated when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
    // The last size accepted was 250, so 100 shows that Cancel put back the size from before the
    // dialog.
    EXPECT_EQ(Score().GetTrack(0)->GetStaffSize(), 100) << "cancelled";
}

TEST_F(SetupTrack, AltAppliesACheckAndTheSizeToEveryTrack)
{
    Build(3);
    Answer(
        [](CTrackDlg&, HWND hwnd) {
            // Alt covers the beam check and the size. It is let go before the key signature check,
            // which must then change the shown track alone.
            ScriptedInput().KeyDown(VK_MENU).Run();
            PressDialogButton(hwnd, CTrackDlg::kFlatBeams);
            SetDlgItemText(hwnd, CTrackDlg::kSize, "70");
            ScriptedInput().KeyUp(VK_MENU).Run();
            PressDialogButton(hwnd, CTrackDlg::kKeyCheck);
        },
        IDOK);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CSetupTrackTask::kCommand), "");
    for (int t = 0; t < 3; ++t) {
        const CTrack* track = Score().GetTrack(t);
        EXPECT_NE(track->GetDisplayFlags() & TrackRecord::kFlatBeams, 0) << t;
        EXPECT_EQ(track->GetStaffSize(), 70) << t;
        // The key signature must be hidden on track 0 and still shown on the other two, so both
        // directions are tested in one comparison.
        EXPECT_EQ((track->GetDisplayFlags() & TrackRecord::kShowKeySignature) == 0, t == 0) << t;
        // The size has to arrive in the staves of the system as well as in the track.
        EXPECT_EQ(Score().GetLine(0)->GetStaff(t)->GetScale(), 70) << t;
    }
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(SetupTrack, APercussionMapPlacesTheTracksNotesAndAKeyPlayedSetsTheSelectedRow)
{
    Build(2);
    CQueue played;
    // Key 60 goes down at time 0 and comes up at time 1, as a MIDI note-on (0x90) followed by a
    // note-off (0x80).
    for (const MIDIEVENT& e : { MIDIEVENT { 0, 0x90, 60, 100, 0 }, MIDIEVENT { 1, 0x80, 60, 64, 0 } }) {
        ASSERT_TRUE(played.OnMidiEvent(e));
    }
    // The queue is a local of this test, so the earlier one is kept and must be active again
    // before the test ends.
    CQueue* previous = SetActiveRecordQueue(&played);
    int rowPitch = -1;
    SetDialogResponder([&](const DialogTurn& t) {
        auto* dialog = dynamic_cast<CTrackDlg*>(t.dialog);
        ASSERT_NE(dialog, nullptr);
        // The first turn returns without pressing a button, which keeps the dialog open. The
        // responder is then called again after the clock has moved on and the key has been taken.
        if (t.turn == 0) {
            dialog->ChooseStartingClef(CTrackDlg::kPercussionClef);
            // The next timer tick takes the key played.
            AdvanceVirtualClock(250);
            return;
        }
        // The pitch is read before the row is edited, so it shows what the played key alone has
        // done.
        rowPitch = Score().GetTrack(0)->GetDrumPitch(dialog->GetSelectedRow());
        dialog->SetMapPosition(3);
        dialog->SetMapHead(2);
        dialog->SetMapVoice(1);
        PressDialogButton(t.hwnd, IDOK);
    });
    // The result is held back until the queue is restored, so that no failing check can leave the
    // local queue active.
    const std::string roundTrip = fixture::RunCommandRoundTrip(*m_doc, CSetupTrackTask::kCommand);
    SetActiveRecordQueue(previous);
    EXPECT_EQ(roundTrip, "");
    EXPECT_EQ(rowPitch, 60);
    const CTrack* track = Score().GetTrack(0);
    EXPECT_TRUE(track->IsPercussion());
    // The played key went into the map's first row, the one that was selected, so the voice is
    // read from row 0 as well.
    EXPECT_EQ(track->FindDrumEntry(60), 0);
    EXPECT_EQ(track->GetDrumVoice(0), 1);
    CRawNote* note = nullptr;
    for (CBarItem* item : fixture::Records(*Score().GetTrackBar(0, 1))) {
        if (item->GetType() == kNoteItem) {
            note = static_cast<CRawNote*>(item);
        }
    }
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetHeadLine(0), 3) << "the note stands where the map puts its key";
    EXPECT_EQ(note->GetHeadShape(0), 2);
    for (int l = 0; l < Score().GetLineCount(); ++l) {
        // The clef's number in the dialog is also the value stored in the staves, so the two can
        // be compared directly.
        EXPECT_EQ(Score().GetLine(l)->GetStaff(0)->GetClef(), CTrackDlg::kPercussionClef) << l;
        EXPECT_EQ(Score().GetLine(l)->GetStaff(0)->GetShowFlags() & StaffRecord::kShowKey, 0) << l;
    }
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(SetupTrack, UndoTakesALabelFontChosenInTheDialogBack)
{
    Build(2);
    SetFontDialogResponder([](const FontDialogRequest&) {
        // 140 is 14 points in tenths, and the last field asks for italic, which the style byte
        // checked below must show.
        return std::optional<FontChoice>(FontChoice { "MS Sans Serif", 140, false, true });
    });
    Answer([](CTrackDlg&, HWND hwnd) { PressDialogButton(hwnd, CTrackDlg::kFont); }, IDOK);
    // The round trip compares the whole file, the score header's font references with it.
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CSetupTrackTask::kCommand), "");
    const BYTE* fonts = Score().Header() + ScoreHeader::kDefaults;
    EXPECT_EQ(LoadI16(fonts + ScoreHeader::kFontSpecPoints), 14);
    EXPECT_EQ(LoadI16(fonts + ScoreHeader::kFontSpecSize + ScoreHeader::kFontSpecPoints), 14);
    // The whole byte must equal the italic flag, so no other style bit may be set along with it.
    EXPECT_EQ(LoadU8(fonts + ScoreHeader::kFontSpecSize + 4), FontSpec::kItalic);
}

TEST_F(SetupTrack, OkOnSettingsAsTheyWereIsNoUndoStep)
{
    Build(2);
    Score().GetTrack(1)->SetStaffKind(TrackRecord::kPercussionStaff);
    Score().GetTrack(1)->SetClef(CTrackDlg::kPercussionClef);
    // The copy is taken after the percussion settings are made, so it already holds them and any
    // difference comes from the dialog.
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    // The percussion track is shown too, and so marked by the dialog.
    Answer([](CTrackDlg&, HWND hwnd) { PressDialogButton(hwnd, CTrackDlg::kNext); }, IDOK);
    // The command is run directly and not as a round trip, because it should leave no step to
    // undo.
    m_doc->DoCommand(CSetupTrackTask::kCommand);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(SetupTrack, TheRangeIsShownAndTakenAtConcertPitch)
{
    Build(1);
    CTrack* track = Score().GetTrack(0);
    // A transposition that is not zero, together with the transposed display switched on below, is
    // what would shift the range if the dialog showed it at written pitch.
    track->SetTransposition(-3);
    track->SetPitchRange(50, 90);
    Score().ToggleTracksTransposed();
    ASSERT_TRUE(track->IsShownTransposed());
    std::string low;
    std::string high;
    Answer(
        [&](CTrackDlg&, HWND hwnd) {
            char text[32] {};
            GetDlgItemText(hwnd, CTrackDlg::kLowNote, text, sizeof text);
            low = text;
            GetDlgItemText(hwnd, CTrackDlg::kHighNote, text, sizeof text);
            high = text;
            SetDlgItemText(hwnd, CTrackDlg::kLowNote, "C4");
        },
        IDOK);
    m_doc->DoCommand(CSetupTrackTask::kCommand);
    // The expected names come from the same formatter and the name style in the preferences, for
    // pitches 50 and 90 themselves, without the transposition of -3.
    std::string name;
    FormatPitchWithOctave(50, 0, GetPreferences().GetNameStyle(), name);
    EXPECT_EQ(low, name);
    FormatPitchWithOctave(90, 0, GetPreferences().GetNameStyle(), name);
    EXPECT_EQ(high, name);
    // C4 is pitch 60, and it must be stored as typed, not moved by the track's transposition.
    EXPECT_EQ(LoadU8(Score().GetTrack(0)->Rec() + TrackRecord::kLowPitch), 60);
    EXPECT_TRUE(Score().GetTrack(0)->IsShownTransposed()) << "the display bit is the track's again";
}

TEST_F(SetupTrack, TheInstrumentBoxNamesNoLibraryEntryWhileThereIsNone)
{
    Build(1);
    std::string shown;
    Answer(
        [&](CTrackDlg& dialog, HWND) {
            char text[64] {};
            // The dialog draws this box itself, so the text is asked of the dialog and not read
            // from the control.
            dialog.GetInstrumentText(text, sizeof text);
            shown = text;
        },
        IDCANCEL);
    m_doc->DoCommand(CSetupTrackTask::kCommand);
    EXPECT_EQ(shown, "Instrument Name");
}

} // namespace
