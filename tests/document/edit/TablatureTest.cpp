// Notes to Tablature through the document's command and its dialog, answered by responders: strings and frets
// from the tuning, capo and hand position, the question for a note no string takes, the tunings and capo as part
// of the one Undo step, and the ties carried along.
#include <gtest/gtest.h>

#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/CTabDlg.h"
#include "edit/CTablatureTask.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/DialogWindow.h"
#include "score/CBarItem.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/TrackRecord.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MenuItemState.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

using namespace wintest;

namespace {

constexpr int kTablatureBars = 4;
// One bit stands for each string: 0x7E0 sets the six bits 5 to 10, and 0x3C0 the four bits 6 to 9.
constexpr uint16_t kSixStrings = 0x7E0;
constexpr uint16_t kFourStrings = 0x3C0;

// Each test builds a score, selects notes in track 0, sets a dialog answer and runs the command,
// then reads the copies from track 1. The answer has to be set before the command runs, because
// the dialog is answered from inside it. Message boxes are recorded in m_messages and answered
// with m_answer.
class Tablature : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        // The confirmed settings outlive a single dialog, so they are reset before and after each
        // test; otherwise a finger span or links option from one test would change the next.
        CTabDlg::LastConfirmed() = TablatureSettings {};
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            m_messages.push_back(request.text);
            return m_answer;
        });
    }
    void TearDown() override
    {
        // The responders capture this fixture or locals of the test, so they are removed before
        // those go away.
        SetDialogResponder({});
        SetMessageBoxResponder({});
        CTabDlg::LastConfirmed() = TablatureSettings {};
        m_doc.reset();
        WinTest::TearDown();
    }

    // Two tracks of kTablatureBars measures; the second a tablature staff with the line mask's strings in their default
    // tuning.
    void Build(uint16_t lineMask = kSixStrings)
    {
        // Replaces any earlier document, so a test may call this once per case. Pointers to the
        // old document's notes or tracks are invalid from here on.
        m_doc = std::make_unique<CScoreWindowDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(kTablatureBars, 2));
        CTrack* tab = Score().GetTrack(1);
        tab->SetLineMask(lineMask);
        tab->SetStaffKind(TrackRecord::kTablatureStaff);
        m_doc->LayoutAllPages(FALSE);
    }
    CScore& Score() { return *m_doc->GetScore(); }
    CTrack& Tab() { return *Score().GetTrack(1); }

    // Puts a note into the first track and selects it.
    void AddSelected(int bar, const fixture::NoteSpec& spec)
    {
        fixture::AddTrackItems(Score(), 0, bar, { fixture::Note(spec) });
        CTrkBar* trkBar = Score().GetTrackBar(0, bar);
        for (CBarItem* item : fixture::Records(*trkBar)) {
            // The new note is found again by its position. Notes already selected are passed over,
            // so calling this twice for one measure selects the second note without selecting the
            // first again.
            if (item->GetType() == kNoteItem && item->GetPos() == spec.pos && !item->IsSelected(CSelect::kWholeItem)) {
                m_doc->GetSelection()->SelectItem(item, CSelect::kWholeItem, trkBar);
            }
        }
    }
    std::vector<CBarItem*> TabItems(int bar, BYTE type)
    {
        std::vector<CBarItem*> items;
        for (CBarItem* item : fixture::Records(*Score().GetTrackBar(1, bar))) {
            if (item->GetType() == type) {
                items.push_back(item);
            }
        }
        return items;
    }
    // Gives null unless the measure holds exactly one note, so a test that asserts non-null also
    // rules out a duplicated copy.
    CRawNote* TabNote(int bar)
    {
        const std::vector<CBarItem*> notes = TabItems(bar, kNoteItem);
        return notes.size() == 1 ? static_cast<CRawNote*>(notes.front()) : nullptr;
    }
    // Returns the staff line on which a string is drawn, counting strings from 0 at the first. The
    // index must be below kMaxStrings.
    int StringLine(int string)
    {
        int lines[TrackRecord::kMaxStrings] = {};
        Tab().GetStringLines(lines);
        return lines[string];
    }
    // Answers the dialog with `act`, then presses `button`.
    void Answer(std::function<void(CTabDlg&, HWND)> act, int button = IDOK)
    {
        // The action and button are copied into the responder because it runs after Answer has
        // returned. Locals that the action itself captures by reference must still exist when the
        // command is run.
        SetDialogResponder([act, button](const DialogTurn& t) {
            auto* dialog = dynamic_cast<CTabDlg*>(t.dialog);
            // A dialog of another type is cancelled without running the action, so the test's
            // checks fail rather than the run waiting for input.
            if (dialog == nullptr) {
                PressDialogButton(t.hwnd, IDCANCEL);
                return;
            }
            if (act) {
                act(*dialog, t.hwnd);
            }
            PressDialogButton(t.hwnd, button);
        });
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
    int m_answer { IDOK };
};

