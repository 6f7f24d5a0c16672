// The track measure's finders of the notes a spanner hangs from, the nearest note, the ties and glissandos at a
// head (also from the measure before) and an ottava's partner; each finder records where it found its item.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CNote.h"
#include "items/COttava.h"
#include "items/CTieType.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using fixture::Note;
using fixture::Span;
using fixture::TrkBarChain;

constexpr BYTE kSlurStart = NoteRecord::kSlurStarts;
constexpr BYTE kSlurEnd = NoteRecord::kSlurEnds;

// Notes are told apart by their time.
int TimeOf(CBarItem* item)
{
    // Turns "nothing found" into -1, so the case tables can state a missing note as a plain
    // number; the notes built here have times of zero or more.
    return item != nullptr ? item->GetTime() : -1;
}

TEST(SpannerFinders, StartAndEndNotes)
{
    // The spanner `item` is put into the first measure behind the notes of `first`, and the search
    // always starts from there. Its endBar counts measures onward from that one, so 1 means the
    // notes of `second`.
    struct Case {
        const char* name;
        std::vector<Bytes> first;
        std::vector<Bytes> second;
        Bytes item;
        int start; // time of the note found, -1 none
        int end;
    };
    // A slur needs a note at its position that also carries the right mark, in its own voice and
    // on its own staff. The third case sets three marked notes at position 100, each failing one
    // condition: voice, staff, or being removed. In the last case the start is still found
    // although endBar 5 lies past the two measures of the chain, so the two searches do not depend
    // on each other.
    const Case cases[] = {
        { "marked notes in two measures",
          { Note({ .time = 10, .pos = 100, .link = kSlurStart }) },
          { Note({ .time = 20, .pos = 300, .link = kSlurEnd }) },
          Span({ .type = kSlurItem, .pos = 100, .endBar = 1, .endPos = 300 }),
          10,
          20 },
        { "a note without the mark is no end",
          { Note({ .time = 10, .pos = 100 }) },
          { Note({ .time = 20, .pos = 300 }) },
          Span({ .type = kSlurItem, .pos = 100, .endBar = 1, .endPos = 300 }),
          -1,
          -1 },
        { "another voice, another staff, a removed note",
          { Note({ .time = 10, .pos = 100, .voice = 1, .link = kSlurStart }),
            Note({ .time = 11, .pos = 100, .link = kSlurStart, .heads = { { .staffOffset = 1 } } }),
            Note({ .time = 12, .pos = 100, .flags = BarItemRecord::kRemoved, .link = kSlurStart }) },
          {},
          Span({ .type = kSlurItem, .pos = 100, .endBar = 1, .endPos = 300 }),
          -1,
          -1 },
        { "a tuplet takes its notes without marks",
          { Note({ .time = 10, .pos = 100 }), Note({ .time = 30, .pos = 500 }) },
          {},
          Span({ .type = kTupletItem, .pos = 100, .endPos = 500 }),
          10,
          30 },
        { "the bend family uses the spanner marks",
          { Note({ .time = 10, .pos = 100, .link = NoteRecord::kSpanStarts }),
            Note({ .time = 30, .pos = 500, .link = NoteRecord::kSpanEnds }) },
          {},
          Span({ .type = kBendItem, .pos = 100, .endPos = 500 }),
          10,
          30 },
        { "an end measure past the track finds nothing",
          { Note({ .time = 10, .pos = 100, .link = kSlurStart }) },
          {},
          Span({ .type = kSlurItem, .pos = 100, .endBar = 5, .endPos = 500 }),
          10,
          -1 },
    };
    for (const Case& c : cases) {
        std::vector<Bytes> first = c.first;
        first.push_back(c.item);
        TrkBarChain chain({ first, c.second });
        CBarItem* item = nullptr;
        // The item is looked up in the built chain because the finders need the record inside the
        // measure and not the bytes it was made from. Its type is enough to find it, as no case
        // has another item of that type.
        for (CBarItem* rec : fixture::Records(chain.Bar(0), true)) {
            if (rec->GetType() == c.item[ItemRecord::kType]) {
                item = rec;
            }
        }
        ASSERT_NE(item, nullptr) << c.name;
        // Cleared before each search, so a measure recorded by an earlier one cannot make the
        // check below pass.
        Current().foundTrkBar = nullptr;
        EXPECT_EQ(TimeOf(chain.Bar(0).FindStartNote(item)), c.start) << c.name;
        if (c.start >= 0) {
            EXPECT_EQ(Current().foundTrkBar, &chain.Bar(0)) << c.name;
        }
        Current().foundTrkBar = nullptr;
        EXPECT_EQ(TimeOf(chain.Bar(0).FindEndNote(item)), c.end) << c.name;
        // The chain is indexed by endBar only when an end is expected. For the case with endBar 5
        // the expected time is -1, so no measure outside the chain is asked for.
        if (c.end >= 0) {
            EXPECT_EQ(Current().foundTrkBar, &chain.Bar(item->GetEndBar())) << c.name;
        }
    }
}

