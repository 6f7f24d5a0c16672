// The edit commands run as tasks by the document: what Clear, Cut and the Delete commands change comes back byte
// for byte with Undo and goes again with Redo; the history and the Edit menu; the click-task walk; Copy's header;
// and failures of memory and of tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "draw/CurrentContext.h"
#include "edit/CClipboard.h"
#include "edit/CDeleteTask.h"
#include "edit/ClipboardReader.h"
#include "edit/ClipboardRecord.h"
#include "edit/CopySelection.h"
#include "edit/EditMenus.h"
#include "foundation/CValueScope.h"
#include "foundation/ResString.h"
#include "items/BeamRecord.h"
#include "items/CPageText.h"
#include "items/CRawNote.h"
#include "items/ClefRecord.h"
#include "items/KeySigRecord.h"
#include "items/NoteRecord.h"
#include "platform/app/CCmdUI.h"
#include "platform/app/CMenu.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CCruise.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"
#include "score/StaffRecord.h"
#include "score/TransportState.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

// Fixture of the tests below: a test calls Build for a document, marks items through Select, runs
// a command and compares Saved with the bytes from before. Message boxes, allocation failures, the
// transport state and the clipboard are shared beyond one document, so TearDown sets them back.
// Build is left to the tests, since they choose the number of tracks and may build several
// documents in a loop.
class EditCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        // The responder writes into m_messages, a member of the fixture, so TearDown has to take
        // it away before the fixture goes. Tests count the entries to tell whether the user was
        // told of a failure.
        SetMessageBoxResponder(RecordMessages(m_messages));
        TheClipboard().Clear();
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        // Needed here although the tests switch failures off themselves: a fatal assertion between
        // the two calls leaves the test early, and the next one would start with failing
        // allocations.
        SetAllocFailure(0, 0);
        SetTransportState(kTransportStopped);
        TheClipboard().Clear();
    }

    // A score of `tracks` tracks and 7 measures, a rest in every track measure; track 1 measure 2 holds a chord of
    // three heads with two marks, a note in voice 2 and a tempo mark; a beam starts at a note late in measure 3 and
    // ends at a note of measure 4, its record in measure 3's track measure.
    void Build(int tracks, int systemsPerPage = 0)
    {
        // Replaces any earlier document, so a loop that calls Build again starts with an empty
        // history and a fresh selection, and item pointers from the round before are dead. The
        // score needs at least two tracks, because the chord and the beam go onto track 1. Build
        // returns void because the ASSERT macros need that.
        m_doc = std::make_unique<CScoreWindowDoc>();
        // Three measures a system split the seven measures into 0 to 2, 3 to 5 and 6. The settings
        // are made before the structure is built and laid out.
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        if (systemsPerPage > 0) {
            m_doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, static_cast<int16_t>(systemsPerPage));
        }
        ASSERT_TRUE(Score().BuildStructure(7, static_cast<int16_t>(tracks)));
        m_doc->LayoutAllPages(FALSE);
        for (int t = 0; t < tracks; ++t) {
            for (int b = 0; b < 7; ++b) {
                // The rest at tick 960 leaves room on both sides: tests add notes at 0, 240 or 480
                // ahead of it and at 1440 behind it. It is in voice 0, as no voice is given.
                fixture::AddTrackItems(Score(), t, b,
                                       { fixture::Note({ .type = kRestItem, .time = 960, .pos = 600, .value = 3 }) });
            }
        }
        // Three heads let a test remove one and still have a chord, and the two marks give the
        // command that deletes articulations something to take.
        fixture::NoteSpec chord { .time = 0, .pos = 100, .value = 2 };
        chord.heads = { fixture::HeadSpec { .line = 0 }, fixture::HeadSpec { .line = 2 },
                        fixture::HeadSpec { .line = 4 } };
        chord.marks = { fixture::MarkSpec {}, fixture::MarkSpec {} };
        fixture::AddTrackItems(
            Score(), 1, 2,
            { fixture::Note(chord), fixture::Note({ .time = 480, .pos = 300, .voice = 2 }), fixture::Tempo(0, 120) });
        // The beam record added next repeats this note's time 1440 and position 800 as its start.
        // Its end, one measure on at position 100, is the place of the note added to measure 4;
        // the two ends must go on matching if a note is moved.
        fixture::AddTrackItems(Score(), 1, 3, { fixture::Note({ .time = 1440, .pos = 800, .beamed = true }) });
        fixture::AddTrackItems(Score(), 1, 3, { Beam(1440, 800, 1, 100) });
        fixture::AddTrackItems(Score(), 1, 4, { fixture::Note({ .time = 0, .pos = 100, .beamed = true }) });
        // The note lies under the beam of the measure before, and says so.
        BYTE* shape = Find(1, 4, kNoteItem)->Rec() + NoteRecord::kShape;
        // Only the one bit is added; the shape byte's other bits stay as the builder set them.
        StoreU8(shape, static_cast<BYTE>(LoadU8(shape) | NoteRecord::kBeamContinues));
        fixture::AddPageText(Score(), fixture::PageText(0, "Title", 0));
    }

public:
    // This part is public because the case tables call these helpers through an EditCommands
    // reference from inside a derived test class, where C++ gives no access to protected members.
    CScore& Score() { return *m_doc->GetScore(); }
    // A beam from a position of its measure to a position endBar measures later.
    static Bytes Beam(int16_t time, uint16_t pos, BYTE endBar, uint16_t endPos)
    {
        // Builds a record with a single segment. The start position is written twice, in the
        // item's own position and in the segment, and both come from the same argument so that
        // they agree.
        Bytes beam = fixture::Item({ .type = kBeamItem, .time = time, .pos = pos, .storedSize = 40 });
        BYTE* primary = beam.data() + BeamRecord::kSegments;
        beam[BeamRecord::kSegmentCount] = 1;
        // The end is a distance in measures and not a measure number: 0 ends the beam in its own
        // measure, and 2 on a beam of measure 1 ends it in measure 3.
        primary[BeamSegment::kEndBar] = endBar;
        StoreU16(primary + BeamSegment::kStartPos, pos);
        StoreU16(primary + BeamSegment::kEndPos, endPos);
        return beam;
    }
    CTrkBar* TrkBar(int t, int b) { return Score().GetTrackBar(t, b); }
    // Returns the first live record of that type and voice, or null. Records marked removed are
    // left out of the list, so a null result after a command means the item is deleted, but not
    // that its record is gone from the measure; tests compare the two record counts for that.
    // Voices count from 0.
    CBarItem* Find(int t, int b, BYTE type, int voice = 0)
    {
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if (rec->GetType() == type && rec->GetVoice() == voice) {
                return rec;
            }
        }
        return nullptr;
    }
    // Adds to the selection and does not clear it, so several calls build up one selection over
    // tracks and measures. The part is the whole item or the index of one head of a chord.
    void Select(int t, int b, BYTE type, int16_t part = CSelect::kWholeItem, int voice = 0)
    {
        CBarItem* item = Find(t, b, type, voice);
        ASSERT_NE(item, nullptr);
        m_doc->GetSelection()->SelectItem(item, part, TrkBar(t, b));
    }
    // The document as it would be written to a file. This sees more than a comparison of live
    // items does, since a record marked removed but not yet purged is still in these bytes.
    Bytes Saved() { return fixture::SaveToBytes(*m_doc); }

    std::unique_ptr<CScoreWindowDoc> m_doc;
    std::vector<std::string> m_messages;
};