// A press on a control, as the dialog base hands it on.
void Click(HWND dialog, int id)
{
    // The id fills the low word and leaves the high word 0, which is BN_CLICKED. CheckDlgButton
    // would change the button's state without sending this notification, so the dialog would not
    // react.
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Checks the choice of string and fret against the default tuning, in which the first string is 76
// and the second 71. Key 79 with capo 2 gives 79 - 76 - 2 = 1, so shape 33. Key 77 would give -1
// there, so it goes to the second string: 77 - 71 - 2 = 4, shape 36.
TEST_F(Tablature, TheCapoAndTheTuningGiveEachNoteItsStringAndFret)
{
    struct Case {
        const char* name;
        const char* capo;
        BYTE key;
        int string;
        int shape; // 32 + the fret counted from the capo
    };
    const Case cases[] = {
        // Three semitones above the first string with the capo on fret 2: fret 1 there.
        { "capo 2", "2", 79, 0, 33 },
        { "no capo", "0", 79, 0, 35 },
        // One semitone above the first string lies under the capo: the next string takes it.
        { "below the capo", "2", 77, 1, 36 },
    };
    for (const Case& c : cases) {
        Build();
        AddSelected(1, { .time = 0, .pos = 100, .heads = { { .line = 4, .key = c.key } } });
        Answer([&c](CTabDlg&, HWND hwnd) { SetDlgItemText(hwnd, CTabDlg::kCapo, c.capo); });
        // The round trip leaves the command applied, so the checks below read the finished copies
        // and the UndoTask further down takes back this same step.
        ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CTablatureTask::kCommand), "") << c.name;
        EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "") << c.name;
        CRawNote* note = TabNote(1);
        ASSERT_NE(note, nullptr) << c.name;
        EXPECT_EQ(note->GetHeadShape(0), c.shape) << c.name;
        EXPECT_EQ(note->GetHeadLine(0), StringLine(c.string)) << c.name;
        EXPECT_EQ(note->GetHeadKey(0), c.key) << c.name;
        EXPECT_NE(note->GetNoteFlags() & NoteRecord::kRhythmHidden, 0) << c.name;
        EXPECT_FALSE(note->IsBeamed()) << c.name;
        EXPECT_EQ(Tab().GetCapo(), std::atoi(c.capo)) << c.name;
        // The capo was written into the track within the step: Undo takes it away again.
        m_doc->UndoTask();
        EXPECT_EQ(Tab().GetCapo(), 0) << c.name;
        EXPECT_TRUE(TabItems(1, kNoteItem).empty()) << c.name;
        EXPECT_TRUE(m_messages.empty()) << c.name;
    }
}

// The lowest of six strings is 52 by default, too high for key 40. The dialog must already offer
// 40 for it, and confirming stores that in the track, while the neighbouring string keeps its 57.
TEST_F(Tablature, ANoteBelowTheLowestStringTunesThatStringDownToIt)
{
    Build();
    AddSelected(0, { .time = 0, .pos = 100, .heads = { { .line = -10, .key = 40 } } });
    int shown = -1;
    // The tuning fields follow each other by id, so adding 5 reaches the sixth string.
    Answer([&shown](CTabDlg& dialog, HWND) { shown = dialog.GetItemPitch(CTabDlg::kFirstTuning + 5); });
    ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CTablatureTask::kCommand), "");
    EXPECT_EQ(shown, 40);
    EXPECT_EQ(Tab().GetStringTuning(5), 40);
    EXPECT_EQ(Tab().GetStringTuning(4), 57);
    CRawNote* note = TabNote(0);
    ASSERT_NE(note, nullptr);
    // With the string tuned to the note itself the fret is 0, which is the first fret shape.
    EXPECT_EQ(note->GetHeadShape(0), HeadRecord::kFirstFretShape);
    EXPECT_EQ(note->GetHeadLine(0), StringLine(5));
    m_doc->UndoTask();
    // The retuning belongs to the same step as the note, so a single Undo brings 52 back.
    EXPECT_EQ(Tab().GetStringTuning(5), 52);
}