TEST(SpannerFinders, TheOtherEndOfATieOrGlissandoIsAMarkedHead)
{
    const Bytes start =
        Note({ .time = 10,
               .pos = 100,
               .heads = { { .line = -2, .key = 60 },
                          { .line = 3, .key = 72, .tieBits = HeadRecord::kTieStarts | HeadRecord::kGlissStarts } } });
    const Bytes end = Note({ .time = 20,
                             .pos = 50,
                             .heads = { { .line = 1, .key = 69 },
                                        { .line = 3, .key = 72, .tieBits = HeadRecord::kTieEnds },
                                        { .line = 5, .key = 76, .tieBits = HeadRecord::kGlissEnds } } });
    struct Case {
        const char* name;
        Bytes item;
        bool fromStart;
        int time;
        int16_t head;
    };
    const Case cases[] = {
        { "tie end", Span({ .type = kTieItem, .pos = 100, .startLine = 3, .endLine = 3, .endBar = 1, .endPos = 50 }),
          false, 20, 1 },
        { "tie start", Span({ .type = kTieItem, .pos = 100, .startLine = 3, .endLine = 3, .endBar = 1, .endPos = 50 }),
          true, 10, 1 },
        { "glissando end",
          Span({ .type = kGlissandoItem, .pos = 100, .startLine = 3, .endLine = 5, .endBar = 1, .endPos = 50 }), false,
          20, 2 },
        { "a line without the mark",
          Span({ .type = kGlissandoItem, .pos = 100, .startLine = 3, .endLine = 3, .endBar = 1, .endPos = 50 }), false,
          -1, 0 },
    };
    for (const Case& c : cases) {
        TrkBarChain chain({ { start, c.item }, { end } });
        CBarItem* item = fixture::Records(chain.Bar(0)).back();
        // Starts at a value no case expects, so the finder must write the index itself, also when
        // it finds nothing.
        int16_t head = -5;
        EXPECT_EQ(TimeOf(chain.Bar(0).FindOtherEnd(item, &head, c.fromStart)), c.time) << c.name;
        EXPECT_EQ(head, c.head) << c.name;
    }
}

TEST(SpannerFinders, TheNearestNoteOfAVoice)
{
    // Voice 0 can choose only between the note at 100 and the rest at 700, as the note at 500 is
    // removed. Rests count as well as notes.
    fixture::TrkBarFixture bar({ Note({ .time = 1, .pos = 100 }), Note({ .time = 2, .pos = 300, .voice = 1 }),
                                 Note({ .time = 3, .pos = 500, .flags = BarItemRecord::kRemoved }),
                                 Note({ .type = kRestItem, .time = 4, .pos = 700 }) });
    struct Case {
        BYTE voice;
        int16_t pos;
        int time;
    };
    // The midpoint between 100 and 700 is 400. Position 399 is 299 from the note and 301 from the
    // rest, so the note wins; 450 is 350 and 250 away, so the rest wins. Voice 1 finds its note at
    // 300 even from position 0, and voice 2 has none.
    for (const Case c :
         { Case { 0, 350, 1 }, Case { 0, 450, 4 }, Case { 0, 399, 1 }, Case { 1, 0, 2 }, Case { 2, 0, -1 } }) {
        EXPECT_EQ(TimeOf(bar->FindNearestNote(c.voice, c.pos)), c.time) << int(c.voice) << " " << c.pos;
    }
}

// A beam of voice 0 over positions 100..500 of its measure (one segment).
Bytes Beam(uint16_t start, uint16_t end)
{
    Bytes b = fixture::Item({ .type = kBeamItem, .pos = start, .storedSize = 32 });
    b[12] = 1;
    // The segment's start and end are 16-bit positions at bytes 20 and 22, inside the 32 bytes
    // stored; the start repeats the record's own position.
    StoreU16(b.data() + 16 + 4, start);
    StoreU16(b.data() + 16 + 6, end);
    return b;
}

