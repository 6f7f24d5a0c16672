// Visibility, stems, scale and pens of the selected items: what each command writes, that it leaves other kinds
// alone, its dialog driven by a responder, and Undo and Redo byte-exact.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "edit/CHeadTask.h"
#include "edit/CPctTask.h"
#include "edit/CPenTask.h"
#include "edit/CStemTask.h"
#include "edit/CVisibleTask.h"
#include "edit/NoteDialogs.h"
#include "foundation/CurrentTool.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/GraphicRecord.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CDialog.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"
#include "score/TrackRecord.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

// Commands that change how selected items look are run here on a score of one measure and one
// track. Run checks that a command adds exactly one undo step and that Undo and Redo restore the
// saved file bytes, and it leaves the command done so that the test can read the result. Dialogs
// opened by a command are answered by a responder that types text and presses a button. The stem
// height, the palette cell and the dialog responder are shared by the program, so they are reset
// around the tests that change them.
class NoteAppearance : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
        ASSERT_TRUE(RegisterNoteDialogs());
        // The stem command remembers the last height entered in this setting, so it starts at the
        // default whatever ran before.
        StemHeightSetting() = CStemTask::kDefaultHeight;
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(1, 1));
        m_doc->LayoutAllPages(FALSE);
    }
    void TearDown() override
    {
        // The responders are lambdas that hold references to a test's local variables, so none may
        // stay installed once the test body has ended.
        SetDialogResponder({});
        StemHeightSetting() = CStemTask::kDefaultHeight;
        m_doc.reset();
        wintest::WinTest::TearDown();
    }

public:
    CTrkBar* TrkBar() { return m_doc->GetScore()->GetTrackBar(0, 0); }
    void Add(const Bytes& record) { fixture::AddTrackItems(*m_doc->GetScore(), 0, 0, { record }); }
    // Answers the first record of the kind, or null. Tests call it again after each command rather
    // than keep a pointer over an Undo and Redo.
    CBarItem* OfType(BYTE type)
    {
        for (CBarItem* rec : fixture::Records(*TrkBar())) {
            if (rec->GetType() == type) {
                return rec;
            }
        }
        return nullptr;
    }
    CRawNote* Note() { return static_cast<CRawNote*>(OfType(kNoteItem)); }
    // The part is a head's index within a chord, or the whole item when none is given.
    void Select(CBarItem* item, int16_t part = CSelect::kWholeItem)
    {
        m_doc->GetSelection()->SelectItem(item, part, TrkBar());
    }
    // Takes records of every kind, so a command that should act on one kind is also offered the
    // others.
    void SelectAll()
    {
        for (CBarItem* rec : fixture::Records(*TrkBar())) {
            Select(rec);
        }
    }
    // Runs a command as one undo step and checks Undo and Redo give the file back.
    void Run(UINT command)
    {
        const int earlier = m_doc->GetHistory().GetCount();
        const Bytes before = fixture::SaveToBytes(*m_doc);
        ASSERT_TRUE(m_doc->DoCommand(command));
        // A command that changes nothing adds no step and would fail here, so callers must give
        // Run something that really changes.
        ASSERT_EQ(m_doc->GetHistory().GetCount(), earlier + 1);
        const Bytes after = fixture::SaveToBytes(*m_doc);
        m_doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
        m_doc->RedoTask();
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), after);
    }

    std::unique_ptr<CVesDoc> m_doc;
};

fixture::NoteSpec SampleChord()
{
    fixture::NoteSpec n { .time = 0, .pos = 100, .value = 3 };
    n.heads = { fixture::HeadSpec { .line = 0, .key = 71 }, fixture::HeadSpec { .line = 4, .key = 77 } };
    return n;
}

// Reads the item's own flag, which is separate from the hidden state of each head in a chord.
bool Hidden(CBarItem* item)
{
    return (item->GetFlags() & BarItemRecord::kHidden) != 0;
}