// With every tuning at 0 the dialog offers the default one, shown by 76 for the first string.
// Cancelling must leave the zeros in the track, which the comparison of saved bytes would reveal
// if the offer had been stored.
TEST_F(Tablature, CancelledDialogLeavesTheScoreAsItWasEvenWhenTheDefaultTuningWasOffered)
{
    Build();
    for (int s = 0; s < TrackRecord::kMaxStrings; ++s) {
        Tab().SetStringTuning(s, 0);
    }
    AddSelected(0, { .time = 0, .pos = 100, .heads = { { .key = 64 } } });
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    int firstShown = -1;
    Answer([&firstShown](CTabDlg& dialog, HWND) { firstShown = dialog.GetItemPitch(CTabDlg::kFirstTuning); },
           IDCANCEL);
    m_doc->DoCommand(CTablatureTask::kCommand);
    EXPECT_EQ(firstShown, 76);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
}

// Five heads cannot share four strings, so the command asks. The same score is run with both
// answers: OK skips the chord and carries on, Cancel gives up the whole run. The playable note
// stands in the measure before the chord, so something has already been written when the question
// comes.
TEST_F(Tablature, AChordOfMoreHeadsThanStringsAsksWhetherToSkipItOrGiveUp)
{
    for (const int answer : { IDOK, IDCANCEL }) {
        Build(kFourStrings);
        m_answer = answer;
        // The list grows across passes, so without clearing it the count of one would fail on the
        // second pass.
        m_messages.clear();
        AddSelected(0, { .time = 0, .pos = 100, .heads = { { .key = 60 } } });
        AddSelected(1, { .time = 0,
                         .pos = 100,
                         .heads = { { .line = 8, .key = 67 },
                                    { .line = 6, .key = 65 },
                                    { .line = 5, .key = 64 },
                                    { .line = 4, .key = 62 },
                                    { .line = 3, .key = 60 } } });
        const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
        Answer({});
        m_doc->DoCommand(CTablatureTask::kCommand);
        ASSERT_EQ(m_messages.size(), 1u) << answer;
        EXPECT_EQ(m_messages.front(), "There is a note in measure 2\nthat is not in the string range specified!");
        EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "") << answer;
        if (answer == IDOK) {
            // The chord is left out; the note before it is written.
            EXPECT_NE(TabNote(0), nullptr);
            EXPECT_TRUE(TabItems(1, kNoteItem).empty());
            // The skipped chord does not prevent an Undo step, because the first measure's note
            // was written.
            EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);
        } else {
            // Nothing stays of what was written before the question, the tunings included.
            EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
            EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
        }
    }
}

// Key 83 is fret 7 on the first string, 76. Key 64 is fret 2 on the fourth string, 62, so a
// floating hand that has moved down gives shape 34. A hand held at fret 3 cannot reach fret 2, so
// the note goes to the fifth string, 57, at fret 7: shape 39.
TEST_F(Tablature, AFloatingHandFollowsEachMeasuresNotesAFixedOneStays)
{
    struct Case {
        const char* name;
        bool fixed;
        int string; // of the low note in the second measure
        int shape;
    };
    const Case cases[] = {
        // From the second measure on only the low note is left: the hand goes down to the nut.
        { "floating", false, 3, 34 },
        // Fixed on fret 4 (shown 1-based), the low note takes the next string up the neck.
        { "fixed", true, 4, 39 },
    };
    for (const Case& c : cases) {
        Build();
        AddSelected(0, { .time = 0, .pos = 100, .heads = { { .line = 10, .key = 83 } } });
        AddSelected(1, { .time = 0, .pos = 100, .heads = { { .line = 3, .key = 64 } } });
        int shownPosition = 0;
        Answer([&](CTabDlg& dialog, HWND hwnd) {
            // Read before any change, so this is the position the command worked out itself: 7 - 4
            // = 3, shown as 4.
            shownPosition = dialog.GetItemValue(CTabDlg::kPosition);
            if (c.fixed) {
                // The position field is disabled while the hand floats, so Fixed is pressed before
                // the number is entered.
                Click(hwnd, CTabDlg::kFixed);
                SetDlgItemText(hwnd, CTabDlg::kPosition, "4");
            }
        });
        ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CTablatureTask::kCommand), "") << c.name;
        // The first measure's notes and the later ones reach up to fret 7 on the first string: the hand starts
        // 4 frets (the finger span) below it, at fret 3.
        EXPECT_EQ(shownPosition, 4) << c.name;
        CRawNote* high = TabNote(0);
        CRawNote* low = TabNote(1);
        ASSERT_NE(high, nullptr) << c.name;
        ASSERT_NE(low, nullptr) << c.name;
        EXPECT_EQ(high->GetHeadShape(0), 39) << c.name;
        EXPECT_EQ(high->GetHeadLine(0), StringLine(0)) << c.name;
        EXPECT_EQ(low->GetHeadShape(0), c.shape) << c.name;
        EXPECT_EQ(low->GetHeadLine(0), StringLine(c.string)) << c.name;
    }
}