TEST(SpannerFinders, AttachedItemsAndStaleLinks)
{
    // Every note begins with all the marks set, so what is left after ClearStaleLinks is exactly
    // what an attached item justifies.
    const BYTE allLinks =
        NoteRecord::kSlurStarts | NoteRecord::kSlurEnds | NoteRecord::kSpanStarts | NoteRecord::kSpanEnds;
    const BYTE shape = NoteRecord::kBeamed | NoteRecord::kInTuplet;
    // The four counts are what CollectAttached must find for the note at 300; linksLeft and
    // shapeLeft are the marks that must survive the clearing afterwards.
    struct Case {
        const char* name;
        std::vector<Bytes> others;
        int starting, ending, tuplets, beams;
        BYTE linksLeft;
        BYTE shapeLeft;
    };
    // The slur from 300 to 600 keeps the slur start mark and the bend from 100 to 300 keeps the
    // span end mark; the other two link marks go. The tuplet and the beam run from 100 to 500 and
    // count because they cover 300, though neither begins or ends there.
    const Case cases[] = {
        { "nothing attached: every mark goes", {}, 0, 0, 0, 0, 0, 0 },
        { "a slur starting and a bend ending here",
          { Span({ .type = kSlurItem, .pos = 300, .endPos = 600 }),
            Span({ .type = kBendItem, .pos = 100, .endPos = 300 }) },
          1,
          1,
          0,
          0,
          NoteRecord::kSlurStarts | NoteRecord::kSpanEnds,
          0 },
        { "a tuplet and a beam over it",
          { Span({ .type = kTupletItem, .pos = 100, .endPos = 500 }), Beam(100, 500) },
          0,
          0,
          1,
          1,
          0,
          shape },
        { "a removed slur and one of another voice count for nothing",
          { Span({ .type = kSlurItem, .pos = 300, .flags = BarItemRecord::kRemoved, .endPos = 600 }),
            Span({ .type = kSlurItem, .pos = 300, .voice = 1, .endPos = 600 }) },
          0,
          0,
          0,
          0,
          0,
          0 },
    };
    for (const Case& c : cases) {
        std::vector<Bytes> records = { Note({ .time = 1, .pos = 100, .link = allLinks }),
                                       Note({ .time = 2, .pos = 300, .link = allLinks }),
                                       Note({ .time = 3, .pos = 600, .link = allLinks }) };
        records.insert(records.end(), c.others.begin(), c.others.end());
        fixture::TrkBarFixture bar(records);
        CBarItem* note = nullptr;
        for (CBarItem* rec : fixture::Records(bar.Bar())) {
            if (rec->IsNote() && rec->GetPos() == 300) {
                note = rec;
            }
        }
        ASSERT_NE(note, nullptr);
        // Sets the two shape marks directly in the finished record, so a case without tuplet or
        // beam has something to clear.
        StoreU8(note->Rec() + NoteRecord::kShape, shape);
        // One list is passed to all four calls and each adds to it, so its size at the end must be
        // the sum of the four counts. The last argument selects the kind: 1 starting, 0 ending, 4
        // tuplets, 5 beams.
        std::vector<CBarItem*> found;
        EXPECT_EQ(bar->CollectAttached(note, found, 1), c.starting) << c.name;
        EXPECT_EQ(bar->CollectAttached(note, found, 0), c.ending) << c.name;
        EXPECT_EQ(bar->CollectAttached(note, found, 4), c.tuplets) << c.name;
        EXPECT_EQ(bar->CollectAttached(note, found, 5), c.beams) << c.name;
        EXPECT_EQ(found.size(), static_cast<size_t>(c.starting + c.ending + c.tuplets + c.beams)) << c.name;
        // Runs after the counting, because it rewrites the note's marks. The checks mask out the
        // other bits of both bytes, so only the marks in question are compared.
        bar->ClearStaleLinks(note);
        EXPECT_EQ(LoadU8(note->Rec() + NoteRecord::kNoteLink) & NoteRecord::kLinkMask, c.linksLeft) << c.name;
        EXPECT_EQ(LoadU8(note->Rec() + NoteRecord::kShape) & shape, c.shapeLeft) << c.name;
    }
}