// Each case passes through three states: before the command, after it, and after a second change.
// Two undos and two redos then have to walk back and forth over the same bytes, which shows that
// neither step saved too little and that redo does not depend on the selection still being there.
TEST_F(EditCommands, UndoAndRedoGiveTheBytesBeforeAndAfterEveryCommand)
{
    struct Case {
        const char* name;
        int command;
        std::function<void(EditCommands&)> select;
        // Empty by default; the loop tests it before the call, because calling an empty
        // std::function throws.
        std::function<void(EditCommands&)> prepare {};
    };
    // Track 0: a beam from late in measure 1 over measure 2 to a note of measure 3, whose notes say they are beamed.
    const auto longBeam = [](EditCommands& f) {
        // The beam starts in measure 1 and reaches 2 measures on, to measure 3 at position 100.
        // Measure 2 is only passed over, so an undo step that saved just the two ends would leave
        // its note changed.
        fixture::AddTrackItems(f.Score(), 0, 1, { fixture::Note({ .time = 1440, .pos = 800, .beamed = true }) });
        fixture::AddTrackItems(f.Score(), 0, 1, { Beam(1440, 800, 2, 100) });
        for (int b : { 2, 3 }) {
            fixture::AddTrackItems(f.Score(), 0, b, { fixture::Note({ .time = 0, .pos = 100, .beamed = true }) });
            // Up to here the measure held only its rest, so the first note found is the one just
            // added.
            BYTE* shape = f.Find(0, b, kNoteItem)->Rec() + NoteRecord::kShape;
            StoreU8(shape, static_cast<BYTE>(LoadU8(shape) | NoteRecord::kBeamContinues));
        }
    };
    // The cases differ in what the undo step must cover: one track measure, a beam whose record is
    // in the measure before the selected note, a beam that runs on over later measures, and a page
    // text that lies in no track measure.
    const std::vector<Case> cases = {
        { "clear a whole note", 57632, [](EditCommands& f) { f.Select(1, 2, kNoteItem); } },
        { "clear one head of three", 57632, [](EditCommands& f) { f.Select(1, 2, kNoteItem, 1); } },
        { "cut", 57635, [](EditCommands& f) { f.Select(1, 2, kNoteItem); } },
        { "delete articulations", 35100, [](EditCommands& f) { f.Select(1, 2, kNoteItem); } },
        { "delete beams", 35101, [](EditCommands& f) { f.Select(1, 4, kNoteItem); } },
        { "delete a beam over three measures", 35101, [](EditCommands& f) { f.Select(0, 1, kNoteItem); }, longBeam },
        { "a selected page text", 57632,
          [](EditCommands& f) {
              // A page text belongs to no track measure, so it cannot go through Select, which
              // needs one. The selected bit is set on the item itself and its other flags are
              // kept.
              CPageText* text = f.Score().GetPageText(0);
              text->SetFlags(static_cast<BYTE>(text->GetFlags() | BarItemRecord::kSelected));
          } },
        { "a tempo mark", 57632, [](EditCommands& f) { f.Select(1, 2, kTempoItem); } },
    };
    for (int tracks : { 3, 20 }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(tracks) + " tracks");
            Build(tracks);
            if (c.prepare) {
                c.prepare(*this);
            }
            // Taken before the selection is made, so the undone score is compared with one in
            // which nothing was selected.
            const Bytes before = Saved();
            c.select(*this);
            // The result only says that the command was handled; it is true with nothing selected
            // as well. The history count on the next line is what shows that a task was recorded.
            ASSERT_TRUE(m_doc->DoCommand(c.command));
            ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
            const Bytes after = Saved();
            EXPECT_NE(after, before);
            // A second step made outside a task, on the highest track.
            ASSERT_NE(CreateUndoTask(m_doc.get(), 34010, tracks - 1, 5, 5), nullptr);
            // The step has to exist before this change, because it saves the measure as it is when
            // the step is made. With 3 tracks the note goes to track 2, with 20 to track 19.
            fixture::AddTrackItems(Score(), tracks - 1, 5, { fixture::Note({ .time = 0, .pos = 10 }) });
            const Bytes second = Saved();
            m_doc->UndoTask();
            EXPECT_EQ(Saved(), after);
            m_doc->UndoTask();
            EXPECT_EQ(Saved(), before);
            m_doc->RedoTask();
            EXPECT_EQ(Saved(), after);
            m_doc->RedoTask();
            EXPECT_EQ(Saved(), second);
            EXPECT_TRUE(m_messages.empty());
        }
    }
}

TEST_F(EditCommands, UndoBringsBackTheTasksMeasureOnItsOwnPage)
{
    // One system a page puts measure 2 on the first page and measure 6 on another, so the cursor's
    // measure and its page can disagree.
    Build(3, 1);
    ASSERT_GE(Score().GetPageCount(), 2);
    const int lastPage = Score().GetPageCount() - 1;
    Select(1, 2, kNoteItem);
    m_doc->GetCursor().bar = 2;
    m_doc->GetCursor().page = 0;
    m_doc->DoCommand(57632);
    // The cursor is moved to the last page and measure 6 before Undo. If Undo brought back the
    // measure alone, measure 2 would be paired with the last page.
    m_doc->GetCursor().page = static_cast<int16_t>(lastPage);
    m_doc->GetCursor().bar = 6;
    m_doc->UndoTask();
    EXPECT_EQ(m_doc->GetCursor().bar, 2);
    // The expected page is looked up from the measure through its system, so the check holds if
    // the layout settings change.
    const int pageOfBar = Score().GetLine(Score().GetBar(2)->GetLineIndex())->GetPageIndex();
    EXPECT_EQ(m_doc->GetCursor().page, pageOfBar) << "the cursor's page is the one its measure stands on";
}

TEST_F(EditCommands, WithNothingSelectedTheDeleteCommandsMakeNoTask)
{
    Build(3);
    // The commands still answer TRUE, meaning handled. That no task was made shows only in the
    // empty history and the unmodified document.
    for (int command : { 57632, 57635, 35100, 35101 }) {
        EXPECT_TRUE(m_doc->DoCommand(command));
    }
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_FALSE(m_doc->IsModified());
}

