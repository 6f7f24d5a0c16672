// Items that hang on notes after the commands that make or change them: a new tie, and the ties of a note given
// another head shape, take the side the note gives them, a new tuplet the look chosen in the tuplet dialog, and
// Flip marks the slurs of the notes it turns; each checked with Undo and Redo against the file's bytes.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "edit/CAddSlurTask.h"
#include "edit/CAddTieTask.h"
#include "edit/CAddTupletTask.h"
#include "edit/CFlipTask.h"
#include "edit/CHeadTask.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "items/NoteRecord.h"
#include "items/SpannerRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CDialog.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

class LinkedItems : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
        SetMessageBoxResponder(RecordMessages(m_messages));
        TupletSettings() = CTupletSettings {};
        Reset();
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        SetDialogResponder({});
        GetModifierKeys() = ModifierKeys {};
        TupletSettings() = CTupletSettings {};
        m_doc.reset();
        wintest::WinTest::TearDown();
    }

public:
    // One track of 2 empty measures.
    void Reset()
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(Score().BuildStructure(2, 1));
        m_doc->LayoutAllPages(FALSE);
    }
    CScore& Score() { return *m_doc->GetScore(); }
    CTrkBar* TrkBar() { return Score().GetTrackBar(0, 0); }
    std::vector<CBarItem*> OfType(BYTE type)
    {
        std::vector<CBarItem*> found;
        for (CBarItem* rec : fixture::Records(*TrkBar())) {
            if (rec->GetType() == type) {
                found.push_back(rec);
            }
        }
        return found;
    }
    // Selects the notes with the given indexes in time order, after emptying the selection.
    void SelectNotes(std::initializer_list<size_t> which)
    {
        m_doc->GetSelection()->Clear();
        const std::vector<CBarItem*> notes = OfType(kNoteItem);
        for (size_t i : which) {
            m_doc->GetSelection()->SelectItem(notes.at(i), CSelect::kWholeItem, TrkBar());
        }
    }
    void SelectNotes()
    {
        for (CBarItem* rec : fixture::Records(*TrkBar())) {
            if (rec->IsNoteOrRest()) {
                m_doc->GetSelection()->SelectItem(rec, CSelect::kWholeItem, TrkBar());
            }
        }
    }
    Bytes Saved() { return fixture::SaveToBytes(*m_doc); }
    // Runs a command as one step and checks that Undo and Redo give the bytes before and after it.
    void RunAndCheckUndo(UINT command)
    {
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 0);
        EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, command), "");
        EXPECT_TRUE(m_messages.empty());
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
};

fixture::NoteSpec Note(int16_t time, uint16_t pos, BYTE value = 3, bool stemUp = true)
{
    return fixture::NoteSpec { .time = time, .pos = pos, .value = value, .stemUp = stemUp,
                               .heads = { fixture::HeadSpec { .line = -3, .key = 62 } } };
}

TEST_F(LinkedItems, ANewTieLiesOppositeItsNotesStemWhateverTheVoiceForces)
{
    // The voice forces its stems up: the tie of a lone head still goes under the stem-up note.
    Score().GetTrack(0)->SetVoiceStemDir(0, 1);
    fixture::AddTrackItems(Score(), 0, 0, { fixture::Note(Note(0, 100)), fixture::Note(Note(480, 400)) });
    SelectNotes();
    RunAndCheckUndo(CAddTieTask::kTieCommand);
    const auto ties = OfType(kTieItem);
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_FALSE(static_cast<CTie*>(ties[0])->IsUpward());
    // The pass that settles the sides finds nothing left to do.
    const Bytes settled = Saved();
    TrkBar()->SyncSpannerSides();
    EXPECT_EQ(Saved(), settled);
}

TEST_F(LinkedItems, TiesAddedBesideLeaveTheMeasuresSlursAndFlippedTiesWhereTheyWere)
{
    // Four quarters on one line; the first two get a slur (or a tie a person then flips), the last two a tie.
    // The first two's item keeps its side: the slur the side the Slur command chose, the tie its flip.
    struct Case {
        const char* name;
        bool stemUp;
        UINT firstCommand;
        BYTE firstType;
    };
    const Case cases[] = {
        { "slur under stem-up notes", true, CAddSlurTask::kSlurCommand, kSlurItem },
        { "slur over stem-down notes", false, CAddSlurTask::kSlurCommand, kSlurItem },
        { "flipped tie over stem-up notes", true, CAddTieTask::kTieCommand, kTieItem },
        { "flipped tie under stem-down notes", false, CAddTieTask::kTieCommand, kTieItem },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        fixture::AddTrackItems(Score(), 0, 0,
                               { fixture::Note(Note(0, 100, 3, c.stemUp)), fixture::Note(Note(480, 350, 3, c.stemUp)),
                                 fixture::Note(Note(960, 600, 3, c.stemUp)),
                                 fixture::Note(Note(1440, 850, 3, c.stemUp)) });
        SelectNotes({ 0, 1 });
        ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, c.firstCommand), "");
        ASSERT_EQ(OfType(c.firstType).size(), 1u);
        TrkBar()->SetContext();
        if (c.firstType == kTieItem) {
            OfType(kTieItem)[0]->Flip(0);
        }
        auto above = [&] {
            TrkBar()->SetContext();
            CBarItem* first = OfType(c.firstType).at(0);
            return c.firstType == kSlurItem ? static_cast<CSlur*>(first)->LiesAbove()
                                            : static_cast<CTie*>(first)->IsUpward() != FALSE;
        };
        const bool before = above();
        EXPECT_EQ(before, c.firstType == kSlurItem ? !c.stemUp : c.stemUp) << "away from the stems, or flipped";
        SelectNotes({ 2, 3 });
        ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CAddTieTask::kTieCommand), "");
        ASSERT_EQ(OfType(kTieItem).size(), c.firstType == kTieItem ? 2u : 1u);
        EXPECT_EQ(above(), before);
        EXPECT_TRUE(m_messages.empty());
    }
}