// Gives each test a score of three measures on one track, two measures to a system, so measures 0
// and 1 used by the tests stand in the same system.
class FindersInScore : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc = std::make_unique<CVesDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        ASSERT_TRUE(Score().BuildStructure(3, 1));
        // Current() is shared by all tests, so it is reset before and after each one. TearDown
        // runs before the document is destroyed, so no found measure of this score stays recorded
        // for the next test.
        Current() = CurrentContext {};
    }
    void TearDown() override { Current() = CurrentContext {}; }
    CScore& Score() { return *m_doc->GetScore(); }
    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(FindersInScore, TiesAndGlissandosAtAHeadAlsoFromTheMeasureBefore)
{
    fixture::AddTrackItems(
        Score(), 0, 0,
        { Span({ .type = kTieItem, .pos = 800, .startLine = 2, .endLine = 2, .endBar = 1, .endPos = 0 }),
          Span({ .type = kGlissandoItem, .pos = 800, .startLine = 2, .endLine = 4, .endBar = 1, .endPos = 0 }) });
    fixture::AddTrackItems(Score(), 0, 1,
                           { Note({ .pos = 0, .heads = { { .line = 2, .key = 71 }, { .line = 4, .key = 74 } } }),
                             Span({ .type = kTieItem, .pos = 0, .startLine = 4, .endLine = 4, .endPos = 600 }) });
    CTrkBar* here = Score().GetTrackBar(0, 1);
    auto* note = static_cast<CRawNote*>(fixture::Records(*here).front());
    ASSERT_TRUE(note->IsNote());
    CTieType* tieTo = here->FindTieTo(note, 0);
    ASSERT_NE(tieTo, nullptr);
    // The tie is stored in the measure before, so that measure must be recorded and not the one
    // the search was called on.
    EXPECT_EQ(Current().foundTrkBar, Score().GetTrackBar(0, 0));
    EXPECT_EQ(tieTo->GetPos(), 800);
    EXPECT_EQ(here->FindTieTo(note, 1), nullptr);
    CTieType* tieFrom = here->FindTieFrom(note, 1);
    ASSERT_NE(tieFrom, nullptr);
    EXPECT_EQ(tieFrom->GetEndPos(), 600);
    EXPECT_EQ(here->FindTieFrom(note, 0), nullptr);
    CTieType* glissTo = here->FindGlissTo(note, 1);
    ASSERT_NE(glissTo, nullptr);
    EXPECT_TRUE(glissTo->IsGlissando());
    // The glissando arrives at head 1 but none sets out from it, so the two directions must not be
    // mixed up.
    EXPECT_EQ(here->FindGlissFrom(note, 1), nullptr);
}

TEST_F(FindersInScore, SpannersEndingAtANoteFromEarlierMeasuresOrHeldInItsOwn)
{
    const BYTE ends = NoteRecord::kSlurEnds | NoteRecord::kSpanEnds;
    // The slur is stored in measure 0 and ends at the note at 300 in measure 1, while the bend
    // that ends there is stored in measure 1 itself.
    fixture::AddTrackItems(Score(), 0, 0,
                           { Note({ .time = 10, .pos = 100, .link = NoteRecord::kSlurStarts }),
                             Span({ .type = kSlurItem, .pos = 100, .endBar = 1, .endPos = 300 }) });
    fixture::AddTrackItems(Score(), 0, 1,
                           { Note({ .time = 20, .pos = 100, .link = NoteRecord::kSpanStarts }),
                             Span({ .type = kBendItem, .pos = 100, .endPos = 300 }),
                             Note({ .time = 30, .pos = 300, .link = ends }) });
    CTrkBar* here = Score().GetTrackBar(0, 1);
    CBarItem* note = nullptr;
    for (CBarItem* rec : fixture::Records(*here)) {
        if (rec->IsNote() && rec->GetPos() == 300) {
            note = rec;
        }
    }
    ASSERT_NE(note, nullptr);
    // kSpannersEnding also looks back into earlier measures and finds both slur and bend.
    // kSpannersEndingHere stays with this measure's own records, which leaves the bend.
    const std::vector<CBarItem*> all = here->CollectAttached(note, CTrkBar::kSpannersEnding);
    ASSERT_EQ(all.size(), 2u);
    const std::vector<CBarItem*> held = here->CollectAttached(note, CTrkBar::kSpannersEndingHere);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(held.front()->IsBend());
    EXPECT_TRUE(here->HoldsRecord(held.front()));
}

TEST_F(FindersInScore, AnOttavaPartnerSharesChainAndOffset)
{
    CScore::OttavaSpec spec;
    // The two ottavas overlap in measures 0 and 1, so a record from measure 0 has two candidates
    // in measure 1, and only the vertical offset tells which one belongs to it.
    ASSERT_TRUE(Score().AddOttava(0, 100, 2, 500, 0, spec));
    spec.yOffset = -900;
    ASSERT_TRUE(Score().AddOttava(0, 100, 1, 500, 0, spec));
    std::vector<CBarItem*> first;
    for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, 0))) {
        first.push_back(rec);
    }
    ASSERT_EQ(first.size(), 2u);
    for (CBarItem* ottava : first) {
        CBarItem* partner = Score().GetTrackBar(0, 1)->FindOttavaPartner(ottava);
        ASSERT_NE(partner, nullptr);
        EXPECT_EQ(partner->GetYOffset(), ottava->GetYOffset());
        // A removed partner no longer counts; the record asked about does, removed or not.
        partner->SetFlags(partner->GetFlags() | BarItemRecord::kRemoved);
        EXPECT_EQ(Score().GetTrackBar(0, 1)->FindOttavaPartner(ottava), nullptr);
        EXPECT_EQ(Score().GetTrackBar(0, 1)->FindOttavaPartner(partner), partner);
    }
}

} // namespace