// The middle note both ends one tie and starts another, the case in which a tie could be copied
// twice or into the wrong measure. Two ties must come out, one in each starting measure and none
// in the third.
TEST_F(Tablature, EachTieGoesIntoItsOwnMeasureOnce)
{
    Build();
    // The dialog opens with the last confirmed settings, so setting the option here and pressing
    // OK confirms it without touching the check box.
    CTabDlg::LastConfirmed().carryLinks = 1;
    // One pitch tied from the first measure into the second and on into the third.
    const BYTE key = 67;
    // The end bar is counted from the measure the tie is stored in, so the same value 1 serves for
    // both ties.
    const auto tie = [key](int16_t endBar) {
        return fixture::Span({ .type = kTieItem, .time = 0, .pos = 100, .startLine = 2, .endLine = 2, .endBar = endBar,
                               .endPos = 100, .pairId = key });
    };
    fixture::AddTrackItems(Score(), 0, 0, { tie(1) });
    fixture::AddTrackItems(Score(), 0, 1, { tie(1) });
    AddSelected(0, { .time = 0, .pos = 100, .heads = { { .line = 2, .key = key, .tieBits = HeadRecord::kTieStarts } } });
    AddSelected(1, { .time = 0,
                     .pos = 100,
                     .heads = { { .line = 2, .key = key, .tieBits = HeadRecord::kTieStarts | HeadRecord::kTieEnds } } });
    AddSelected(2, { .time = 0, .pos = 100, .heads = { { .line = 2, .key = key, .tieBits = HeadRecord::kTieEnds } } });
    Answer({});
    ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CTablatureTask::kCommand), "");
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
    for (int bar = 0; bar < 3; ++bar) {
        const std::vector<CBarItem*> ties = TabItems(bar, kTieItem);
        ASSERT_EQ(ties.size(), bar < 2 ? 1u : 0u) << "measure " << bar;
        if (bar < 2) {
            auto* copied = static_cast<CTieType*>(ties.front());
            CRawNote* note = TabNote(bar);
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(copied->GetStartLine(), note->GetHeadLine(0)) << "measure " << bar;
            EXPECT_EQ(copied->GetEndLine(), note->GetHeadLine(0)) << "measure " << bar;
            EXPECT_FALSE(copied->IsSelected(CSelect::kWholeItem));
        }
    }
}