TEST_F(NoteAppearance, HidingHeadsOneByOneHidesTheNoteWithTheLast)
{
    Add(fixture::Note(SampleChord()));
    Add(fixture::Item({ .type = kClefItem, .time = 0, .pos = 10 }));
    Select(Note(), 0);
    Select(OfType(kClefItem));
    Run(CVisibleTask::kHideCommand);
    // The hidden head is found by its state instead of by the index that was selected, and the
    // other index is worked out as 1 minus it.
    const int first = Note()->IsHeadHidden(0) ? 0 : 1;
    EXPECT_TRUE(Note()->IsHeadHidden(first));
    EXPECT_FALSE(Note()->IsHeadHidden(1 - first));
    // While one head still shows, the note as a whole must not be marked hidden. The selected clef
    // is no note and stays visible.
    EXPECT_FALSE(Hidden(Note()));
    EXPECT_FALSE(Hidden(OfType(kClefItem)));

    Select(Note(), static_cast<int16_t>(1 - first));
    Run(CVisibleTask::kHideCommand);
    EXPECT_TRUE(Note()->IsHeadHidden(0));
    EXPECT_TRUE(Note()->IsHeadHidden(1));
    EXPECT_TRUE(Hidden(Note()));

    Select(Note());
    Run(CVisibleTask::kShowCommand);
    EXPECT_FALSE(Note()->IsHeadHidden(0));
    EXPECT_FALSE(Note()->IsHeadHidden(1));
    EXPECT_FALSE(Hidden(Note()));
}

