// The note's editing operations with what is attached to it: removing heads, shifting a head's line, moving in
// time, the linked items, dots, head size and trills.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/BeamRecord.h"
#include "items/CBeam.h"
#include "items/CItemLinks.h"
#include "items/CNote.h"
#include "items/CNoteMark.h"
#include "items/CTieType.h"
#include "items/ItemShared.h"
#include "items/NoteRecord.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Note;

// Each test fills measures of track 0 with built records, runs one editing operation on a note and
// then looks the items up again to see what became of the note and of what hangs on it. Bar, Add,
// Live and NoteAt share the document that SetUp creates. Bar also makes its measure the current
// one, and Live and NoteAt go through it, so merely looking something up changes the global
// context.
class NoteEdit : public ::testing::Test {
protected:
    // Tests with several cases call this again for each one, so it must replace everything an
    // earlier case left behind: context, preferences and document.
    void SetUp() override
    {
        // The context goes first, so that nothing in it still refers to the old document when the
        // assignment below destroys that one.
        Current() = CurrentContext {};
        GetPreferences().SetDefaults();
        doc = std::make_unique<CVesDoc>();
        ASSERT_TRUE(doc->GetScore()->BuildStructure(3, 1));
        doc->LayoutAllPages(FALSE);
    }
    // The document is a member and lives on until the fixture is destroyed, so the context is
    // cleared while whatever it refers to still exists.
    void TearDown() override { Current() = CurrentContext {}; }

    CTrkBar* Bar(int measure)
    {
        CTrkBar* bar = doc->GetScore()->GetTrackBar(0, measure);
        // The operations on items read the current measure from the global context, for example
        // its length, so the measure is made current before it is handed out.
        bar->SetContext();
        return bar;
    }
    void Add(int measure, const std::vector<fixture::Bytes>& items)
    {
        fixture::AddTrackItems(*doc->GetScore(), 0, measure, items);
    }
    // Collects the items of one type in the order of the measure's records. The pointers lead into
    // the measure itself, and an edit may add, remove or resize records, so tests search again
    // after an edit and do not keep old results.
    std::vector<CBarItem*> Live(int measure, BYTE type)
    {
        std::vector<CBarItem*> found;
        for (CBarItem* rec : fixture::Records(*Bar(measure))) {
            if (rec->GetType() == type) {
                found.push_back(rec);
            }
        }
        return found;
    }
    // The index counts notes alone, not all items. When there are too few notes, at() throws and
    // the test fails there, before a bad pointer can be used.
    CNote* NoteAt(int measure, int index) { return static_cast<CNote*>(Live(measure, kNoteItem).at(index)); }

    std::unique_ptr<CVesDoc> doc;
};

TEST_F(NoteEdit, RemovingHeadsTakesTheirAttachmentsAlong)
{
    // The only head of a note that starts a slur: the slur goes with the note.
    Add(0, { Note({ .time = 0, .pos = 100, .link = NoteRecord::kSlurStarts }),
             Note({ .time = 480, .pos = 400, .link = NoteRecord::kSlurEnds }),
             fixture::Span({ .type = kSlurItem, .pos = 100, .endPos = 400 }) });
    // The note has a single head, so removing it removes the note. One of the two notes is left,
    // and the slur, now without its start, must be gone as well.
    NoteAt(0, 0)->RemoveHead(0);
    EXPECT_TRUE(Live(0, kSlurItem).empty());
    EXPECT_EQ(Live(0, kNoteItem).size(), 1u);

    // A head whose tie came from the note before: the tie goes and the trill that ran on through it ends.
    Add(1, { Note({ .time = 0, .pos = 100, .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieStarts } } }),
             Note({ .time = 480,
                    .pos = 400,
                    .link = 0x30,
                    .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieEnds }, { .line = 4, .key = 77 } } }),
             fixture::Span({ .type = kTieItem, .pos = 100, .endPos = 400, .pairId = 71 }) });
    CNote* second = NoteAt(1, 1);
    // The 0x30 in the second note's link byte reads back as trill rate 3. Checking it first proves
    // that the 0 after the removal is a change.
    ASSERT_EQ(second->GetTrillRate(), 3);
    // Head 0 carries the end of the tie and head 1 has none, so the note survives with one head
    // while the tie is taken apart on both sides.
    second->RemoveHead(0);
    // The note is fetched again because its record has become shorter by a head.
    second = NoteAt(1, 1);
    EXPECT_EQ(second->GetHeadCount(), 1);
    EXPECT_EQ(second->GetTrillRate(), 0);
    EXPECT_TRUE(Live(1, kTieItem).empty());
    EXPECT_EQ(LoadU8(NoteAt(1, 0)->GetHead(0) + HeadRecord::kTies) & HeadRecord::kTieStarts, 0)
        << "the note it came from no longer marks a tie";
}