// Key 64 is fret 2 on the fourth string and key 67 is the open third string, so the two notes land
// on different lines. The slur must keep its positions 100 and 300, while the glissando must
// exchange its source lines for those of the two strings.
TEST_F(Tablature, ASlurAndAGlissandoGoAlongOnceTheirNotesAreOnTheStrings)
{
    Build();
    CTabDlg::LastConfirmed().carryLinks = 1;
    // Two notes of the first measure, slurred, with a glissando from the first to the second.
    fixture::AddTrackItems(Score(), 0, 0,
                           { fixture::Span({ .type = kSlurItem, .time = 0, .pos = 100, .startLine = 1, .endLine = 3,
                                             .endPos = 300 }),
                             fixture::Span({ .type = kGlissandoItem, .time = 0, .pos = 100, .startLine = -1,
                                             .endLine = 1, .endPos = 300 }) });
    AddSelected(0, { .time = 0,
                     .pos = 100,
                     .link = NoteRecord::kSlurStarts,
                     .heads = { { .line = -1, .key = 64, .tieBits = HeadRecord::kGlissStarts } } });
    AddSelected(0, { .time = 480,
                     .pos = 300,
                     .link = NoteRecord::kSlurEnds,
                     .heads = { { .line = 1, .key = 67, .tieBits = HeadRecord::kGlissEnds } } });
    Answer({});
    ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CTablatureTask::kCommand), "");
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
    const std::vector<CBarItem*> notes = TabItems(0, kNoteItem);
    ASSERT_EQ(notes.size(), 2u);
    auto* first = static_cast<CRawNote*>(notes[0]);
    auto* second = static_cast<CRawNote*>(notes[1]);
    // Strings count from 0, so index 3 is the fourth string and index 2 the third.
    EXPECT_EQ(first->GetHeadLine(0), StringLine(3));
    EXPECT_EQ(second->GetHeadLine(0), StringLine(2));
    const std::vector<CBarItem*> slurs = TabItems(0, kSlurItem);
    ASSERT_EQ(slurs.size(), 1u);
    EXPECT_EQ(slurs.front()->GetPos(), 100);
    EXPECT_EQ(slurs.front()->GetEndPos(), 300);
    EXPECT_FALSE(slurs.front()->IsSelected(CSelect::kWholeItem));
    const std::vector<CBarItem*> glissandos = TabItems(0, kGlissandoItem);
    ASSERT_EQ(glissandos.size(), 1u);
    auto* glissando = static_cast<CTieType*>(glissandos.front());
    // From the first note's string to the second's.
    EXPECT_EQ(glissando->GetStartLine(), first->GetHeadLine(0));
    EXPECT_EQ(glissando->GetEndLine(), second->GetHeadLine(0));
    EXPECT_EQ(glissando->GetStartX(), 120);
    EXPECT_EQ(glissando->GetStartY(), -60);
    EXPECT_FALSE(glissando->IsSelected(CSelect::kWholeItem));
    // The heads keep their glissando marks as well, so notes and line still agree about where it
    // starts and ends.
    EXPECT_NE(first->GetHeadTies(0) & HeadRecord::kGlissStarts, 0);
    EXPECT_NE(second->GetHeadTies(0) & HeadRecord::kGlissEnds, 0);
}

// The option is off after the reset in SetUp, and the dialog is confirmed as it opens. The source
// note has slur, tie and glissando marks; a copy that kept them would point to links that are not
// in the tablature track.
TEST_F(Tablature, WithoutTheLinksOptionTheCopiesCarryNoSlurTieOrGlissandoMarks)
{
    Build();
    fixture::AddTrackItems(Score(), 0, 0,
                           { fixture::Span({ .type = kSlurItem, .time = 0, .pos = 100, .startLine = 1, .endLine = 3,
                                             .endPos = 300 }) });
    AddSelected(0, { .time = 0,
                     .pos = 100,
                     .link = NoteRecord::kSlurStarts,
                     .heads = { { .line = -1, .key = 64, .tieBits = HeadRecord::kGlissStarts | HeadRecord::kTieStarts } } });
    Answer({});
    ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CTablatureTask::kCommand), "");
    CRawNote* note = TabNote(0);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetHeadTies(0) & 0x0F, 0);
    EXPECT_FALSE(note->HasSlurStartMark());
    EXPECT_TRUE(TabItems(0, kSlurItem).empty());
}