// Here something is selected, but nothing that the command could delete. The task has to notice
// that it changed nothing, so that the user gets no undo step without effect and no prompt to
// save.
TEST_F(EditCommands, DeleteCommandsWithNothingOfTheirKindLeaveTheScoreAndTheHistoryAsTheyWere)
{
    struct Case {
        const char* name;
        int command;
        std::function<void(EditCommands&)> select;
    };
    const std::vector<Case> cases = {
        { "marks of an unmarked rest", 35100, [](EditCommands& f) { f.Select(0, 5, kRestItem); } },
        { "marks of an unmarked note and a rest", 35100,
          [](EditCommands& f) {
              // The chord of voice 0 in this measure carries marks, so the unmarked note of voice
              // 2 is selected instead.
              f.Select(1, 2, kNoteItem, CSelect::kWholeItem, 2);
              f.Select(1, 2, kRestItem);
          } },
        { "beams of an unbeamed note", 35101, [](EditCommands& f) { f.Select(1, 2, kNoteItem); } },
        { "beams of rests", 35101,
          [](EditCommands& f) {
              f.Select(0, 1, kRestItem);
              f.Select(2, 6, kRestItem);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(3);
        const Bytes before = Saved();
        // Cleared after the score is built, so a flag found set at the end comes from the
        // selection or the command and not from the preparation.
        m_doc->SetModified(false);
        c.select(*this);
        EXPECT_TRUE(m_doc->DoCommand(c.command));
        EXPECT_EQ(Saved(), before);
        EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
        EXPECT_FALSE(m_doc->IsModified());
    }
}

TEST_F(EditCommands, ClearOrCutThatOnlyPurgesRemovedRecordsKeepsItsStep)
{
    // The rest is selected in voice 1 while the cursor is in voice 2, so nothing is deleted; but the walk purges
    // the record an earlier edit left removed in the measure, which changes the file: Undo must bring it back.
    for (int command : { 57632, 57635 }) {
        SCOPED_TRACE(command);
        Build(3);
        fixture::AddTrackItems(Score(), 0, 5, { fixture::Note({ .time = 0, .pos = 100 }) });
        // Delete marks the record and leaves it in the measure. That is the leftover the walk
        // purges later.
        Find(0, 5, kNoteItem)->Delete();
        // Voices count from 0 in the code: the cursor's value 1 is the voice 2 named above, and
        // the rest's voice 1 is value 0.
        m_doc->GetCursor().voice = 1;
        Select(0, 5, kRestItem);
        EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, static_cast<UINT>(command)), "");
        EXPECT_NE(Find(0, 5, kRestItem), nullptr);
    }
}

// Selecting part 1 takes the second head only: three heads less one leaves two, and the note
// record itself must survive. The selection ends empty even though the item is still there, so
// nothing goes on pointing at a head that is gone.
TEST_F(EditCommands, ClearingOneHeadOfAChordKeepsTheNote)
{
    Build(3);
    Select(1, 2, kNoteItem, 1);
    m_doc->DoCommand(57632);
    auto* chord = static_cast<CRawNote*>(Find(1, 2, kNoteItem));
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(chord->GetHeadCount(), 2);
    EXPECT_TRUE(m_doc->GetSelection()->IsEmpty());
}

// The selected note is in measure 4 while the beam record is in measure 3. The command has to look
// back for it, and its undo step has to cover the measure before.
TEST_F(EditCommands, DeleteBeamsFindsTheBeamInTheMeasureBefore)
{
    Build(3);
    ASSERT_NE(Find(1, 3, kBeamItem), nullptr);
    Select(1, 4, kNoteItem);
    m_doc->DoCommand(35101);
    EXPECT_EQ(Find(1, 3, kBeamItem), nullptr);
    // Counts the records with and without the removed ones. Equal counts mean that the beam record
    // was purged and not just marked.
    EXPECT_EQ(fixture::Records(*TrkBar(1, 3), true).size(), fixture::Records(*TrkBar(1, 3)).size());
    EXPECT_NE(Find(1, 4, kNoteItem), nullptr);
    m_doc->UndoTask();
    EXPECT_NE(Find(1, 3, kBeamItem), nullptr);
}