TEST_F(NoteEdit, ShiftingHeadZeroMovesTheBeamsEndAtTheNote)
{
    for (int which : { 0, 1 }) {
        SetUp();
        Add(0, { Note({ .time = 0, .pos = 100, .value = 4, .heads = { { .line = 0, .key = 71 } } }),
                 Note({ .time = 240, .pos = 300, .value = 4, .heads = { { .line = 0, .key = 71 } } }) });
        ASSERT_TRUE(Bar(0)->AutoBeamVoice(0));
        auto beams = Live(0, kBeamItem);
        ASSERT_EQ(beams.size(), 1u);
        // The lines are kept as plain numbers, because the beam is looked up anew after the shift.
        const int start = static_cast<CBeam*>(beams[0])->GetStartLine();
        const int end = static_cast<CBeam*>(beams[0])->GetEndLine();
        NoteAt(0, which)->ShiftLine(0, 2);
        auto* beam = static_cast<CBeam*>(Live(0, kBeamItem).at(0));
        // Just the end at the shifted note may move, by the same 2 lines as the head; the other
        // end keeps its line.
        EXPECT_EQ(beam->GetStartLine(), which == 0 ? start + 2 : start) << which;
        EXPECT_EQ(beam->GetEndLine(), which == 1 ? end + 2 : end) << which;
        EXPECT_NE(beam->GetBeamFlags() & BeamRecord::kOneStaff, 0);
        EXPECT_EQ(NoteAt(0, which)->GetHeadLine(0), 2);
    }
}

TEST_F(NoteEdit, ATiedHeadShiftedTakesItsTieAlong)
{
    Add(0, { Note({ .time = 0, .pos = 100, .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieStarts } } }),
             Note({ .time = 480, .pos = 400, .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieEnds } } }),
             fixture::Span({ .type = kTieItem, .pos = 100, .endPos = 400, .pairId = 71 }) });
    CNote* first = NoteAt(0, 0);
    // The key is changed before the line, and the tie was stored under the old key, 71. Afterwards
    // it must carry 72 as its pair id, or it would no longer match its head.
    first->SetHeadKey(0, 72);
    first->ShiftLine(0, 1);
    auto* tie = static_cast<CTieType*>(Live(0, kTieItem).at(0));
    EXPECT_EQ(tie->GetStartLine(), 1);
    EXPECT_EQ(tie->GetEndLine(), 1);
    EXPECT_EQ(tie->GetPairId(), 72);
}

TEST_F(NoteEdit, TheDrumMapTakesTheEndOfASlurFromAnEarlierMeasureToTheHeadsLine)
{
    // A slur from measure 1 to a snare in measure 2 that the drum map puts two lines up; then the same notes with
    // no slur in the track (the map asks first whether there is any), where the heads still move.
    for (const bool slur : { true, false }) {
        SetUp();
        CTrack* track = doc->GetScore()->GetTrack(0);
        track->SetStaffKind(TrackRecord::kPercussionStaff);
        track->SetDrumEntry(0, 2, 0, 38, 0);
        Add(0, { Note({ .time = 0, .pos = 100, .link = slur ? NoteRecord::kSlurStarts : BYTE { 0 },
                        .heads = { { .line = 0, .key = 38 } } }) });
        if (slur) {
            // The slur's record lies in measure 0 while its end belongs to the note in measure 1.
            // The map therefore has to reach back to an earlier measure when it moves the second
            // note.
            Add(0, { fixture::Span({ .type = kSlurItem, .pos = 100, .endBar = 1, .endPos = 200 }) });
        }
        Add(1, { Note({ .time = 0, .pos = 200, .link = slur ? NoteRecord::kSlurEnds : BYTE { 0 },
                        .heads = { { .line = 0, .key = 38 } } }) });
        track->ApplyDrumMap(*doc->GetScore(), 0);
        EXPECT_EQ(NoteAt(0, 0)->GetHeadLine(0), 2) << slur;
        EXPECT_EQ(NoteAt(1, 0)->GetHeadLine(0), 2) << slur;
        if (slur) {
            auto* span = static_cast<CTieType*>(Live(0, kSlurItem).at(0));
            EXPECT_EQ(span->GetStartLine(), 2);
            EXPECT_EQ(span->GetEndLine(), 2);
        }
    }
}