// Opens the dialog for a six-string and a four-string track, records what it shows and cancels.
// Rows for strings the track lacks must be hidden and the window must be shorter for them.
TEST_F(Tablature, TheDialogShowsOnlyTheTracksStringsAndOpensFloating)
{
    struct Shown {
        int height { 0 };
        std::vector<bool> visible;
        // The two defaults are the opposite of what is expected, so the test cannot pass if the
        // responder never ran.
        bool positionEnabled { true };
        bool positionAfterFixed { false };
        bool focusAfterFixed { false };
    };
    auto open = [&](uint16_t mask) {
        Build(mask);
        AddSelected(0, { .time = 0, .pos = 100, .heads = { { .key = 64 } } });
        Shown shown;
        Answer(
            [&shown](CTabDlg&, HWND hwnd) {
                RECT rect {};
                GetWindowRect(hwnd, &rect);
                shown.height = rect.bottom - rect.top;
                for (int s = 0; s < TablatureSettings::kMaxStrings; ++s) {
                    // A row counts as shown only if both its tuning field and its label are
                    // visible.
                    shown.visible.push_back(IsWindowVisible(GetDlgItem(hwnd, CTabDlg::kFirstTuning + s)) != FALSE &&
                                            IsWindowVisible(GetDlgItem(hwnd, CTabDlg::kFirstLabel + s)) != FALSE);
                }
                EXPECT_EQ(IsDlgButtonChecked(hwnd, CTabDlg::kFloating), 1u);
                shown.positionEnabled = IsWindowEnabled(GetDlgItem(hwnd, CTabDlg::kPosition)) != FALSE;
                Click(hwnd, CTabDlg::kFixed);
                // Read after the click and before the dialog closes: choosing Fixed has to enable
                // the position field and move the focus into it at once.
                shown.positionAfterFixed = IsWindowEnabled(GetDlgItem(hwnd, CTabDlg::kPosition)) != FALSE;
                shown.focusAfterFixed = GetFocus() == GetDlgItem(hwnd, CTabDlg::kPosition);
            },
            IDCANCEL);
        m_doc->DoCommand(CTablatureTask::kCommand);
        return shown;
    };
    const Shown six = open(kSixStrings);
    const Shown four = open(kFourStrings);
    EXPECT_EQ(six.visible, std::vector<bool>({ true, true, true, true, true, true, false, false }));
    EXPECT_EQ(four.visible, std::vector<bool>({ true, true, true, true, false, false, false, false }));
    EXPECT_GT(six.height, four.height);
    EXPECT_FALSE(six.positionEnabled);
    EXPECT_TRUE(six.positionAfterFixed);
    EXPECT_TRUE(six.focusAfterFixed);
}

// Runs the command three times on one document: the first confirms span 6 and the links option,
// the second must open with them and confirms a span that is too large, and the third is
// cancelled. A newly selected note before each run makes sure there is something to convert.
TEST_F(Tablature, TheFingerSpanAndTheLinksOptionLastForTheProgramsRun)
{
    Build();
    AddSelected(0, { .time = 0, .pos = 100, .heads = { { .key = 64 } } });
    Answer([](CTabDlg&, HWND hwnd) {
        SetDlgItemText(hwnd, CTabDlg::kFingerSpan, "6");
        CheckDlgButton(hwnd, CTabDlg::kCarryLinks, 1);
    });
    ASSERT_TRUE(m_doc->DoCommand(CTablatureTask::kCommand));
    EXPECT_EQ(CTabDlg::LastConfirmed().fingerSpan, 6);
    EXPECT_EQ(CTabDlg::LastConfirmed().carryLinks, 1);
    // A span outside 3-31 is kept within it.
    AddSelected(1, { .time = 0, .pos = 100, .heads = { { .key = 64 } } });
    int span = 0;
    Answer([&span](CTabDlg& dialog, HWND hwnd) {
        // The old value is read before 40 is typed over it, so the 6 checked below comes from the
        // previous run.
        span = dialog.GetItemValue(CTabDlg::kFingerSpan);
        EXPECT_EQ(IsDlgButtonChecked(hwnd, CTabDlg::kCarryLinks), 1u);
        SetDlgItemText(hwnd, CTabDlg::kFingerSpan, "40");
    });
    ASSERT_TRUE(m_doc->DoCommand(CTablatureTask::kCommand));
    EXPECT_EQ(span, 6);
    EXPECT_EQ(CTabDlg::LastConfirmed().fingerSpan, CTabDlg::kMaxSpan);
    // Cancel keeps the choices confirmed before it.
    AddSelected(2, { .time = 0, .pos = 100, .heads = { { .key = 64 } } });
    // Settings that stayed the same would also be seen if no dialog had appeared, so the opening
    // is checked separately.
    bool opened = false;
    Answer(
        [&opened](CTabDlg&, HWND hwnd) {
            opened = true;
            SetDlgItemText(hwnd, CTabDlg::kFingerSpan, "5");
            CheckDlgButton(hwnd, CTabDlg::kCarryLinks, 0);
        },
        IDCANCEL);
    m_doc->DoCommand(CTablatureTask::kCommand);
    EXPECT_TRUE(opened);
    EXPECT_EQ(CTabDlg::LastConfirmed().fingerSpan, CTabDlg::kMaxSpan);
    EXPECT_EQ(CTabDlg::LastConfirmed().carryLinks, 1);
}

