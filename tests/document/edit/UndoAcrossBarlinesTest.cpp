// Edits of a note whose tie or beam reaches into a neighbouring measure: Undo gives back the file from before, byte
// for byte, and Redo the one from after, also when the neighbouring measure lies outside the selection.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/CAddAcciTask.h"
#include "edit/CAddTieTask.h"
#include "edit/CAddTupletTask.h"
#include "edit/CDurationTask.h"
#include "edit/CEraseTask.h"
#include "edit/CGraceTask.h"
#include "edit/CJustifyTask.h"
#include "edit/CNotateAsTask.h"
#include "edit/CNudgeTask.h"
#include "foundation/CommandIds.h"
#include "foundation/ResString.h"
#include "items/BeamRecord.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/ItemShared.h"
#include "items/KeyClefTables.h"
#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBarItem.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

// Where two files first differ: the byte and the chunks holding it; "" when they are the same.
std::string FirstDifference(const Bytes& actual, const Bytes& expected)
{
    if (actual == expected) {
        return "";
    }
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    std::string where = "byte " + std::to_string(at);
    for (const fixture::ChunkSpan& chunk : fixture::WalkDocument(expected)) {
        if (chunk.offset <= at && at < chunk.offset + chunk.size) {
            where += " in " + chunk.tag + " at " + std::to_string(chunk.offset);
        }
    }
    return where;
}

constexpr int kUndoBars = 4;
constexpr int16_t kEighthTicks = 240;

class UndoAcrossBarlines : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
    }

    // Two tracks of eighths on one pitch in measures 0-2; in track 0 the last note of measure 0 is tied to the
    // first of measure 1 (tied by the program's own command), and a beam from the last note of measure 1 runs to
    // the first of measure 2.
    void Build()
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        ASSERT_TRUE(Score().BuildStructure(kUndoBars, 2));
        m_doc->LayoutAllPages(FALSE);
        for (int t = 0; t < 2; ++t) {
            for (int b = 0; b < 4; ++b) {
                std::vector<Bytes> notes;
                for (int16_t time = 0; time < 8 * kEighthTicks; time = static_cast<int16_t>(time + kEighthTicks)) {
                    fixture::NoteSpec note { .time = time, .pos = static_cast<uint16_t>(80 + time / 4), .value = 4 };
                    note.heads = { fixture::HeadSpec { .line = 0, .key = 71, .playLength = kEighthTicks } };
                    notes.push_back(fixture::Note(note));
                }
                fixture::AddTrackItems(Score(), t, b, notes);
            }
        }
        m_doc->LayoutAllPages(FALSE);
        // The last note of one measure and the first of the next: positions 500 and 80.
        m_doc->GetSelection()->Clear();
        m_doc->GetSelection()->ExtendRange(0, 0, 0, 450, 1, 100);
        ASSERT_TRUE(m_doc->DoCommand(CAddTieTask::kTieCommand));
        // A beam's record from the last note of measure 1 to the first of measure 2, both notes marked beamed.
        Bytes beam = fixture::Item({ .type = kBeamItem, .time = 7 * kEighthTicks, .pos = 500, .storedSize = 40 });
        beam[BeamRecord::kSegmentCount] = 1;
        BYTE* primary = beam.data() + BeamRecord::kSegments;
        primary[BeamSegment::kEndBar] = 1;
        StoreU16(primary + BeamSegment::kStartPos, 500);
        StoreU16(primary + BeamSegment::kEndPos, 80);
        fixture::AddTrackItems(Score(), 0, 1, { beam });
        for (const At& at : { At { 1, 7 }, At { 2, 0 } }) {
            BYTE* shape = Notes(at.bar).at(static_cast<size_t>(at.index))->Rec() + NoteRecord::kShape;
            StoreU8(shape, static_cast<BYTE>(LoadU8(shape) | NoteRecord::kBeamed |
                                             (at.bar == 2 ? NoteRecord::kBeamContinues : 0)));
        }
        m_doc->LayoutAllPages(FALSE);
        ASSERT_EQ(Count(0, 0, kTieItem), 1);
        ASSERT_EQ(Count(0, 1, kBeamItem), 1);
        m_doc->GetSelection()->Clear();
        m_doc->GetHistory().Clear();
    }