TEST_F(LinkedItems, ANewTupletTakesTheDialogsStyleAndSecondNumber)
{
    struct Case {
        uint16_t style;
        BYTE showSecond;
        BYTE want; // style byte bits 0-3: bracket, curve, blanked, ratio
    };
    const std::vector<Case> cases = {
        { 0, 0, 0x00 }, { 1, 0, 0x02 }, { 2, 1, 0x0E }, { 3, 0, 0x01 }, { 4, 1, 0x0D },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Reset();
        TupletSettings().bracketStyle = c.style;
        TupletSettings().showSecond = c.showSecond;
        fixture::AddTrackItems(Score(), 0, 0,
                               { fixture::Note(Note(240, 150, 4)), fixture::Note(Note(480, 300, 4)),
                                 fixture::Note(Note(720, 450, 4)) });
        SelectNotes();
        RunAndCheckUndo(CAddTupletTask::kTripletCommand);
        const auto tuplets = OfType(kTupletItem);
        ASSERT_EQ(tuplets.size(), 1u);
        EXPECT_EQ(static_cast<CTuplet*>(tuplets[0])->GetStyle() & 0x0F, c.want);
        EXPECT_EQ(TupletSettings().bracketStyle, c.style) << "the dialog's choice stays for the next tuplet";
    }
}

TEST_F(LinkedItems, AHeadShapeSettlesTheTiesOfSlashNotesAndKeepsAFlippedTieOfOthers)
{
    // A stem-down note whose tie a person flipped under it. An ordinary head shape keeps the flip; a slash head
    // puts the note on the staff's fixed line, whose stem decides, and the tie goes opposite that stem.
    struct Case {
        const char* name;
        int16_t cell;
        bool slash;
    };
    const Case cases[] = { { "ordinary head", 3, false }, { "slash head", 2, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        fixture::NoteSpec from = Note(0, 100, 3, false);
        from.heads[0].tieBits = HeadRecord::kTieStarts;
        fixture::NoteSpec to = Note(480, 400, 3, false);
        to.heads[0].tieBits = HeadRecord::kTieEnds;
        Bytes tie = fixture::Span(
            { .type = kTieItem, .time = 0, .pos = 100, .startLine = -3, .endLine = -3, .endPos = 400, .pairId = 62 });
        StoreI16(tie.data() + TieRecord::kCurvature, -120);
        fixture::AddTrackItems(Score(), 0, 0, { fixture::Note(from), fixture::Note(to), tie });
        ASSERT_FALSE(static_cast<CTie*>(OfType(kTieItem).at(0))->IsUpward());
        SelectNotes({ 0 });
        const int16_t saved = CurrentTool().paletteCell;
        CurrentTool().paletteCell = c.cell;
        EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CHeadTask::kHeadCommand), "");
        CurrentTool().paletteCell = saved;
        auto* note = static_cast<CRawNote*>(OfType(kNoteItem).at(0));
        ASSERT_EQ(note->IsFixedLine(), c.slash);
        const bool upward = static_cast<CTie*>(OfType(kTieItem).at(0))->IsUpward() != FALSE;
        if (c.slash) {
            EXPECT_EQ(upward, !note->IsStemUp());
        } else {
            EXPECT_FALSE(upward);
        }
    }
}

TEST_F(LinkedItems, FlipMarksTheSlursOfTheNotesItTurns)
{
    fixture::AddTrackItems(Score(), 0, 0,
                           { fixture::Note({ .time = 0, .pos = 100, .value = 3, .stemUp = true,
                                             .link = NoteRecord::kSlurStarts,
                                             .heads = { fixture::HeadSpec { .line = -3, .key = 62 } } }),
                             fixture::Note(Note(480, 400)),
                             fixture::Span({ .type = kSlurItem, .pos = 100, .endPos = 400 }) });
    m_doc->GetSelection()->SelectItem(OfType(kNoteItem).at(0), CSelect::kWholeItem, TrkBar());
    RunAndCheckUndo(CFlipTask::kFlipCommand);
    EXPECT_TRUE(OfType(kSlurItem).at(0)->GetKindByte() & NoteRecord::kNeedsLayout);
}

} // namespace