// Covers both guards: the menu state, and the command when it is sent directly in spite of a
// disabled menu item.
TEST_F(Tablature, TheCommandNeedsNotesSelectedOnTheTrackBeforeATablatureTrack)
{
    Build();
    // Each query uses a new menu item, so the state from an earlier update cannot carry over.
    auto enabled = [this] {
        fixture::MenuItemState item(CTablatureTask::kCommand);
        item.DoUpdate(m_doc.get(), TRUE);
        return item.enabled;
    };
    EXPECT_FALSE(enabled()) << "nothing selected";
    AddSelected(0, { .time = 0, .pos = 100, .heads = { { .key = 64 } } });
    EXPECT_TRUE(enabled());
    // Without a tablature track after the notes' track the command offers nothing, and sent anyway does nothing.
    Tab().SetStaffKind(TrackRecord::kNormalStaff);
    EXPECT_FALSE(enabled());
    // Saved after the staff kind was changed, so the comparison measures only what the command
    // does.
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    bool opened = false;
    SetDialogResponder([&opened](const DialogTurn& t) {
        opened = true;
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    m_doc->DoCommand(CTablatureTask::kCommand);
    EXPECT_FALSE(opened);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
}

} // namespace

// The first part checks that the selection decides which notes are converted, not the cursor's
// voice. The second checks that a run which writes nothing is dropped from the history altogether.
TEST_F(Tablature, NotesInAnotherVoiceThanTheCursorsAreWrittenAndARunThatWritesNothingLeavesNoUndoStep)
{
    // An imported score keeps its notes in the second voice while the cursor stays on the first.
    Build();
    m_doc->GetCursor().voice = 0;
    m_doc->GetCursor().allVoices = false;
    // Voices 1 and 2 both differ from the cursor's 0, and with allVoices off a command that
    // followed the cursor would find neither note. The values also equal the measure index plus
    // one, which the loop below uses.
    AddSelected(0, { .time = 0, .pos = 100, .voice = 1, .heads = { { .key = 64 } } });
    AddSelected(1, { .time = 0, .pos = 100, .voice = 2, .heads = { { .key = 67 } } });
    Answer({});
    m_doc->DoCommand(CTablatureTask::kCommand);
    for (int bar : { 0, 1 }) {
        CRawNote* note = TabNote(bar);
        ASSERT_NE(note, nullptr) << "measure " << bar + 1;
        EXPECT_EQ(note->GetVoice(), bar + 1) << "the copy keeps its note's voice";
        EXPECT_GE(note->GetHeadShape(0), 32) << "a fret";
    }
    // Notes from two voices and two measures still make a single Undo step.
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);
    EXPECT_EQ(m_doc->GetCursor().voice, 0) << "the cursor keeps its voice";
    EXPECT_FALSE(m_doc->GetCursor().allVoices);

    // Only a chord no strings can hold, skipped: nothing written, the tunings back as they were, no Undo step.
    Build(kFourStrings);
    m_messages.clear();
    // Five heads on four strings bring up the question, and m_answer is still IDOK, so the chord
    // is skipped. As it is the only selected note, nothing remains to be written.
    AddSelected(0, { .time = 0,
                     .pos = 100,
                     .voice = 1,
                     .heads = { { .line = 8, .key = 67 },
                                { .line = 6, .key = 65 },
                                { .line = 5, .key = 64 },
                                { .line = 4, .key = 62 },
                                { .line = 3, .key = 60 } } });
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    Answer({});
    m_doc->DoCommand(CTablatureTask::kCommand);
    EXPECT_EQ(m_messages.size(), 1u) << "the chord was met and skipped";
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    // Equal bytes show that changes made to the track during the run, such as tunings, were taken
    // back even though no Undo step exists to do it.
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
}