TEST_F(NoteAppearance, StemHeightIsEnteredInSpacesAndStoredFromTheDefault)
{
    struct Case {
        const char* typed;
        int stored;
    };
    Add(fixture::Note(SampleChord()));
    // Each height differs from the one before: a height the note has already is no step.
    for (const Case& c : { Case { "4.00", 2 }, Case { "0.00", -14 }, Case { "3.50", 0 }, Case { "12.00", 34 } }) {
        SetDialogResponder([&](const DialogTurn& t) {
            SetDlgItemText(t.hwnd, CStemDlg::kHeight, c.typed);
            PressDialogButton(t.hwnd, IDOK);
        });
        SelectAll();
        Run(CStemTask::kSetHeightCommand);
        // Heights are stored in quarter spaces as the difference from 3.50: 4.00 gives 16 - 14 =
        // 2, 0.00 gives -14, and 12.00 gives 48 - 14 = 34.
        EXPECT_EQ(Note()->GetStemAdjustment(), c.stored) << c.typed;
    }
    // Reset applies the height without asking; the dialog then shows it in spaces.
    std::string shown;
    SetDialogResponder([&](const DialogTurn& t) {
        char text[32] = {};
        GetDlgItemText(t.hwnd, CStemDlg::kHeight, text, sizeof text);
        shown = text;
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    // Changes the stored height first, because the last pass left the note at the height that
    // Reset would apply and there would be no step.
    Note()->SetStemLength(0);
    SelectAll();
    Run(CStemTask::kResetHeightCommand);
    EXPECT_EQ(Note()->GetStemAdjustment(), 34);
    // The text is filled in by the responder alone, so an empty string proves that Reset opened no
    // dialog.
    EXPECT_TRUE(shown.empty());
    // Called directly and not through Run, since the responder presses Cancel and no undo step is
    // to be expected.
    m_doc->DoCommand(CStemTask::kSetHeightCommand);
    EXPECT_EQ(shown, "12.00");

    SelectAll();
    Run(CStemTask::kHideCommand);
    EXPECT_NE(Note()->GetNoteFlags() & NoteRecord::kRhythmHidden, 0);
    SelectAll();
    Run(CStemTask::kShowCommand);
    EXPECT_EQ(Note()->GetNoteFlags() & NoteRecord::kRhythmHidden, 0);
}

TEST_F(NoteAppearance, ScaleRefusesPercentsOutOfRangeAndStartsFromTheItem)
{
    fixture::NoteSpec n = SampleChord();
    n.sizePercent = 80;
    Add(fixture::Note(n));
    SelectAll();
    std::vector<std::string> opened;
    std::vector<int> turns;
    // The responder is asked again each time the dialog stays open. It enters 24, then 251, both
    // refused, and then 250, which is accepted. The opening text is read on turn 0, before
    // anything is typed over it.
    SetDialogResponder([&](const DialogTurn& t) {
        turns.push_back(t.turn);
        if (t.turn == 0) {
            char text[32] = {};
            GetDlgItemText(t.hwnd, CPctDlg::kPercent, text, sizeof text);
            opened.emplace_back(text);
        }
        SetDlgItemText(t.hwnd, CPctDlg::kPercent, t.turn == 0 ? "24" : t.turn == 1 ? "251" : "250");
        PressDialogButton(t.hwnd, IDOK);
    });
    Run(CPctTask::kScaleItemCommand);
    // Three turns within one command and one undo step show that the two refused entries kept the
    // dialog open and stored nothing of their own.
    EXPECT_EQ(turns, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(opened, (std::vector<std::string> { "80" }));
    EXPECT_EQ(Note()->GetScale(), 250);
}

TEST_F(NoteAppearance, PenCommandsChangeGraphicsOnly)
{
    Add(fixture::Item({ .type = kGraphicItem, .time = 0, .pos = 50, .storedSize = GraphicRecord::kPlainSize }));
    Add(fixture::Note(SampleChord()));
    struct Case {
        UINT command;
        int style;
        int width;
        int options;
    };
    // The cases run in this order on the same graphic and build on each other: the width of 160
    // set by the third stays in the last three, and the option bits go from 0 to 1, 7 and 6.
    const std::vector<Case> cases = {
        { 4803, 2, 0, 0 },   { 4812, 2, 10, 0 },  { 4821, 2, 160, 0 },
        { 4830, 2, 160, 1 }, { 4835, 2, 160, 7 }, { 4831, 2, 160, 6 },
    };
    // GetSize counts an object word that is not part of the record's bytes, so it is taken off
    // before the copy is made.
    const Bytes note = fixture::Bytes(Note()->Rec(), Note()->Rec() + Note()->GetSize() - ItemRecord::kObjectWord);
    for (const Case& c : cases) {
        SelectAll();
        Run(c.command);
        BYTE* g = OfType(kGraphicItem)->Rec();
        EXPECT_EQ(LoadI16(g + GraphicRecord::kLineStyle), c.style) << c.command;
        EXPECT_EQ(LoadI16(g + GraphicRecord::kLineWidth), c.width) << c.command;
        EXPECT_EQ(LoadU8(g + GraphicRecord::kOptions) & 7, c.options) << c.command;
    }
    const Bytes after = fixture::Bytes(Note()->Rec(), Note()->Rec() + Note()->GetSize() - ItemRecord::kObjectWord);
    // The note was selected together with the graphic for all six commands, and its record must
    // still match the first copy byte for byte.
    EXPECT_EQ(after, note);
}

TEST_F(NoteAppearance, HeadShapesOnAPercussionTrackTakeTheDrumMapPitch)
{
    CTrack* track = m_doc->GetScore()->GetTrack(0);
    track->SetStaffKind(TrackRecord::kPercussionStaff);
    // The two entries use the same shape on different lines, so the pitch has to come from the
    // line and shape together.
    track->SetDrumEntry(0, 4, 3, 49, 0); // shape 3 on line 4: crash cymbal
    track->SetDrumEntry(1, 0, 3, 42, 0); // shape 3 on line 0: closed hi-hat
    Add(fixture::Note(SampleChord()));
    Select(Note());
    const int16_t saved = CurrentTool().paletteCell;
    CurrentTool().paletteCell = 3;
    // Cleared first, so that finding it set later can be put down to this command.
    g_drumPitchChanged = false;
    Run(CHeadTask::kHeadCommand);
    CRawNote* note = Note();
    for (int h = 0; h < 2; ++h) {
        EXPECT_EQ(note->GetHeadShape(h), 3);
        EXPECT_EQ(note->GetHeadKey(h), note->GetHeadLine(h) == 4 ? 49 : 42) << h;
    }
    EXPECT_TRUE(g_drumPitchChanged);
    // The same shape again leaves every pitch as it is: nothing to tell.
    g_drumPitchChanged = false;
    Select(Note());
    m_doc->DoCommand(CHeadTask::kHeadCommand);
    // The palette cell is put back before the last check.
    CurrentTool().paletteCell = saved;
    EXPECT_FALSE(g_drumPitchChanged);
}

} // namespace