TEST_F(NoteEdit, MovingInTimeCarriesTheVoicesLyricDynamicAndTie)
{
    Add(0, { Note({ .time = 0, .pos = 100, .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieStarts } } }),
             Note({ .time = 480, .pos = 400, .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieEnds } } }),
             fixture::Span({ .type = kTieItem, .pos = 100, .endPos = 400, .pairId = 71 }),
             fixture::Item({ .type = kLyricItem, .pos = 100 }), fixture::Item({ .type = kDynamicItem, .pos = 100 }),
             fixture::Item({ .type = kLyricItem, .pos = 100, .voice = 1 }) });
    // The note goes from 100 to 200. The lyric of voice 0 at the old position goes with it, and
    // the one of voice 1 stays at 100 although it stood at the same place. For the tie, GetPos is
    // the starting end, which belongs to the moved note.
    NoteAt(0, 0)->MoveToPos(200);
    for (CBarItem* lyric : Live(0, kLyricItem)) {
        EXPECT_EQ(lyric->GetPos(), lyric->GetVoice() == 0 ? 200 : 100) << "voice " << int(lyric->GetVoice());
    }
    EXPECT_EQ(Live(0, kDynamicItem).at(0)->GetPos(), 200);
    EXPECT_EQ(Live(0, kTieItem).at(0)->GetPos(), 200);
}

TEST_F(NoteEdit, TheLinkedItemsAreListedOnceEach)
{
    Add(0,
        { Note({ .time = 0,
                 .pos = 100,
                 .link = NoteRecord::kSlurStarts,
                 .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieStarts }, { .line = 2, .key = 74 } } }),
          Note({ .time = 480,
                 .pos = 400,
                 .link = NoteRecord::kSlurEnds,
                 .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieEnds } } }),
          fixture::Span({ .type = kSlurItem, .pos = 100, .endPos = 400 }),
          fixture::Span({ .type = kTieItem, .pos = 100, .endPos = 400, .pairId = 71 }),
          fixture::Item({ .type = kLyricItem, .pos = 100 }), fixture::Item({ .type = kDynamicItem, .pos = 100 }) });
    // An arbitrary value that GetLinks has to leave in place, although it looks for items while it
    // runs.
    GetHitState().part = 5;
    CItemLinks links;
    NoteAt(0, 0)->GetLinks(links, CNote::kAllHeads);
    // The second call adds to the same list and finds the tie of head 0 again. The count must stay
    // at 4, one each for slur, tie, lyric and dynamic.
    NoteAt(0, 0)->GetLinks(links, 0);
    EXPECT_EQ(links.GetCount(), 4);
    EXPECT_EQ(links.Count(CItemLinks::kSpanner), 1);
    EXPECT_EQ(links.Count(CItemLinks::kTie), 1);
    EXPECT_EQ(links.Count(CItemLinks::kLyric), 1);
    EXPECT_EQ(links.Count(CItemLinks::kDynamic), 1);
    EXPECT_EQ(GetHitState().part, 5) << "the hit state is kept";
    CItemLinks ofHead1;
    // Head 1, with key 74, has no tie, so asking for its links alone must not bring up the tie of
    // head 0.
    NoteAt(0, 0)->GetLinks(ofHead1, 1);
    EXPECT_EQ(ofHead1.Count(CItemLinks::kTie), 0);

    // The range starts out impossible, 9 to -1, so the zeros below can only have been written by
    // GetBarRange.
    int16_t first = 9;
    int16_t last = -1;
    NoteAt(0, 0)->GetBarRange(&first, &last, Bar(0));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
}