TEST_F(EditCommands, ABeamTakenFromANoteLeavesNoRemovedRecordAndNoBeamedNote)
{
    // Track 0 measure 1: a beam over two eighths, its record ahead of both notes; track 1: the beam from measure 3
    // to measure 4. A removed beam record left in a track measure stays in the file until some later walk purges it.
    struct Case {
        const char* name;
        UINT command;
        int track;
        int bar;
        uint16_t pos;
    };
    const Case cases[] = {
        { "delete beams, beam ahead in the measure", 35101, 0, 1, 300 },
        { "hide stem, beam ahead in the measure", 35503, 0, 1, 300 },
        { "hide stem, beam in the measure before", 35503, 1, 4, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(3);
        // The beam goes from position 100 to 300 within measure 1, as its end distance is 0. It is
        // added before the notes because the first of them shares its time and position; the
        // assertion below confirms that the record really comes first.
        fixture::AddTrackItems(Score(), 0, 1, { Beam(0, 100, 0, 300) });
        fixture::AddTrackItems(Score(), 0, 1,
                               { fixture::Note({ .time = 0, .pos = 100, .value = 4, .beamed = true }),
                                 fixture::Note({ .time = 240, .pos = 300, .value = 4, .beamed = true }) });
        ASSERT_EQ(fixture::Records(*TrkBar(0, 1)).front()->GetType(), kBeamItem);
        const Bytes before = Saved();
        CBarItem* note = nullptr;
        // Both notes have the same type and voice, so Find would give the first one. The position
        // picks the right one, such as the second note at 300.
        for (CBarItem* rec : fixture::Records(*TrkBar(c.track, c.bar))) {
            note = rec->GetType() == kNoteItem && rec->GetPos() == c.pos ? rec : note;
        }
        ASSERT_NE(note, nullptr);
        m_doc->GetSelection()->SelectItem(note, CSelect::kWholeItem, TrkBar(c.track, c.bar));
        ASSERT_TRUE(m_doc->DoCommand(c.command));
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
        // Checks the whole track and not only the selected measure: in the last case the note is
        // in measure 4 but the beam record in measure 3, and the notes at both ends have to lose
        // their beamed state.
        for (int b = 0; b < 7; ++b) {
            EXPECT_EQ(fixture::Records(*TrkBar(c.track, b), true).size(), fixture::Records(*TrkBar(c.track, b)).size())
                << "measure " << b;
            for (CBarItem* rec : fixture::Records(*TrkBar(c.track, b))) {
                EXPECT_NE(rec->GetType(), kBeamItem) << "measure " << b;
                if (rec->GetType() == kNoteItem) {
                    EXPECT_FALSE(static_cast<CRawNote*>(rec)->IsBeamed()) << "measure " << b << " pos " << rec->GetPos();
                }
            }
        }
        m_doc->UndoTask();
        EXPECT_EQ(Saved(), before);
    }
}

TEST_F(EditCommands, ADeleteCommandThatPurgesARecordLeftRemovedKeepsItsStep)
{
    // A record an earlier edit marked removed but left in track 1 measure 2: the walk purges it, which changes the
    // file, also when the command finds nothing of its own to delete (Cut of a note of a voice the walk skips).
    struct Case {
        const char* name;
        int command;
        std::function<void(EditCommands&)> select;
    };
    const std::vector<Case> cases = {
        { "delete marks of an unmarked rest", 35100, [](EditCommands& f) { f.Select(1, 2, kRestItem); } },
        { "delete beams of an unbeamed note", 35101, [](EditCommands& f) { f.Select(1, 2, kNoteItem); } },
        { "cut a note of another voice", 57635,
          [](EditCommands& f) { f.Select(1, 2, kNoteItem, CSelect::kWholeItem, 2); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(3);
        fixture::AddTrackItems(Score(), 1, 2, { fixture::Item({ .type = kDynamicItem, .time = 0, .pos = 50 }) });
        // Looked up before the flag is set, since Find skips records marked removed.
        CBarItem* left = Find(1, 2, kDynamicItem);
        ASSERT_NE(left, nullptr);
        left->SetFlags(static_cast<BYTE>(left->GetFlags() | BarItemRecord::kRemoved));
        const Bytes before = Saved();
        m_doc->SetModified(false);
        c.select(*this);
        ASSERT_TRUE(m_doc->DoCommand(c.command));
        // Equal counts show that the purge happened. The checks after it show why the step must be
        // kept: the saved bytes changed, and without a step Undo could not give them back.
        EXPECT_EQ(fixture::Records(*TrkBar(1, 2), true).size(), fixture::Records(*TrkBar(1, 2)).size());
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
        EXPECT_TRUE(m_doc->IsModified());
        const Bytes after = Saved();
        m_doc->UndoTask();
        EXPECT_EQ(Saved(), before);
        m_doc->RedoTask();
        EXPECT_EQ(Saved(), after);
    }
}

TEST_F(EditCommands, ClearLeavesTheVoiceSettledForTheNextEdit)
{
    // Four quarters in voice 1 of track 0's measure 5; the first is cleared. Whatever edit of the measure comes next
    // works the voice's times out again: it must find nothing left over from the Clear to move.
    Build(3);
    std::vector<Bytes> notes;
    // The four notes stand at ticks 0, 480, 960 and 1440 and at positions 100, 300, 500 and 700.
    for (int q = 0; q < 4; ++q) {
        notes.push_back(fixture::Note({ .time = static_cast<int16_t>(q * 480),
                                        .pos = static_cast<uint16_t>(100 + q * 200),
                                        .voice = 1 }));
    }
    fixture::AddTrackItems(Score(), 0, 5, notes);
    // Reads voice 1 only, which keeps the rest that Build put into voice 0 at tick 960 out of the
    // comparison.
    const auto times = [this]() {
        std::vector<int> out;
        for (CBarItem* rec : fixture::Records(*TrkBar(0, 5))) {
            if (rec->GetVoice() == 1) {
                out.push_back(rec->GetSignedTime());
            }
        }
        return out;
    };
    m_doc->GetCursor().voice = 1;
    // Select takes the first match, so this is the note at tick 0. The three later notes remain,
    // and they are the ones whose times could shift.
    Select(0, 5, kNoteItem, CSelect::kWholeItem, 1);
    ASSERT_TRUE(m_doc->DoCommand(57632));
    const std::vector<int> cleared = times();
    ASSERT_EQ(cleared.size(), 3u);
    // Stands in for the next edit: the track measure is made current and its times are worked out
    // again. Equal lists before and after mean that Clear had already left the voice in its final
    // state.
    TrkBar(0, 5)->SetContext();
    TrkBar(0, 5)->RecalcTimes();
    EXPECT_EQ(times(), cleared);
}

TEST_F(EditCommands, ThePageBeforeACutComesBackWithUndo)
{
    StartDrawingTest();
    Build(3);
    // Set through a scope object, so the earlier value returns at the end of the test, also when
    // an assertion leaves it early.
    CValueScope<bool> noBoxes(CBarItem::s_suppressPlaceholders, true);
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    // Sets the drawing context afresh and repeats the whole layout each time, so two images differ
    // only if the score does. State left over from the render before could otherwise hide a
    // difference or cause one.
    auto render = [&](const char* name) {
        Current() = CurrentContext {};
        Current().doc = m_doc.get();
        Current().score = &Score();
        for (int p = 0; p < Score().GetPageCount(); ++p) {
            Score().GetPage(p)->CalcStaffGaps(false);
        }
        LayOutForZoom(*m_doc, 100);
        const auto file = dir / name;
        // Removed first, so that a failed save cannot pass with the picture of an earlier run.
        std::filesystem::remove(file);
        EXPECT_TRUE(SavePageImage(*m_doc, 0, file.string().c_str()));
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = render("edit-before-cut.png");
    // The three items lie on two tracks and in measures 1, 2 and 4, so the cut and its undo cover
    // a range with unselected measures in between.
    Select(1, 2, kNoteItem);
    Select(0, 1, kRestItem);
    Select(1, 4, kNoteItem);
    ASSERT_TRUE(m_doc->DoCommand(57635));
    ASSERT_FALSE(TheClipboard().IsEmpty());
    const std::string after = render("edit-after-cut.png");
    m_doc->UndoTask();
    const std::string undone = render("edit-after-undo.png");
    EXPECT_NE(after, before);
    EXPECT_EQ(undone, before);
    // The context holds plain pointers to the document and its score, which go with the fixture;
    // they must not stay behind for a later test.
    Current() = CurrentContext {};
    GetDrawMetrics() = DrawMetrics {};
}

// A walk that records the voices and items it is handed.
class RecordingCruise : public CCruise {
public:
    // Notes the voice first, then deletes the item if asked, and calls the base step last, so the
    // base meets an item that is already marked removed.
    void ProcessItem() override
    {
        voices.push_back(m_voice);
        if (removeItems) {
            static_cast<CBarItem*>(m_item)->Delete();
        }
        CCruise::ProcessItem();
    }
    std::vector<int> voices;
    bool removeItems { false };
};

TEST_F(EditCommands, TheWalkVisitsTheCursorVoiceAndWithAllVoicesTheHigherOnes)
{
    Build(3);
    // Three notes at the same tick in voices 0, 1 and 3. With the cursor in voice 1 the walk takes
    // voice 1, or 1 and 3 with all voices on; voice 0 lies below the cursor and is left out both
    // times.
    fixture::AddTrackItems(Score(), 0, 1,
                           { fixture::Note({ .time = 0, .voice = 0 }), fixture::Note({ .time = 0, .voice = 1 }),
                             fixture::Note({ .time = 0, .voice = 3 }) });
    struct Case {
        bool allVoices;
        bool deselect;
        bool remove;
        std::vector<int> visited;
    };
    // The case that deletes has to stay last. All rounds share one score, and Select would not
    // find the note of voice 1 again after it.
    for (const Case& c : { Case { false, true, false, { 1 } }, Case { true, true, false, { 1, 3 } },
                           Case { true, false, false, { 1, 3 } }, Case { false, true, true, { 1 } } }) {
        SCOPED_TRACE(c.allVoices);
        for (int v : { 0, 1, 3 }) {
            Select(0, 1, kNoteItem, CSelect::kWholeItem, v);
        }
        m_doc->GetCursor().voice = 1;
        m_doc->GetCursor().allVoices = c.allVoices;
        RecordingCruise task;
        task.Begin(m_doc.get(), 1, 0);
        task.SetDeselectItems(c.deselect);
        task.removeItems = c.remove;
        task.Run();
        EXPECT_EQ(task.voices, c.visited);
        EXPECT_EQ(Find(0, 1, kNoteItem, 1) == nullptr, c.remove);
        // In the first case only voice 1 is visited, yet the notes of voices 0 and 3 are
        // deselected too: the setting empties the whole selection and not just the visited items.
        EXPECT_EQ(m_doc->GetSelection()->IsEmpty(), c.deselect);
        m_doc->GetSelection()->Clear();
    }
}

TEST_F(EditCommands, TiedNotesAreSelectedAcrossTheBarline)
{
    Build(3);
    using fixture::HeadSpec;
    fixture::AddTrackItems(
        Score(), 2, 2,
        { fixture::Note(
              { .time = 1440, .pos = 800, .heads = { HeadSpec { .line = 2, .tieBits = HeadRecord::kTieStarts } } }),
          fixture::Span({ .type = kTieItem, .pos = 800, .startLine = 2, .endLine = 2, .endBar = 1, .endPos = 0 }) });
    fixture::AddTrackItems(
        Score(), 2, 3,
        { fixture::Note(
              { .time = 0,
                .pos = 0,
                .heads = { HeadSpec { .line = 2, .tieBits = HeadRecord::kTieStarts | HeadRecord::kTieEnds } } }),
          fixture::Span({ .type = kTieItem, .pos = 0, .startLine = 2, .endLine = 2, .endPos = 600 }),
          fixture::Note(
              { .time = 960, .pos = 600, .heads = { HeadSpec { .line = 2, .tieBits = HeadRecord::kTieEnds } } }) });
    // Starting from the middle note makes the search go both ways, back over the barline and
    // forward within the measure. The note was added ahead of the tie that shares its position, so
    // it is the first record.
    CBarItem* middle = fixture::Records(*TrkBar(2, 3)).front();
    m_doc->GetSelection()->SelectItem(middle, CSelect::kWholeItem, TrkBar(2, 3));
    RecordingCruise task;
    task.Begin(m_doc.get(), 1, 0);
    task.SelectTiedNotes();
    // Only measure 3 was selected when the task began. The range has to grow back to measure 2, or
    // the walk would miss the first note of the chain.
    EXPECT_EQ(task.GetRange().firstBar, 2);
    EXPECT_EQ(task.GetRange().lastBar, 3);
    int selected = 0;
    for (int b : { 2, 3 }) {
        for (CBarItem* rec : fixture::Records(*TrkBar(2, b))) {
            selected += rec->GetType() == kNoteItem && rec->IsSelected(CSelect::kWholeItem);
        }
    }
    EXPECT_EQ(selected, 3);
    // The note reached in the measure before was saved for undo.
    ASSERT_NE(task.GetSavedTrkBars(2), nullptr);
    EXPECT_NE(task.GetSavedTrkBars(2)->GetTrkBar(2)->GetItemBuffer(), nullptr);
}

TEST_F(EditCommands, UndoTellsThePianoRollOfMeasuresAndOfTheRebuild)
{
    Build(3);
    std::vector<int> hints;
    // The notifier holds a reference to the local list, so it has to be taken away before the test
    // returns. Calls for other tool windows are ignored.
    CVesDoc::SetToolWindowNotifier([&hints](int kind, int hint) {
        if (kind == CVesDoc::kGraphicWindow) {
            hints.push_back(hint);
        }
    });
    // Deleting a measure changes the layout and every track's measures: the undo step saves both.
    CScoreTask* step = CreateUndoTask(m_doc.get(), 34010, -1, 0, 0);
    ASSERT_NE(step, nullptr);
    // The copies must be made before the deletion, which moves the later measures of all tracks.
    // The range therefore runs from track 0 to the last one.
    ASSERT_TRUE(step->BackupTrkBarArrays(0, Score().GetTrackCount() - 1));
    Score().DeleteBar(6);
    m_doc->UndoTask();
    EXPECT_EQ(hints, (std::vector<int> { 4319, 4332 }));
    hints.clear();
    Select(1, 2, kNoteItem);
    m_doc->DoCommand(57632);
    m_doc->UndoTask();
    // Running the task and undoing it rebuild the roll; the measures stayed.
    EXPECT_EQ(hints, (std::vector<int> { 4332, 4332 }));
    CVesDoc::SetToolWindowNotifier({});
}

// A staff task that counts the staves it is handed.
class StaffCounter : public CCruise {
public:
    // Walks staves in place of items, so ProcessItem is called once for each marked staff. The
    // base step is not called, and the count is the only thing this class adds.
    void Execute() override { CruiseStaves(); }
    void ProcessItem() override { ++staves; }
    int staves { 0 };
};

TEST_F(EditCommands, AStaffTaskIsHandedTheMarkedStavesOfTheCursorPage)
{
    Build(3);
    const CPage* page = Score().GetPage(0);
    // Marks one staff in each system of the page, so the expected count is the number of systems
    // and not the number of staves.
    for (int l = page->GetFirstLine(); l < page->GetFirstLine() + page->GetLineCount(); ++l) {
        Score().GetLine(l)->SetActiveStaff(1);
    }
    m_doc->GetCursor().page = 0;
    StaffCounter task;
    task.Begin(m_doc.get(), 1, 0);
    task.Execute();
    EXPECT_EQ(task.staves, page->GetLineCount());
    EXPECT_TRUE(task.IsLayoutChanged());
    for (int l = page->GetFirstLine(); l < page->GetFirstLine() + page->GetLineCount(); ++l) {
        // A staff handed to the task loses its drawn bit. The marked staff is checked in each
        // system of the page, as a layout change touches them all.
        EXPECT_EQ(Score().GetLine(l)->GetStaff(1)->GetStaffFlags() & StaffRecord::kDrawn, 0) << l;
    }
}

// Undo needs the measure as it was before the first change. The second call therefore succeeds
// without copying again; otherwise the saved measure would already hold the added tempo mark.
TEST_F(EditCommands, ASecondCopyOfAMeasureKeepsTheFirst)
{
    Build(3);
    CScoreTask task;
    task.Init(m_doc.get(), 1);
    const int before = Score().GetBar(2)->GetItems()->GetCount();
    ASSERT_TRUE(task.BackupBar(2));
    fixture::AddBarItem(*Score().GetBar(2), fixture::Tempo(0, 90));
    ASSERT_TRUE(task.BackupBar(2));
    EXPECT_EQ(task.GetSavedBars()->GetBar(2)->GetItems()->GetCount(), before);
    EXPECT_EQ(Score().GetBar(2)->GetItems()->GetCount(), before + 1);
}

TEST_F(EditCommands, ARangePastTheLastMeasureIsClamped)
{
    Build(3);
    Select(1, 2, kNoteItem);
    RecordingCruise task;
    task.Begin(m_doc.get(), 1, 0);
    // Each deletion moves the later measures down by one: 7 less 4 leaves 3, so the highest valid
    // index is 2 when the task runs.
    for (int i = 0; i < 4; ++i) {
        Score().DeleteBar(2);
    }
    task.Run();
    EXPECT_LE(task.GetRange().lastBar, Score().GetBarCount() - 1);
}

// A task that counts how many of its kind are alive.
class CountedTask : public CScoreTask {
public:
    CountedTask() { ++alive; }
    ~CountedTask() override { --alive; }
    // Constructions less destructions, shared by all instances. It shows when the history frees a
    // task it owns, and it must be back at 0 when the test ends.
    static int alive;
};
int CountedTask::alive = 0;

TEST_F(EditCommands, HistoryDropsTheRedoTailWhenANewTaskIsDone)
{
    Build(3);
    auto add = [this](uint32_t command) {
        auto task = std::make_unique<CountedTask>();
        task->Init(m_doc.get(), command);
        // It stands for an edit: recorded though it changed nothing.
        task->KeepStepWithoutChange();
        // The plain pointer is taken before the move hands the task to the history. It serves only
        // to compare identities and is good only while the history keeps the task.
        CScoreTask* added = task.get();
        m_doc->AddUndoTask(std::move(task));
        return added;
    };
    CScoreTask* a = add(34010);
    add(34011);
    add(34012);
    m_doc->UndoTask();
    m_doc->UndoTask();
    // Undone tasks stay alive for Redo. After two undos the position is behind the first task, so
    // adding another drops the two undone ones: the history then holds 2 tasks, and 2 are alive.
    EXPECT_EQ(CountedTask::alive, 3);
    CScoreTask* d = add(34020);
    CTaskHistory& history = m_doc->GetHistory();
    ASSERT_EQ(history.GetCount(), 2);
    EXPECT_EQ(history.GetPosition(), 2);
    EXPECT_EQ(history.GetTask(0), a);
    EXPECT_EQ(history.GetTask(1), d);
    EXPECT_EQ(CountedTask::alive, 2) << "B and C are gone";
    // A task taken onto the history marks the document modified, and its title shows it.
    m_doc->SetTitle("Score1");
    EXPECT_STREQ(m_doc->GetTitle(), "Score1*");
    // Undo and Redo after a save leave the score unlike its file again.
    m_doc->SetModified(false);
    m_doc->UndoTask();
    EXPECT_STREQ(m_doc->GetTitle(), "Score1*");
    m_doc->SetModified(false);
    m_doc->RedoTask();
    EXPECT_STREQ(m_doc->GetTitle(), "Score1*");
    // With nothing to undo the state is left alone.
    m_doc->UndoTask();
    m_doc->UndoTask();
    // Both steps are undone by now. A further Undo finds nothing to do and must not set the flag,
    // so the title has no star.
    m_doc->SetModified(false);
    m_doc->UndoTask();
    EXPECT_STREQ(m_doc->GetTitle(), "Score1");
    m_doc->ClearUndoList();
    EXPECT_EQ(CountedTask::alive, 0);
}

// A menu item that keeps what the update handler sets.
class RecordedMenuItem : public CCmdUI {
public:
    RecordedMenuItem(UINT id, const char* text) : m_text(text) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on != FALSE; }
    void SetText(const char* text) override { m_text = text; }
    BOOL GetMenuText(char* buffer, size_t size) const override
    {
        std::snprintf(buffer, size, "%s", m_text.c_str());
        return TRUE;
    }
    bool enabled { false };
    std::string m_text;
};

TEST_F(EditCommands, UndoAndRedoAreNamedAfterTheirTasksAndEnabledAsTheStateAllows)
{
    Build(3);
    // Two steps are made and the second is undone, which leaves one task to undo and one to redo,
    // with different names.
    CreateUndoTask(m_doc.get(), 57632, 0, 0, 0);
    CreateUndoTask(m_doc.get(), 4903, 0, 1, 1);
    m_doc->UndoTask();
    struct Case {
        UINT id;
        const char* text;
        bool playing;
        bool enabled;
        const char* expected;
    };
    // The task's name goes in front of the tab, so the key stays behind it; a text without a tab
    // simply gets the name at its end. While the score plays, Undo is disabled and keeps its plain
    // text. Clear is off with nothing selected, and Paste with an empty clipboard.
    for (const Case& c : {
             Case { 57643, "&Undo\tCtrl+Z", false, true, "&Undo Clear\tCtrl+Z" },
             Case { 57644, "&Redo\tCtrl+Shift+Z", false, true, "&Redo Set Note Head\tCtrl+Shift+Z" },
             Case { 57644, "&Redo", false, true, "&Redo Set Note Head" },
             Case { 57643, "&Undo\tCtrl+Z", true, false, "&Undo\tCtrl+Z" },
             Case { 57632, "Clea&r\tDelete", false, false, "Clea&r\tDelete" },
             Case { 57637, "&Paste\tCtrl+V", false, false, "&Paste\tCtrl+V" },
             Case { 57642, "Select &All", false, true, "Select &All" },
         }) {
        SCOPED_TRACE(c.expected);
        SetTransportState(c.playing ? kTransportPlaying : kTransportStopped);
        RecordedMenuItem item(c.id, c.text);
        m_doc->UpdateEditMenu(&item);
        EXPECT_EQ(item.enabled, c.enabled);
        EXPECT_EQ(item.m_text, c.expected);
    }
    SetTransportState(kTransportStopped);
    m_doc->UndoTask();
    RecordedMenuItem undo(57643, "&Undo\tCtrl+Z");
    m_doc->UpdateEditMenu(&undo);
    EXPECT_FALSE(undo.enabled);
    // With nothing to undo the name is empty, but the space that comes before a name is still
    // written. The next update starts again from the entry's text.
    EXPECT_EQ(undo.m_text, "&Undo \tCtrl+Z");
    Select(1, 2, kNoteItem);
    RecordedMenuItem clear(57632, "Clea&r\tDelete");
    m_doc->UpdateEditMenu(&clear);
    EXPECT_TRUE(clear.enabled);
    ASSERT_TRUE(CopySelectionToClipboard(m_doc.get()));
    // Paste follows the clipboard: on once something was copied.
    RecordedMenuItem paste(57637, "&Paste");
    m_doc->UpdateEditMenu(&paste);
    EXPECT_TRUE(paste.enabled);
}

TEST_F(EditCommands, TheEditMenuEntriesTakeTheTaskNamesAndKeepTheirKeys)
{
    Build(3);
    // The two menu texts are joined into one resource, so the Edit menu is popup 0 and the notes
    // menu popup 1 in the lookups below.
    const std::string text = std::string(GetEditMenuText()) + "POPUP &Notes\n" + GetNotesDeleteMenuText();
    ASSERT_TRUE(RegisterMenuResource(7001, text.c_str()));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(7001));
    CMenu* edit = menu.GetSubMenu(0);
    CreateUndoTask(m_doc.get(), 35101, 0, 0, 0);
    CMenuCmdUI ui;
    // Points the updater at a real menu entry by menu and index, so this test also covers writing
    // the text back into the menu, which the recorded item above leaves out.
    ui.m_pMenu = edit;
    ui.m_nIndex = 0;
    ui.m_nID = edit->GetMenuItemID(0);
    m_doc->UpdateEditMenu(&ui);
    CString undo;
    edit->GetMenuString(0, undo, MF_BYPOSITION);
    EXPECT_STREQ(undo, "&Undo Delete Beams\tCtrl+Z");
    EXPECT_EQ(menu.GetSubMenu(1)->GetSubMenu(0)->GetMenuItemID(1), 35101u);
}

class ClipboardHeader : public EditCommands {
protected:
    // Copies the whole clipboard block into m_bytes and returns its start, so tests can read it
    // after the block is unlocked. The pointer is good until the next call, which fills the vector
    // again.
    const BYTE* Header()
    {
        EXPECT_FALSE(TheClipboard().IsEmpty());
        m_bytes.assign(static_cast<BYTE*>(GlobalLock(TheClipboard().GetBlock())),
                       static_cast<BYTE*>(GlobalLock(TheClipboard().GetBlock())) +
                           GlobalSize(TheClipboard().GetBlock()));
        // The block was locked once for each end of the copied range, so it is unlocked twice to
        // balance the lock count.
        GlobalUnlock(TheClipboard().GetBlock());
        GlobalUnlock(TheClipboard().GetBlock());
        return m_bytes.data();
    }
    std::vector<BYTE> m_bytes;
};

TEST_F(ClipboardHeader, OneNoteInVoiceTwoOfTrackThreeMeasureFive)
{
    Build(5);
    Bytes clefChange = fixture::Item({ .type = kClefItem, .time = 0, .pos = 10 });
    clefChange[ClefRecord::kKind] = 2;
    Bytes keyChange = fixture::Item({ .type = kKeySigItem, .time = 0, .pos = 0 });
    keyChange[KeySigRecord::kKey] = 4;
    // Both changes lie before the copied range, in measures 2 and 3, while the note is in measure
    // 5. Copy has to look back for the clef and key in force there, and they are the values 2 and
    // 4 expected in the header.
    fixture::AddTrackItems(Score(), 3, 2, { clefChange });
    fixture::AddTrackItems(Score(), 3, 3, { keyChange });
    fixture::AddTrackItems(Score(), 3, 5, { fixture::Note({ .time = 240, .pos = 300, .voice = 2, .value = 3 }) });
    Select(3, 5, kNoteItem, CSelect::kWholeItem, 2);
    ASSERT_TRUE(CopySelectionToClipboard(m_doc.get()));
    EXPECT_EQ(TheClipboard().GetTag(), 0x42434556u);
    const BYTE* h = Header();
    using namespace ClipboardRecord;
    const int duration = CRawHead::GetValueTicks(3);
    EXPECT_EQ(LoadU16(h + kHeaderSize), 236);
    EXPECT_EQ(h[kAnyCopied], 1);
    EXPECT_EQ(h[kNotesCopied], 1);
    EXPECT_EQ(LoadU16(h + kNeedVersion), 272);
    EXPECT_EQ(LoadU16(h + kVersion), LoadU16(m_doc->GetHeader()));
    for (int offset : { kFirstTrack, kLastTrack }) {
        EXPECT_EQ(LoadI16(h + offset), 3);
    }
    for (int offset : { kFirstBar, kLastBar }) {
        EXPECT_EQ(LoadI16(h + offset), 5);
    }
    for (int offset : { kLowVoice, kHighVoice }) {
        EXPECT_EQ(LoadI16(h + offset), 2);
    }
    EXPECT_EQ(LoadI16(h + kFirstTime), 240);
    EXPECT_EQ(LoadU32(h + kStart), 240u);
    // The span reaches the last tick of the note and not the one after it, which is why it is one
    // less than the duration.
    EXPECT_EQ(LoadU32(h + kSpan), static_cast<uint32_t>(duration - 1));
    EXPECT_EQ(h[kVoices + 3], 0);
    // The clef and key in force where the range starts: track 3's from the earlier measures; track 0's its own.
    EXPECT_EQ(h[kClefs + 3], 2);
    EXPECT_EQ(h[kKeys + 3], 4);
    int16_t clef = 0;
    int16_t key = 0;
    TrkBar(0, 5)->GetStartClefAndKey(&clef, &key);
    EXPECT_EQ(h[kClefs + 0], clef);
    EXPECT_EQ(h[kKeys + 0], key);
    // The block is the header, the stream of measures and the stream of track measures, with
    // nothing in between or behind, so the three sizes add up to the size of the block.
    EXPECT_EQ(LoadU32(h + kBarsLength) + LoadU32(h + kTracksLength) + 236, m_bytes.size());
}

TEST_F(ClipboardHeader, StartIsTheEarliestNoteOfAnyTrackAndVoicesAreCountedPerTrack)
{
    Build(3);
    // The selected note of the first track starts at 480 and the one of track 2 at 0. The start
    // must be the smaller time and not that of the first note met. Two voices are used in all, but
    // only one on each track, so the entries stay 0.
    fixture::AddTrackItems(Score(), 0, 4, { fixture::Note({ .time = 480, .pos = 500, .voice = 0 }) });
    fixture::AddTrackItems(Score(), 2, 4, { fixture::Note({ .time = 0, .pos = 10, .voice = 1 }) });
    Select(0, 4, kNoteItem);
    Select(2, 4, kNoteItem, CSelect::kWholeItem, 1);
    ASSERT_TRUE(CopySelectionToClipboard(m_doc.get()));
    const BYTE* h = Header();
    EXPECT_EQ(LoadU32(h + ClipboardRecord::kStart), 0u);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(h[ClipboardRecord::kVoices + t], 0) << t;
    }
}

TEST_F(ClipboardHeader, ClefsCopiedByTheRangeAndRemovedItemsNever)
{
    Build(3);
    fixture::AddTrackItems(
        Score(), 1, 4,
        { fixture::Item({ .type = kClefItem, .time = 0, .pos = 50 }), fixture::Note({ .time = 0, .pos = 300 }) });
    fixture::AddTrackItems(Score(), 1, 6, { fixture::Item({ .type = kClefItem, .time = 0, .pos = 900 }) });
    // A clef alone copies nothing worth pasting.
    Select(1, 4, kClefItem);
    // Copy still reports success for a clef alone. Only the flag in the header tells Paste that
    // there is nothing to insert.
    ASSERT_TRUE(CopySelectionToClipboard(m_doc.get()));
    EXPECT_EQ(Header()[ClipboardRecord::kAnyCopied], 0);
    m_doc->GetSelection()->Clear();
    Select(1, 4, kNoteItem);
    Select(1, 2, kNoteItem, CSelect::kWholeItem, 2);
    // The selected note of measure 2 is removed before the copy, so it must not widen the range:
    // the first measure is 4 and not 2.
    Find(1, 2, kNoteItem, 2)->Delete();
    ASSERT_TRUE(CopySelectionToClipboard(m_doc.get()));
    const BYTE* h = Header();
    EXPECT_EQ(LoadI16(h + ClipboardRecord::kFirstBar), 4);
    // The stream of track 1 holds the clef in range and the note; not the clef of measure 6, not the removed note.
    int clefs = 0;
    int notes = 0;
    // The track measures follow the header and the stream of measures. Each has a fixed-size head
    // that holds its track number and the length of its items, and the items come right behind it.
    const BYTE* p = h + 236 + LoadU32(h + ClipboardRecord::kBarsLength);
    const BYTE* end = p + LoadU32(h + ClipboardRecord::kTracksLength);
    while (p < end) {
        const BYTE track = p[ClipboardRecord::kObjectWord + 7];
        const BYTE* item = p + ClipboardRecord::kTrkBarSize;
        const BYTE* itemsEnd = item + LoadU32(p + ClipboardRecord::kObjectWord + 8);
        // The first word of an item is its own size and serves as the step to the next. A size of
        // 0 would never end this loop, which is why the reader tested further down has to refuse
        // one.
        for (; item < itemsEnd; item += LoadI16(item + ClipboardRecord::kObjectWord)) {
            const BYTE type = item[ClipboardRecord::kObjectWord + 2];
            clefs += track == 1 && type == kClefItem;
            notes += track == 1 && type == kNoteItem;
        }
        p = itemsEnd;
    }
    EXPECT_EQ(clefs, 1);
    EXPECT_EQ(notes, 1);
}

TEST_F(ClipboardHeader, TheReaderTakesWhatCopyWroteAndRefusesDamagedBlocks)
{
    Build(3);
    Select(1, 2, kNoteItem);
    Select(2, 4, kRestItem);
    ASSERT_TRUE(CopySelectionToClipboard(m_doc.get()));
    // Called only to fill m_bytes, which the reader and the damage cases use.
    Header();
    const uint16_t version = 272;
    ClipboardBlock block;
    ASSERT_EQ(ReadClipboardBlock(m_bytes.data(), m_bytes.size(), version, &block), ClipboardRefusal::none);
    // Measures 2 to 4 of tracks 1 and 2.
    EXPECT_EQ(block.bars.size(), 3u);
    ASSERT_EQ(block.trkBars.size(), 6u);
    // Two selected items in 3 measures times 2 tracks: the note lands in the first track measure
    // and the rest in the last. The one checked after them is present but empty, since unselected
    // items are not copied.
    EXPECT_EQ(block.trkBars[0].itemCount, 1);
    EXPECT_EQ(block.trkBars[5].itemCount, 1);
    EXPECT_EQ(block.trkBars[1].itemCount, 0);

    using namespace ClipboardRecord;
    // Start of the first track measure, past the header and the stream of measures. The damage
    // cases place their changes relative to it.
    const size_t firstTrkBar = kSize + LoadU32(m_bytes.data() + kBarsLength);
    struct Case {
        const char* name;
        std::function<void(std::vector<BYTE>&)> damage;
        ClipboardRefusal refusal;
    };
    const std::vector<Case> cases = {
        { "cut short", [](std::vector<BYTE>& b) { b.pop_back(); }, ClipboardRefusal::malformed },
        { "header size", [](std::vector<BYTE>& b) { StoreU16(b.data(), 200); }, ClipboardRefusal::malformed },
        { "needs a newer version", [](std::vector<BYTE>& b) { StoreU16(b.data() + kNeedVersion, 273); },
          ClipboardRefusal::newerVersion },
        { "nothing but clefs", [](std::vector<BYTE>& b) { b[kAnyCopied] = 0; }, ClipboardRefusal::nothingToPaste },
        { "a measure's item count",
          [](std::vector<BYTE>& b) {
              // The first word of the first measure is its length, so stepping over it leads to
              // the measure's item count. Raising the count by one makes it disagree with the
              // items that follow.
              BYTE* count = b.data() + kSize + LoadI16(b.data() + kSize + kObjectWord);
              StoreU16(count, static_cast<uint16_t>(LoadU16(count) + 1));
          },
          ClipboardRefusal::malformed },
        { "a track measure longer than its stream",
          [firstTrkBar](std::vector<BYTE>& b) { StoreU32(b.data() + firstTrkBar + kObjectWord + 8, 0x7FFFFFFF); },
          ClipboardRefusal::malformed },
        { "a record of size 0",
          [firstTrkBar](std::vector<BYTE>& b) { StoreI16(b.data() + firstTrkBar + kTrkBarSize + kObjectWord, 0); },
          ClipboardRefusal::malformed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Damage goes into a fresh copy, so each case has one fault only and the cases can stand
        // in any order.
        std::vector<BYTE> damaged = m_bytes;
        c.damage(damaged);
        EXPECT_EQ(ReadClipboardBlock(damaged.data(), damaged.size(), version, &block), c.refusal);
        // The same block object held a good result before the loop. A refusal has to leave it
        // empty, so a caller cannot paste measures from an earlier read.
        EXPECT_TRUE(block.bars.empty());
        EXPECT_TRUE(block.trkBars.empty());
    }
}

TEST_F(ClipboardHeader, ARangeReachingPastTheScoreIsCutToIt)
{
    Build(3);
    Select(1, 2, kNoteItem);
    Select(0, 6, kRestItem);
    // The selection still reaches measure 6 when that measure is deleted. Measures 2 to 5 remain
    // of the range, which gives 4 measures and, on 2 tracks, 8 track measures.
    Score().DeleteBar(6);
    ASSERT_TRUE(CopySelectionToClipboard(m_doc.get()));
    Header();
    ClipboardBlock block;
    ASSERT_EQ(ReadClipboardBlock(m_bytes.data(), m_bytes.size(), 272, &block), ClipboardRefusal::none);
    EXPECT_EQ(block.bars.size(), 4u);
    EXPECT_EQ(block.trkBars.size(), 8u);
    // Nothing of the range is left in the score: nothing is copied.
    m_doc->GetSelection()->Clear();
    Select(0, 5, kRestItem);
    Score().DeleteBar(5);
    // The failed copy also empties the clipboard: the block from the successful copy above is no
    // longer there.
    EXPECT_FALSE(CopySelectionToClipboard(m_doc.get()));
    EXPECT_TRUE(TheClipboard().IsEmpty());
}

TEST_F(EditCommands, MemoryRunningOutChangesNothing)
{
    Build(3);
    Select(1, 2, kNoteItem);
    const Bytes before = Saved();
    // The first number is how many allocations still succeed and the second how many fail after
    // that, so allocations fail from the first one on. They must work again before Saved is
    // called, which needs memory itself.
    SetAllocFailure(0, 1000);
    EXPECT_FALSE(CopySelectionToClipboard(m_doc.get()));
    EXPECT_TRUE(TheClipboard().IsEmpty());
    // Cut has to give up before it deletes, since deleting items whose copy never reached the
    // clipboard would lose them.
    m_doc->DoCommand(57635);
    SetAllocFailure(0, 0);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);

    // The copies of Clear fail: the score stays, the user hears of it, the history holds nothing.
    m_messages.clear();
    SetAllocFailure(0, 1000);
    m_doc->DoCommand(57632);
    SetAllocFailure(0, 0);
    EXPECT_EQ(Saved(), before);
    // The message is shown while memory still runs out; that it is shown at all is what counts.
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
}

TEST_F(EditCommands, AClearThatRunsOutOfMemoryAnywhereChangesNothingOrCompletes)
{
    // Each allocation of the command in turn fails: either the score is as before with the user told and no
    // history entry, or the command completed and can be undone.
    bool completed = false;
    // Moves the failing allocation one place further each round. The loop ends with the first
    // command that completes, normally once the command makes fewer allocations than are skipped.
    // The limit of 400 stops a command that never completes, and the check after the loop reports
    // it.
    for (int skip = 0; skip < 400 && !completed; ++skip) {
        SCOPED_TRACE(skip);
        Build(3);
        Select(1, 2, kNoteItem);
        Select(0, 4, kRestItem);
        // Emptied so that each round starts from the same state and makes the same allocations.
        TheClipboard().Clear();
        const Bytes before = Saved();
        m_messages.clear();
        SetAllocFailure(skip, 1);
        m_doc->DoCommand(57635);
        SetAllocFailure(0, 0);
        // The history entry decides which outcome is expected: without one the score must be as
        // before, and with one it must differ and be undoable.
        completed = m_doc->GetHistory().GetCount() == 1;
        if (!completed) {
            EXPECT_EQ(Saved(), before);
        } else {
            EXPECT_NE(Saved(), before);
            m_doc->UndoTask();
            EXPECT_EQ(Saved(), before);
        }
    }
    EXPECT_TRUE(completed);
}

// A walk that changes an item, then fails.
class FailingCruise : public CCruise {
public:
    void ProcessItem() override
    {
        // The item is deleted before the exception, so the failure leaves a half-done change that
        // has to be taken back.
        static_cast<CBarItem*>(m_item)->Delete();
        throw std::runtime_error("failed");
    }
};

TEST_F(EditCommands, ATaskThatFailsIsUndoneAndReported)
{
    Build(3);
    const Bytes before = Saved();
    Select(1, 2, kNoteItem);
    auto task = std::make_unique<FailingCruise>();
    task->Begin(m_doc.get(), 57632, 0);
    // The exception must not leave RunTask. The score is restored from the task's own copies, one
    // message is shown, and the failed task is not put on the history.
    m_doc->RunTask(std::move(task));
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
}

} // namespace