public:
    CScore& Score() { return *m_doc->GetScore(); }
    std::vector<CBarItem*> Notes(int bar, int track = 0)
    {
        std::vector<CBarItem*> notes;
        for (CBarItem* item : fixture::Records(*Score().GetTrackBar(track, bar))) {
            if (item->IsNoteRestOrRaw()) {
                notes.push_back(item);
            }
        }
        return notes;
    }
    int Count(int track, int bar, BYTE type)
    {
        int n = 0;
        for (CBarItem* item : fixture::Records(*Score().GetTrackBar(track, bar))) {
            n += item->GetType() == type ? 1 : 0;
        }
        return n;
    }
    struct At {
        int bar;
        int index;
        int track { 0 };
    };
    // Selects notes, each given as measure, index in the measure and track.
    void Select(const std::vector<At>& which)
    {
        m_doc->GetSelection()->Clear();
        for (const At& at : which) {
            m_doc->GetSelection()->SelectItem(Notes(at.bar, at.track).at(static_cast<size_t>(at.index)),
                                              CSelect::kWholeItem, Score().GetTrackBar(at.track, at.bar));
        }
    }
    Bytes Unselected()
    {
        m_doc->GetSelection()->Clear();
        return fixture::SaveToBytes(*m_doc);
    }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(UndoAcrossBarlines, UndoGivesBackTheNeighbouringMeasure)
{
    struct Case {
        const char* name;
        UINT command;
        std::vector<At> selected;
        std::function<void(UndoAcrossBarlines&)> prepare {};
    };
    const auto staleAccidental = [](UndoAcrossBarlines& f) {
        BYTE* head = static_cast<CRawNote*>(f.Notes(0, 1).at(3))->GetHead(0);
        StoreU8(head + HeadRecord::kAccidental, 0x24);
    };
    // A head of track 1 drawn on track 0's staff, sharpened: track 0's next note on that line shows a natural,
    // which the head's accidental taken away (or changed) takes away too.
    const auto crossStaffSharp = [](UndoAcrossBarlines& f) {
        auto* note = static_cast<CRawNote*>(f.Notes(0, 1).at(2));
        BYTE* head = note->GetHead(0);
        StoreU8(head + HeadRecord::kTrill, static_cast<BYTE>(7 << HeadRecord::kStaffOffsetShift));
        note->SetHeadAccidentalCode(0, kAccSharp);
        note->SetHeadAccidentalShown(0, true);
        note->SetHeadKey(0, 72);
        f.Score().GetTrackBar(1, 0)->UpdateAccidentals();
        ASSERT_TRUE(static_cast<CRawNote*>(f.Notes(0, 0).at(3))->IsHeadAccidentalShown(0));
    };
    // The tie into measure 1 with its pair not yet known (0, as a file may hold it): looked up from the note it ends
    // on, it takes that head's pitch as its pair, in measure 0, which an edit of measure 1 need not have saved.
    const auto unknownPair = [](UndoAcrossBarlines& f) {
        for (CBarItem* item : fixture::Records(*f.Score().GetTrackBar(0, 0))) {
            if (item->GetType() == kTieItem) {
                static_cast<CTieType*>(item)->SetPairId(0);
            }
        }
    };
    const std::vector<Case> cases = {
        { "delete accidental of a head on the staff above",
          CAddAcciTask::kDeleteCommand,
          { { 0, 2, 1 } },
          crossStaffSharp },
        { "flat on a head on the staff above", CAddAcciTask::kFlatCommand, { { 0, 2, 1 } }, crossStaffSharp },
        // Every other edit that works the accidentals out again after changing the head: the natural track 0 shows
        // for it changes with it.
        { "delete a head on the staff above", Cmd::kClear, { { 0, 2, 1 } }, crossStaffSharp },
        { "enharmonic of a head on the staff above", Cmd::kEnharmonic, { { 0, 2, 1 } }, crossStaffSharp },
        { "sharps to flats on a head on the staff above", Cmd::kSharpsToFlats, { { 0, 2, 1 } }, crossStaffSharp },
        { "nudge up a head on the staff above", CNudgeTask::kUpCommand, { { 0, 2, 1 } }, crossStaffSharp },
        // The tie's end mark lies in the next measure.
        { "grace note tied into the next measure", CGraceTask::kNotateAsCommand, { { 0, 7 } } },
        // The tie's record and its start mark lie in the measure before.
        { "grace note tied from the measure before", CGraceTask::kNotateAsCommand, { { 1, 0 } } },
        // The tie's record lies in the measure before; looked up from the sharpened head, it takes the new pitch,
        // also when the head has lost its tie-end mark (so its links do not reach that measure).
        { "sharp on a note tied from the measure before", CAddAcciTask::kSharpCommand, { { 1, 0 } } },
        { "sharp on a note a tie from the measure before ends on unmarked",
          CAddAcciTask::kSharpCommand,
          { { 1, 0 } },
          [](UndoAcrossBarlines& f) {
              BYTE* ties = static_cast<CRawNote*>(f.Notes(1).at(0))->GetHead(0) + HeadRecord::kTies;
              StoreU8(ties, static_cast<BYTE>(LoadU8(ties) & ~HeadRecord::kTieEnds));
          } },
        { "to rest: a note a tie of unknown pair runs into", CDurationTask::kToRestCommand, { { 1, 0 } }, unknownPair },
        { "voice 2: a note a tie of unknown pair runs into", Cmd::kVoice2, { { 1, 0 } }, unknownPair },
        // Respacing moves the end of the tie from the measure before.
        { "justify a measure a tie runs into",
          CJustifyTask::kCommand,
          { { 1, 0 }, { 1, 1 } },
          [](UndoAcrossBarlines& f) {
              CBarItem* note = f.Notes(1).at(0);
              note->SetPos(static_cast<uint16_t>(note->GetPos() + 40));
          } },
        // The tie widens the walk to measure 0 on both tracks; track 1 there holds an accidental the walk's pass
        // works out again.
        { "nudge left over a tie from the measure before",
          CNudgeTask::kLeftCommand,
          { { 1, 0 }, { 1, 0, 1 } },
          staleAccidental },
        { "nudge up over a tie from the measure before",
          CNudgeTask::kUpCommand,
          { { 1, 0 }, { 1, 0, 1 } },
          staleAccidental },
        // The beam's record lies in the measure before.
        { "nudge left a note under a beam from the measure before", CNudgeTask::kLeftCommand, { { 2, 0 } } },
        // Notate As: the cue size reaches the tie and the beam from the measure before; a turn deletes the beam its
        // notes leave, and the pair swing eighths rewrites changes the beam it lies under.
        { "cue notes: tie from the measure before", Cmd::kNotateCueNotes, { { 1, 0 } } },
        { "cue notes: beam from the measure before", Cmd::kNotateCueNotes, { { 2, 0 } } },
        { "turn: beam from the measure before", Cmd::kNotateTurn, { { 2, 0 }, { 2, 1 }, { 2, 2 } } },
        { "swing eighths: beam from the measure before", Cmd::kNotateSwingEighths, { { 2, 0 }, { 2, 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        if (c.prepare) {
            c.prepare(*this);
        }
        const Bytes before = Unselected();
        Select(c.selected);
        const bool nudge = c.command >= CNudgeTask::kLeftCommand && c.command <= CNudgeTask::kDownCommand;
        if (nudge) {
            // A nudge lasts one repetition with no key held; the scripted wait stands in for its time.
            ScriptedInput().Wait(100);
        }
        ASSERT_TRUE(m_doc->DoCommand(c.command));
        ScriptedInput().Clear();
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
        const Bytes after = Unselected();
        EXPECT_NE(after, before);
        m_doc->UndoTask();
        EXPECT_EQ(FirstDifference(Unselected(), before), "");
        m_doc->RedoTask();
        EXPECT_EQ(FirstDifference(Unselected(), after), "");
    }
}

// A record an earlier edit left removed in measure 1; an accidental with the cursor in the other voice acts on no
// note there, but its walk purges that record: the purge is the step's change, and Undo gives it back.
TEST_F(UndoAcrossBarlines, AccidentalInAnotherVoiceUndoesItsPurge)
{
    Build();
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Item({ .type = kDynamicItem, .time = 0, .pos = 50 }) });
    for (CBarItem* rec = Score().GetTrackBar(0, 1)->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
         rec = Score().GetTrackBar(0, 1)->NextRecord(rec)) {
        if (rec->GetType() == kDynamicItem) {
            rec->SetFlags(static_cast<BYTE>(rec->GetFlags() | BarItemRecord::kRemoved));
        }
    }
    const auto removed = [this] {
        int n = 0;
        CTrkBar* trkBar = Score().GetTrackBar(0, 1);
        for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
             rec = trkBar->NextRecord(rec)) {
            n += rec->IsRemoved() ? 1 : 0;
        }
        return n;
    };
    ASSERT_GT(removed(), 0);
    const Bytes before = Unselected();
    Select({ { 1, 0 }, { 1, 1 }, { 1, 2 } });
    m_doc->GetCursor().voice = 1;
    ASSERT_TRUE(m_doc->DoCommand(CAddAcciTask::kSharpCommand));
    ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
    EXPECT_EQ(removed(), 0);
    const Bytes after = Unselected();
    m_doc->UndoTask();
    EXPECT_EQ(FirstDifference(Unselected(), before), "");
    EXPECT_GT(removed(), 0);
    m_doc->RedoTask();
    EXPECT_EQ(FirstDifference(Unselected(), after), "");
}

} // namespace