TEST_F(NoteEdit, LinksInTheMeasureBeforeAreFiledUnderThatMeasure)
{
    // A beam and a tie from the last note of measure 0 to the first of measure 1; both records lie in measure 0.
    fixture::Bytes beam = fixture::Item({ .type = kBeamItem, .time = 1440, .pos = 800, .storedSize = 40 });
    beam[BeamRecord::kSegmentCount] = 1;
    // This points into the beam's own buffer, so the segment is completed before the beam is
    // handed to Add.
    BYTE* primary = beam.data() + BeamRecord::kSegments;
    primary[BeamSegment::kEndBar] = 1;
    StoreU16(primary + BeamSegment::kStartPos, 800);
    StoreU16(primary + BeamSegment::kEndPos, 100);
    Add(0, { Note({ .time = 1440,
                    .pos = 800,
                    .beamed = true,
                    .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieStarts } } }),
             beam, fixture::Span({ .type = kTieItem, .pos = 800, .endBar = 1, .endPos = 100, .pairId = 71 }) });
    Add(1, { Note({ .time = 0,
                    .pos = 100,
                    .beamed = true,
                    .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieEnds } } }) });
    BYTE* shape = NoteAt(1, 0)->Rec() + NoteRecord::kShape;
    // Tells the note that its beam began in an earlier measure. The bit is added to the stored
    // byte, so the rest of the shape stays as it was built.
    StoreU8(shape, static_cast<BYTE>(LoadU8(shape) | NoteRecord::kBeamContinues));

    CItemLinks links;
    NoteAt(1, 0)->GetLinks(links, CNote::kAllHeads);
    ASSERT_EQ(links.Count(CItemLinks::kBeam), 1);
    ASSERT_EQ(links.Count(CItemLinks::kTie), 1);
    for (const CItemLinks::Link& link : links.GetLinks()) {
        // The note is in measure 1, but a link has to name the measure that holds the linked
        // record, here measure 0, since an edit must open the record there.
        EXPECT_EQ(link.trkBar, doc->GetScore()->GetTrackBar(0, 0)) << "link kind " << link.kind;
    }
    // The measures an edit of the note reaches: from the links' measure to the note's.
    int16_t first = 9;
    int16_t last = -1;
    NoteAt(1, 0)->GetBarRange(&first, &last, Bar(1));
    EXPECT_EQ(first, 0);
    // The range takes in the note's own measure even though both links lie in the one before.
    EXPECT_EQ(last, 1);
}

TEST_F(NoteEdit, CyclingDotsSetsEveryHeadsPlayLength)
{
    Add(0,
        { Note(
            { .time = 0, .pos = 100, .dots = 1, .heads = { { .line = 0, .key = 71 }, { .line = 2, .key = 74 } } }) });
    NoteAt(0, 0)->CycleDots();
    CNote* note = NoteAt(0, 0);
    EXPECT_EQ(note->GetDots(), 2);
    for (int h = 0; h < 2; ++h) {
        // A quarter of 480 ticks with two dots lasts 480 + 240 + 120 = 840. Both heads are
        // checked, as each stores a play length of its own.
        EXPECT_EQ(LoadI32(note->GetHead(h) + HeadRecord::kPlayLength), 840);
    }
}

TEST_F(NoteEdit, AWholeMeasureValueCycledElsewhereLastsItsOwnMeasure)
{
    Add(1, { Note({ .time = 0, .pos = 0, .value = 0 }) });
    CNote* note = NoteAt(1, 0);
    // NoteAt has just made measure 1 current, so this is that measure's length. It must be read
    // before measure 0 takes its place.
    const int16_t ownLength = Current().barLength;
    // Another measure of a different length is current when the dots change.
    Bar(0);
    // Half the length makes the two measures differ, so a play length taken from the current
    // measure would come out as ownLength / 2 and fail the check.
    Current().barLength = static_cast<int16_t>(ownLength / 2);
    note->CycleDots();
    EXPECT_EQ(LoadI32(note->GetHead(0) + HeadRecord::kPlayLength), ownLength);
}