namespace {

// A beam from the last eighth of measure 0 over a rest to a note in measure 1. The eraser saves the measure of
// what it erases; the rest gone, the beam is laid out again in the measure it begins in, which is saved too.
TEST_F(UndoAcrossBarlines, ErasingARestUnderABeamFromTheMeasureBeforeIsUndone)
{
    m_doc = std::make_unique<CScoreWindowDoc>();
    m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
    ASSERT_TRUE(Score().BuildStructure(2, 1));
    m_doc->LayoutAllPages(FALSE);
    std::vector<Bytes> first;
    for (int16_t time = 0; time < 8 * kEighthTicks; time = static_cast<int16_t>(time + kEighthTicks)) {
        fixture::NoteSpec note { .time = time, .pos = static_cast<uint16_t>(80 + time / 4), .value = 4 };
        note.heads = { fixture::HeadSpec { .line = 0, .key = 71, .playLength = kEighthTicks } };
        first.push_back(fixture::Note(note));
    }
    Bytes beam = fixture::Item({ .type = kBeamItem, .time = 7 * kEighthTicks, .pos = 500, .storedSize = 40 });
    beam[BeamRecord::kSegmentCount] = 1;
    BYTE* primary = beam.data() + BeamRecord::kSegments;
    primary[BeamSegment::kEndBar] = 1;
    StoreU16(primary + BeamSegment::kStartPos, 500);
    StoreU16(primary + BeamSegment::kEndPos, 140);
    first.push_back(beam);
    fixture::AddTrackItems(Score(), 0, 0, first);
    fixture::NoteSpec after { .time = kEighthTicks, .pos = 140, .value = 4 };
    after.heads = { fixture::HeadSpec { .line = 0, .key = 71, .playLength = kEighthTicks } };
    fixture::NoteSpec rest { .type = kRestItem, .time = 0, .pos = 80, .value = 4 };
    fixture::NoteSpec half { .time = 2 * kEighthTicks, .pos = 250, .value = 2 };
    half.heads = { fixture::HeadSpec { .line = 0, .key = 71, .playLength = 4 * kEighthTicks } };
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note(rest), fixture::Note(after), fixture::Note(half) });
    const auto beamed = [](CBarItem* item, BYTE more) {
        BYTE* shape = item->Rec() + NoteRecord::kShape;
        StoreU8(shape, static_cast<BYTE>(LoadU8(shape) | NoteRecord::kBeamed | more));
    };
    beamed(Notes(0).at(7), 0);
    beamed(Notes(1).at(0), NoteRecord::kBeamContinues);
    beamed(Notes(1).at(1), NoteRecord::kBeamContinues);
    m_doc->LayoutAllPages(FALSE);
    m_doc->GetHistory().Clear();
    const Bytes before = Unselected();

    m_doc->GetCursor().track = 0;
    m_doc->GetCursor().bar = 1;
    GetHitState() = HitState {};
    GetHitState().item = Notes(1).at(0);
    ASSERT_EQ(GetHitState().item->GetType(), kRestItem);
    ASSERT_TRUE(m_doc->DoCommand(CEraseTask::kCommand));
    GetHitState() = HitState {};
    ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
    ASSERT_EQ(Notes(1).size(), 2u);
    const Bytes erased = Unselected();
    m_doc->UndoTask();
    EXPECT_EQ(FirstDifference(Unselected(), before), "");
    m_doc->RedoTask();
    EXPECT_EQ(FirstDifference(Unselected(), erased), "");
}

} // namespace