TEST_F(NoteEdit, ResizingSomeHeadsLeavesTheNoteAtFullSize)
{
    Add(0, { Note({ .time = 0,
                    .pos = 100,
                    .heads = { { .line = 0, .key = 71 },
                               { .line = 2, .key = 74, .shapeBits = HeadRecord::kSelected },
                               { .line = 4, .key = 77 } } }) });
    CNote* note = NoteAt(0, 0);
    // With some heads selected the size goes to those heads: head 1 becomes 75, and head 0 keeps
    // 0, its stored default.
    note->SetScale(75);
    EXPECT_EQ(LoadU8(note->GetHead(1) + HeadRecord::kScale), 75);
    EXPECT_EQ(LoadU8(note->GetHead(0) + HeadRecord::kScale), 0);
    EXPECT_EQ(LoadU8(note->Rec() + ItemRecord::kScale), 0) << "stored as 0: 100%";
    // Selecting the other two heads as well makes the same call concern the whole note, and then
    // the note's own record takes the 75.
    for (int h : { 0, 2 }) {
        BYTE* shape = note->GetHead(h) + HeadRecord::kShape;
        StoreU8(shape, LoadU8(shape) | HeadRecord::kSelected);
    }
    note->SetScale(75);
    EXPECT_EQ(LoadU8(note->Rec() + ItemRecord::kScale), 75);
}

TEST_F(NoteEdit, ATrillMarkSetsTheRateForTheValue)
{
    // A major trill is a half step; a minor one is diatonic, A to B in C being a whole step.
    struct Case {
        BYTE value;
        BYTE code;
        // The rate rises with the shorter values. These rows fit the value less 2 but at least 3:
        // 6 gives 4, 7 gives 5, and both 3 and 5 give 3.
        int rate;
        int interval;
    };
    const Case cases[] = { { 6, CNoteMark::kMajorTrill, 4, 1 },
                           { 3, CNoteMark::kMajorTrill, 3, 1 },
                           { 5, CNoteMark::kMinorTrill, 3, 2 },
                           { 7, CNoteMark::kMinorTrill, 5, 2 } };
    for (const Case& c : cases) {
        SetUp();
        Add(0, { Note({ .time = 0, .pos = 100, .value = c.value, .heads = { { .line = -1, .key = 69 } } }) });
        CNote* note = NoteAt(0, 0);
        // InitMark fills in a buffer of the caller's, so it is given the size of the largest mark,
        // whatever the code asks for.
        BYTE mark[MarkRecord::kLargestSize] = {};
        ASSERT_TRUE(note->InitMark(mark, c.code, 0));
        // The note is taken from what AddMark returns, since adding a mark makes its record longer
        // and the old pointer may not hold.
        note = static_cast<CNote*>(note->AddMark(mark));
        EXPECT_EQ(note->GetTrillRate(), c.rate) << int(c.value);
        EXPECT_EQ(note->GetTrillInterval(0), c.interval) << int(c.value);
    }
}

TEST_F(NoteEdit, ATrillRunsOnThroughTiedNotes)
{
    Add(0, { Note({ .time = 0, .pos = 100, .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieStarts } } }),
             Note({ .time = 480,
                    .pos = 400,
                    .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieEnds | HeadRecord::kTieStarts } } }),
             Note({ .time = 960, .pos = 700, .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieEnds } } }),
             Note({ .time = 1440, .pos = 900, .heads = { { .line = 0, .key = 71 } } }) });
    // The trill is set on the first note alone. No tie items were added, so the way to the next
    // notes is given by the tie bits of the heads; the middle note has both bits and passes the
    // trill on.
    NoteAt(0, 0)->SetTrill(2, 2, true);
    for (int i = 0; i < 4; ++i) {
        CNote* note = NoteAt(0, i);
        // Notes 0 to 2 are tied to one another. Note 3 has the same line and key but no tie, so
        // the trill has to stop before it.
        const bool set = i < 3;
        EXPECT_EQ(note->GetTrillRate(), set ? 2 : 0) << i;
        EXPECT_EQ(note->GetTrillInterval(0), set ? 2 : 0) << i;
        EXPECT_EQ((note->GetNoteFlags() & NoteRecord::kTrillFromUpper) != 0, set) << i;
    }
}

} // namespace
