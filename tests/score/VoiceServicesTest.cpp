// The track measure's voice services (gaps and rests, stems by voice, ties across measures, notes split over a
// barline, raw notes, respacing) and the measure's beat chart rebuild and repeat signs, on a laid-out score.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "draw/CMeasureScope.h"
#include "draw/CurrentContext.h"
#include "items/CBeam.h"
#include "items/CBeatChart.h"
#include "items/CJumper.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/CTieType.h"
#include "items/CTuplet.h"
#include "items/NoteRecord.h"
#include "items/SpannerRecord.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using fixture::HeadSpec;
using fixture::Note;
using fixture::NoteSpec;

struct Timed {
    int32_t time;
    int32_t length;
    bool operator==(const Timed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Timed& t)
{
    return os << "{" << t.time << "," << t.length << "}";
}

class VoiceServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        Current() = CurrentContext {};
        doc = std::make_unique<CVesDoc>();
        ASSERT_TRUE(doc->GetScore()->BuildStructure(3, 2));
        doc->LayoutAllPages(FALSE);
    }
    void TearDown() override { Current() = CurrentContext {}; }

    CScore& Score() { return *doc->GetScore(); }
    CTrkBar* Bar(int track, int measure) { return Score().GetTrackBar(track, measure); }
    void Add(int track, int measure, const std::vector<Bytes>& items)
    {
        fixture::AddTrackItems(Score(), track, measure, items);
    }
    std::vector<CBarItem*> OfType(int track, int measure, BYTE type)
    {
        std::vector<CBarItem*> found;
        for (CBarItem* rec : fixture::Records(*Bar(track, measure)))
            if (rec->GetType() == type)
                found.push_back(rec);
        return found;
    }
    // Notes and rests of a voice as {time, notated length}.
    std::vector<Timed> Rhythm(int track, int measure, BYTE voice)
    {
        Bar(track, measure)->SetContext();
        std::vector<Timed> out;
        for (CBarItem* rec : fixture::Records(*Bar(track, measure)))
            if (rec->IsNoteRestOrRaw() && rec->GetVoice() == voice)
                out.push_back(
                    { rec->GetSignedTime(), static_cast<int32_t>(static_cast<CRawHead*>(rec)->GetDuration()) });
        return out;
    }

    std::unique_ptr<CVesDoc> doc;
};

TEST_F(VoiceServices, GapsOfAVoiceRunFromTheMeasureStartToItsEnd)
{
    const struct {
        const char* name;
        std::vector<NoteSpec> items;
        bool replace;
        std::vector<Timed> gaps;
    } cases[] = {
        { "an empty voice is one gap", {}, false, { { 0, 1920 } } },
        { "between and after notes",
          { { .time = 0, .value = 3 }, { .time = 960, .value = 3 } },
          false,
          { { 480, 480 }, { 1440, 480 } } },
        { "triplet members count by their ratio",
          { { .time = 0, .value = 4, .tupletCount = 3, .tupletNormal = 2 },
            { .time = 160, .value = 4, .tupletCount = 3, .tupletNormal = 2 },
            { .time = 320, .value = 4, .tupletCount = 3, .tupletNormal = 2 } },
          false,
          { { 480, 1440 } } },
        { "rests fill unless they are to be replaced",
          { { .type = kRestItem, .time = 0, .value = 2 }, { .time = 960, .value = 2 } },
          false,
          {} },
        { "replaced rests leave their time open",
          { { .type = kRestItem, .time = 0, .value = 2 }, { .time = 960, .value = 2 } },
          true,
          { { 0, 960 } } },
        { "other voices and grace notes do not count",
          { { .time = 0, .voice = 1, .value = 1 }, { .time = 0, .value = 4, .grace = true } },
          false,
          { { 0, 1920 } } },
    };
    for (const auto& c : cases) {
        SetUp();
        std::vector<Bytes> records;
        for (const NoteSpec& spec : c.items)
            records.push_back(Note(spec));
        Add(0, 0, records);
        std::vector<int32_t> starts, lengths;
        const int count = Bar(0, 0)->FindVoiceGaps(0, &starts, &lengths, c.replace);
        std::vector<Timed> gaps;
        for (size_t i = 0; i < starts.size(); ++i)
            gaps.push_back({ starts[i], lengths[i] });
        EXPECT_EQ(count, static_cast<int>(c.gaps.size())) << c.name;
        EXPECT_EQ(gaps, c.gaps) << c.name;
        TearDown();
    }
}

TEST_F(VoiceServices, FillRestsUsesAlignedValuesAndAWholeMeasureRestForASilentVoice)
{
    Add(0, 0, { Note({ .time = 0, .value = 3 }) });
    ASSERT_TRUE(Bar(0, 0)->FillRests(0, false));
    // After a quarter: a quarter to reach the half-measure, then a half.
    EXPECT_EQ(Rhythm(0, 0, 0), (std::vector<Timed> { { 0, 480 }, { 480, 480 }, { 960, 960 } }));
    for (CBarItem* rest : OfType(0, 0, kRestItem)) {
        EXPECT_EQ(rest->GetPos(), Score().GetBar(0)->TimeToPos(rest->GetSignedTime()));
        EXPECT_EQ(rest->GetPartLine(0), CRest::GetDefaultLine(static_cast<CRawHead*>(rest)->GetValueCode()));
    }

    ASSERT_TRUE(Bar(0, 1)->FillRests(2, false));
    const auto rests = OfType(0, 1, kRestItem);
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_EQ(static_cast<CRawHead*>(rests[0])->GetValueCode(), 0);
    EXPECT_EQ(rests[0]->GetVoice(), 2);
    EXPECT_EQ(rests[0]->GetPos(), 512) << "a lone whole-measure rest is centred";
}

TEST_F(VoiceServices, FillRestsMovesRestsAwayFromTheOtherVoice)
{
    Add(0, 0,
        { Note({ .time = 0, .voice = 0, .value = 2, .heads = { { .line = 6, .key = 77 } } }),
          Note({ .time = 0, .voice = 1, .value = 2, .heads = { { .line = -6, .key = 55 } } }) });
    ASSERT_TRUE(Bar(0, 0)->FillRests(0, false));
    ASSERT_TRUE(Bar(0, 0)->FillRests(1, false));
    for (CBarItem* rest : OfType(0, 0, kRestItem)) {
        const int expected = CRest::GetDefaultLine(2) + (rest->GetVoice() == 0 ? 8 : -8);
        EXPECT_EQ(rest->GetPartLine(0), expected) << "voice " << int(rest->GetVoice());
    }
    EXPECT_EQ(OfType(0, 0, kRestItem).size(), 2u);
}

TEST_F(VoiceServices, RestsKeepClearOfVoicesStillRawOrOfRestsAloneAndHandPlacedRestsStay)
{
    auto lineOf = [](CBarItem* rest) {
        return rest->GetPartLine(0) - CRest::GetDefaultLine(static_cast<CRawHead*>(rest)->GetValueCode());
    };
    // The other voice is not written yet: its raw notes below still send this voice's rests up.
    Add(0, 0,
        { Note({ .time = 0, .voice = 0, .value = 2, .heads = { { .line = 6, .key = 77 } } }),
          Note({ .type = kRawNoteItem, .time = 0, .voice = 1, .value = 2, .heads = { { .line = -6, .key = 55 } } }) });
    ASSERT_TRUE(Bar(0, 0)->FillRests(0, false));
    ASSERT_EQ(OfType(0, 0, kRestItem).size(), 1u);
    EXPECT_EQ(lineOf(OfType(0, 0, kRestItem)[0]), 8);

    // Placing again after the voices were written: a voice of rests alone goes below the voice with notes (just
    // clear of its head, the stem pointing away), a lone voice's rest left lifted comes back to its line, a rest
    // moved by hand stays where it was put.
    Add(0, 1,
        { Note({ .time = 0, .voice = 0, .value = 2, .stemUp = true, .heads = { { .line = -2, .key = 62 } } }),
          Note({ .type = kRestItem,
                 .time = 960,
                 .voice = 0,
                 .value = 2,
                 .restLine = static_cast<int8_t>(CRest::GetDefaultLine(2) + 3) }),
          Note({ .type = kRestItem,
                 .time = 0,
                 .voice = 1,
                 .value = 0,
                 .restLine = static_cast<int8_t>(CRest::GetDefaultLine(0)) }) });
    Add(1, 0,
        { Note({ .time = 0, .voice = 0, .value = 2, .heads = { { .line = 0, .key = 71 } } }),
          Note({ .type = kRestItem,
                 .time = 960,
                 .voice = 0,
                 .value = 2,
                 .restLine = static_cast<int8_t>(CRest::GetDefaultLine(2) + 8) }) });
    Bar(0, 1)->PlaceRests();
    Bar(1, 0)->PlaceRests();
    std::vector<std::pair<int, int>> placed; // voice, steps off the usual line
    for (CBarItem* rest : OfType(0, 1, kRestItem)) {
        placed.emplace_back(rest->GetVoice(), lineOf(rest));
    }
    for (CBarItem* rest : OfType(1, 0, kRestItem)) {
        placed.emplace_back(rest->GetVoice(), lineOf(rest));
    }
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<std::pair<int, int>> { { 0, 0 }, { 0, 3 }, { 1, -6 } }));
}

// A placed rest stands on its usual line while the other voice is silent or far off on the other side, and else
// moves by whole spaces just clear of the other voice's heads, stems and rests: never a fixed 8 steps off.
TEST_F(VoiceServices, PlacedRestsMoveOnlyAsFarAsTheOtherVoiceNeeds)
{
    struct Case {
        const char* name;
        int restVoice;
        int restTime;
        int otherTime; // -1: the other voice holds a quarter rest at the rest's time instead of a note
        int otherLine;
        bool otherStemUp;
        int expected; // steps off the quarter rest's usual line
    };
    const Case cases[] = {
        { "the other voice silent during the rest", 0, 960, 0, -2, false, 0 },
        { "upper rest over a head in the staff's middle", 0, 0, 0, -2, false, 4 },
        { "upper rest over a head far below", 0, 0, 0, -8, false, 0 },
        { "lower rest under heads whose stems point up", 1, 0, 0, 6, true, 0 },
        { "lower rest under a stem pointing down at it", 1, 0, 0, 4, false, -8 },
        { "the upper of two rests at once", 0, 0, -1, 0, false, 4 },
        { "the lower of two rests at once", 1, 0, -1, 0, false, -4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto other = static_cast<BYTE>(1 - c.restVoice);
        const auto usual = static_cast<int8_t>(CRest::GetDefaultLine(3));
        std::vector<Bytes> items;
        if (c.otherTime < 0) {
            items.push_back(Note({ .type = kRestItem, .time = 0, .voice = other, .value = 3, .restLine = usual }));
        } else {
            items.push_back(Note({ .time = static_cast<int16_t>(c.otherTime),
                                   .voice = other,
                                   .value = 2,
                                   .stemUp = c.otherStemUp,
                                   .heads = { { .line = static_cast<int8_t>(c.otherLine), .key = 60 } } }));
        }
        items.push_back(Note({ .type = kRestItem,
                               .time = static_cast<int16_t>(c.restTime),
                               .voice = static_cast<BYTE>(c.restVoice),
                               .value = 3,
                               .restLine = usual }));
        Add(0, 0, items);
        Bar(0, 0)->PlaceRests();
        for (CBarItem* rest : OfType(0, 0, kRestItem)) {
            if (rest->GetVoice() == c.restVoice) {
                EXPECT_EQ(rest->GetPartLine(0) - usual, c.expected);
            }
        }
    }
}

// A rest between beamed notes of its own voice (a triplet's rest) stands
// off the beam: its glyph keeps clear of the band the beam's lines take at it, and stays within its staff
// (at most a step past the outer lines) wherever the beam leaves that room. Judged on the boxes the music font
// gives the rest and on the beam's line as drawn.
TEST_F(VoiceServices, ARestInsideItsOwnBeamStandsOffTheBeam)
{
    struct Case {
        const char* name;
        int value;          // value code of the notes and the rest
        bool triplet;       // members of a 3:2 triplet
        int headLine;       // every note's head, so the beam lies flat
        bool stemUp;        // the side the notes' stems take (the beam's side)
        int restAt;         // index of the rest among the group's members
        int members;        // notes and rest of the group, from the measure's start
        bool inStaff;       // room for the rest inside the staff
        bool keepsLine;     // the beam is far enough off for the rest to stay on its usual line
    };
    const Case cases[] = {
        { "eighth triplet, stems up from the lower half", 4, true, -3, true, 1, 3, true, false },
        { "eighth triplet, stems down from the upper half", 4, true, 3, false, 1, 3, true, false },
        { "sixteenth triplet, two levels over the rest", 5, true, -2, true, 1, 3, true, false },
        { "sixteenth triplet, two levels under the rest", 5, true, 2, false, 1, 3, true, false },
        { "eighth triplet under the staff: no room inside", 4, true, -10, true, 1, 3, false, false },
        { "eighth triplet under the middle line: the beam above the staff", 4, true, -1, true, 1, 3, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CBar* bar = Score().GetBar(0);
        const int ticks = CRawHead::GetValueTicks(c.value) * (c.triplet ? 2 : 3) / 3;
        std::vector<Bytes> items;
        for (int i = 0; i < c.members; ++i) {
            const auto time = static_cast<int16_t>(i * ticks);
            NoteSpec spec { .type = i == c.restAt ? kRestItem : kNoteItem,
                            .time = time,
                            .pos = static_cast<uint16_t>(bar->TimeToPos(time)),
                            .value = static_cast<BYTE>(c.value),
                            .tupletCount = static_cast<BYTE>(c.triplet ? 3 : 0),
                            .tupletNormal = static_cast<BYTE>(c.triplet ? 2 : 0),
                            .stemUp = c.stemUp,
                            .restLine = static_cast<int8_t>(CRest::GetDefaultLine(c.value)),
                            .heads = { { .line = static_cast<int8_t>(c.headLine), .key = 60 } } };
            items.push_back(Note(spec));
            // Open triplets, as the transcription writes values shorter than a quarter: no bracket, no item.
            BYTE* shape = items.back().data() + NoteRecord::kShape;
            *shape = static_cast<BYTE>(*shape & ~NoteRecord::kInTuplet);
        }
        Add(0, 0, items);
        ASSERT_TRUE(Bar(0, 0)->AutoBeamVoice(0));
        Bar(0, 0)->PlaceRests(true);

        CContextScope context;
        CMeasureScope measuring(doc->GetZoom());
        Bar(0, 0)->SetContext();
        CRest* rest = nullptr;
        CBeam* beam = nullptr;
        for (CBarItem* rec : Bar(0, 0)->LiveItems()) {
            if (rec->GetType() == kRestItem) {
                rest = static_cast<CRest*>(rec);
            } else if (rec->GetType() == kBeamItem) {
                beam = static_cast<CBeam*>(rec);
            } else if (rec->IsNote()) {
                ASSERT_EQ(static_cast<CRawNote*>(rec)->IsStemUp() != FALSE, c.stemUp) << "the fixture's stems";
            }
        }
        ASSERT_NE(rest, nullptr);
        ASSERT_NE(beam, nullptr);
        ASSERT_TRUE(beam->CoversNote(rest, 0)) << "the rest lies inside the beam";

        const int32_t space = Current().staff->GetSpace();
        CRect box;
        rest->GetRect(&box);
        box.NormalizeRect();
        ASSERT_FALSE(box.IsRectEmpty());
        CPoint start;
        CPoint end;
        beam->GetEndPoints(&start, &end);
        ASSERT_EQ(start.y, end.y) << "a flat beam";
        // The primary line with half a space either side, and a space inward for each further level.
        int levels = 1;
        for (int s = 0; s < beam->SegmentsInRecord(); ++s) {
            levels = std::max(levels, CBeam::SegmentLevel(beam->Segment(s)));
        }
        const int32_t inward = (levels - 1) * space;
        const int32_t bandTop = start.y - space / 2 - (c.stemUp ? 0 : inward);
        const int32_t bandBottom = start.y + space / 2 + (c.stemUp ? inward : 0);
        EXPECT_FALSE(box.top < bandBottom && bandTop < box.bottom)
            << "rest " << box.top << ".." << box.bottom << ", beam band " << bandTop << ".." << bandBottom;
        // Away from the beam: below a beam of stems up, above a beam of stems down.
        EXPECT_TRUE(c.stemUp ? box.top >= bandBottom : box.bottom <= bandTop);

        RECT staff {};
        Current().staff->GetStaffRect(staff);
        const bool inside = box.top >= staff.top - space / 2 && box.bottom <= staff.bottom + space / 2;
        EXPECT_EQ(inside, c.inStaff) << "rest " << box.top << ".." << box.bottom << ", staff " << staff.top << ".."
                                     << staff.bottom;
        EXPECT_EQ(rest->GetPartLine(0) == CRest::GetDefaultLine(c.value), c.keepsLine)
            << "line " << rest->GetPartLine(0);
        TearDown();
    }
}

TEST_F(VoiceServices, AutoStemVoicesPointsTheUpperVoiceUpAndTheLowerDown)
{
    Add(0, 0,
        { Note({ .time = 0, .voice = 0, .value = 2, .heads = { { .line = -6, .key = 55 } } }),
          Note({ .time = 0, .voice = 1, .value = 2, .stemUp = true, .heads = { { .line = 6, .key = 77 } } }) });
    Bar(0, 0)->AutoStemVoices();
    for (CBarItem* rec : OfType(0, 0, kNoteItem))
        EXPECT_EQ(static_cast<CRawNote*>(rec)->IsStemUp(), rec->GetVoice() == 1) << "voice " << int(rec->GetVoice());

    // One voice alone keeps its stems.
    SetUp();
    Add(0, 0, { Note({ .time = 0, .value = 2, .stemUp = true, .heads = { { .line = 8, .key = 79 } } }) });
    Bar(0, 0)->AutoStemVoices();
    EXPECT_TRUE(static_cast<CRawNote*>(OfType(0, 0, kNoteItem)[0])->IsStemUp());
}

TEST_F(VoiceServices, SyncedSpannersOfFixedLineNotesGoAwayFromTheStemsOthersStay)
{
    // One voice, a slur from the first note to the last on the wrong side of the stems: above stems up, below
    // stems down. Notes on the fixed line have their stems set by the line, so their slur turns away from the
    // stems; a slur of ordinary notes keeps the side a person gave it.
    struct Case {
        const char* name;
        bool fixedLine;
        bool stemUp;
        bool wantAbove;
    };
    const Case cases[] = {
        { "fixed line, stems up: under the heads", true, true, false },
        { "fixed line, stems down: over the heads", true, false, true },
        { "ordinary notes, stems up: stays over", false, true, true },
        { "ordinary notes, stems down: stays under", false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CBar* bar = Score().GetBar(0);
        auto pos = [&](int16_t time) { return static_cast<uint16_t>(bar->TimeToPos(time)); };
        auto note = [&](int16_t time, BYTE link) {
            return Note({ .time = time,
                          .pos = pos(time),
                          .value = 2,
                          .stemUp = c.stemUp,
                          .fixedLine = c.fixedLine,
                          .link = link,
                          .heads = { { .line = -2, .key = 67 } } });
        };
        const int16_t line = c.stemUp ? 6 : -6; // on the stems' side
        Add(0, 0,
            { note(0, NoteRecord::kSlurStarts), note(960, NoteRecord::kSlurEnds),
              fixture::Span({ .type = kSlurItem,
                              .time = 0,
                              .pos = pos(0),
                              .startLine = line,
                              .endLine = line,
                              .endPos = pos(960) }) });
        auto slur = [&] { return static_cast<CSlur*>(OfType(0, 0, kSlurItem).at(0)); };
        Bar(0, 0)->SetContext();
        ASSERT_EQ(slur()->LiesAbove(), c.stemUp);
        Bar(0, 0)->SyncSpannerSides();
        EXPECT_EQ(slur()->LiesAbove(), c.wantAbove);
    }
}

TEST_F(VoiceServices, AutoStemVoicesTurnsTiesSlursAndTupletsToTheStemSide)
{
    // Three voices: voice 1 high on the staff, voice 0 low, voice 2 between. Every two-ended item of voices 0
    // and 1 starts on the wrong side: voice 0's triplet, slur and tie above, voice 1's slur and tie below.
    CBar* bar = Score().GetBar(0);
    auto pos = [&](int16_t time) { return static_cast<uint16_t>(bar->TimeToPos(time)); };
    auto head = [](int8_t line, BYTE key, BYTE tie = 0) {
        return std::vector<HeadSpec> { { .line = line, .key = key, .tieBits = tie } };
    };
    auto triplet = [&](int16_t time, BYTE link) {
        return Note({ .time = time,
                      .pos = pos(time),
                      .value = 4,
                      .tupletCount = 3,
                      .tupletNormal = 2,
                      .stemUp = true,
                      .link = link,
                      .heads = head(-6, 55) });
    };
    auto withI16 = [](Bytes b, int offset, int16_t v) {
        StoreI16(b.data() + offset, v);
        return b;
    };
    Bytes tuplet = fixture::Span(
        { .type = kTupletItem, .time = 0, .pos = pos(0), .startLine = 2, .endLine = 2, .endPos = pos(320) });
    StoreU8(tuplet.data() + TupletRecord::kFirstNumber, 3);
    StoreU8(tuplet.data() + TupletRecord::kSecondNumber, 2);
    tuplet = withI16(tuplet, TupletRecord::kHeight, 120);
    Add(0, 0,
        { triplet(0, NoteRecord::kSlurStarts), triplet(160, 0), triplet(320, NoteRecord::kSlurEnds),
          Note({ .time = 480, .pos = pos(480), .stemUp = true, .heads = head(-6, 55, HeadRecord::kTieStarts) }),
          Note({ .time = 960,
                 .pos = pos(960),
                 .value = 2,
                 .stemUp = true,
                 .heads = head(-6, 55, HeadRecord::kTieEnds) }),
          tuplet,
          fixture::Span(
              { .type = kSlurItem, .time = 0, .pos = pos(0), .startLine = 0, .endLine = 0, .endPos = pos(320) }),
          withI16(fixture::Span({ .type = kTieItem,
                                  .time = 480,
                                  .pos = pos(480),
                                  .startLine = -6,
                                  .endLine = -6,
                                  .endPos = pos(960),
                                  .pairId = 55 }),
                  TieRecord::kCurvature, 120),
          Note({ .time = 0,
                 .pos = pos(0),
                 .voice = 1,
                 .value = 2,
                 .link = NoteRecord::kSlurStarts,
                 .heads = head(6, 77, HeadRecord::kTieStarts) }),
          Note({ .time = 960,
                 .pos = pos(960),
                 .voice = 1,
                 .value = 2,
                 .link = NoteRecord::kSlurEnds,
                 .heads = head(6, 77, HeadRecord::kTieEnds) }),
          fixture::Span({ .type = kSlurItem,
                          .time = 0,
                          .pos = pos(0),
                          .voice = 1,
                          .startLine = 2,
                          .endLine = 2,
                          .endPos = pos(960) }),
          withI16(fixture::Span({ .type = kTieItem,
                                  .time = 0,
                                  .pos = pos(0),
                                  .voice = 1,
                                  .startLine = 6,
                                  .endLine = 6,
                                  .endPos = pos(960),
                                  .pairId = 77 }),
                  TieRecord::kCurvature, -120),
          Note({ .time = 0,
                 .pos = pos(0),
                 .voice = 2,
                 .value = 2,
                 .link = NoteRecord::kSlurStarts,
                 .heads = head(0, 71) }),
          Note({ .time = 960,
                 .pos = pos(960),
                 .voice = 2,
                 .value = 2,
                 .link = NoteRecord::kSlurEnds,
                 .heads = head(0, 71) }),
          fixture::Span({ .type = kSlurItem,
                          .time = 0,
                          .pos = pos(0),
                          .voice = 2,
                          .startLine = -2,
                          .endLine = -2,
                          .endPos = pos(960) }) });
    const auto slurs = OfType(0, 0, kSlurItem);
    ASSERT_EQ(slurs.size(), 3u);
    const Bytes middle(slurs[2]->Rec(), slurs[2]->Rec() + slurs[2]->GetSize() - ItemRecord::kObjectWord);

    Bar(0, 0)->AutoStemVoices();

    for (CBarItem* rec : OfType(0, 0, kNoteItem)) {
        if (rec->GetVoice() != 2) {
            EXPECT_EQ(static_cast<CRawNote*>(rec)->IsStemUp(), rec->GetVoice() == 1)
                << "voice " << int(rec->GetVoice());
        }
    }
    for (CBarItem* rec : OfType(0, 0, kTieItem))
        EXPECT_EQ(static_cast<CTieType*>(rec)->IsUpward() != FALSE, rec->GetVoice() == 1)
            << "tie of voice " << int(rec->GetVoice());
    const auto tuplets = OfType(0, 0, kTupletItem);
    ASSERT_EQ(tuplets.size(), 1u);
    EXPECT_FALSE(static_cast<CTieType*>(tuplets[0])->IsUpward()) << "the lower voice's triplet goes below";
    EXPECT_LT(static_cast<CTieType*>(tuplets[0])->GetStartLine(), -6);
    for (CBarItem* rec : OfType(0, 0, kSlurItem)) {
        if (rec->GetVoice() == 2) {
            EXPECT_EQ(Bytes(rec->Rec(), rec->Rec() + rec->GetSize() - ItemRecord::kObjectWord), middle)
                << "the middle voice is left alone";
            continue;
        }
        auto* slur = static_cast<CSlur*>(rec);
        const bool above = rec->GetVoice() == 1;
        const int line = above ? 6 : -6;
        EXPECT_EQ(slur->LiesAbove(), above) << "slur of voice " << int(rec->GetVoice());
        EXPECT_EQ(slur->IsUpward() != FALSE, above);
        EXPECT_EQ(slur->GetStartLine() > line, above) << "its end clears the head on the stem side";
    }

    // Stems and sides already right: a second pass leaves every shape as it was, a slur reshaped by hand too.
    for (CBarItem* rec : OfType(0, 0, kSlurItem))
        if (rec->GetVoice() == 1)
            static_cast<CSlur*>(rec)->SetControl(0, 300,
                                                 static_cast<int16_t>(static_cast<CSlur*>(rec)->GetControlY(0) - 60));
    auto stored = [&] {
        Bytes all;
        for (CBarItem* rec : fixture::Records(*Bar(0, 0)))
            all.insert(all.end(), rec->Rec(), rec->Rec() + rec->GetSize() - ItemRecord::kObjectWord);
        return all;
    };
    const Bytes once = stored();
    Bar(0, 0)->AutoStemVoices();
    EXPECT_EQ(stored(), once);
}

TEST_F(VoiceServices, SplitOverBarlineTiesTheCarriedPartAndTheChainCanBeFollowed)
{
    // A whole note from beat 3 of a 4/4 measure, its head already tied on to a note in the last measure.
    Add(0, 0,
        { Note({ .time = 960,
                 .pos = 512,
                 .value = 1,
                 .heads = { { .line = 2, .key = 65, .tieBits = HeadRecord::kTieStarts, .playLength = 1920 } } }),
          fixture::Span({ .type = kTieItem,
                          .time = 960,
                          .pos = 512,
                          .startLine = 2,
                          .endLine = 2,
                          .endBar = 2,
                          .endPos = 0,
                          .pairId = 65 }) });
    Add(0, 2,
        { Note({ .time = 0, .value = 3, .heads = { { .line = 2, .key = 65, .tieBits = HeadRecord::kTieEnds } } }) });
    auto* note = OfType(0, 0, kNoteItem)[0];
    ASSERT_TRUE(Bar(0, 0)->SplitOverBarline(note));

    EXPECT_EQ(Rhythm(0, 0, 0), (std::vector<Timed> { { 960, 960 } }));
    EXPECT_EQ(Rhythm(0, 1, 0), (std::vector<Timed> { { 0, 960 } }));
    auto* first = static_cast<CRawNote*>(OfType(0, 0, kNoteItem)[0]);
    auto* carried = static_cast<CRawNote*>(OfType(0, 1, kNoteItem)[0]);
    EXPECT_EQ(first->GetHeadTies(0) & (HeadRecord::kTieStarts | HeadRecord::kTieEnds), HeadRecord::kTieStarts);
    EXPECT_EQ(carried->GetHeadTies(0) & (HeadRecord::kTieStarts | HeadRecord::kTieEnds),
              HeadRecord::kTieStarts | HeadRecord::kTieEnds);
    EXPECT_EQ(carried->GetHeadKey(0), 65);
    EXPECT_EQ(LoadI32(first->GetHead(0) + HeadRecord::kPlayLength), 960) << "each piece plays its own length";
    EXPECT_EQ(LoadI32(carried->GetHead(0) + HeadRecord::kPlayLength), 960);

    int16_t head = 0;
    EXPECT_EQ(Bar(0, 0)->GetTiedToNote(first, &head), carried);
    EXPECT_EQ(Current().foundTrkBar, Bar(0, 1));
    head = 0;
    EXPECT_EQ(Bar(0, 1)->GetTiedFromNote(carried, &head), first);
    EXPECT_EQ(Current().foundTrkBar, Bar(0, 0));
    head = 0;
    auto* last = static_cast<CRawNote*>(OfType(0, 2, kNoteItem)[0]);
    EXPECT_EQ(Bar(0, 1)->GetTiedToNote(carried, &head), last) << "the old tie now leaves the carried note";

    TieChainSpan span;
    head = 0;
    EXPECT_EQ(Bar(0, 1)->GetTieChainLength(carried, head, &span), 960 + 1920 + 480) << "measure lengths are added";
    EXPECT_EQ(span.startBar, 0);
    EXPECT_EQ(span.startTime, 960);
    EXPECT_EQ(span.endBar, 2);
    EXPECT_EQ(span.endTime, 480);
    head = 0;
    EXPECT_EQ(Bar(0, 2)->GetTiedToNote(last, &head), nullptr);
}

TEST_F(VoiceServices, SplitOverBarlineTable)
{
    const struct {
        const char* name;
        NoteSpec item;
        std::vector<Timed> here;
        std::vector<Timed> next;
        size_t ties;
    } cases[] = {
        { "a rest is carried as rests",
          { .type = kRestItem, .time = 1440, .value = 2 },
          { { 1440, 480 } },
          { { 0, 480 } },
          0 },
        { "a length no single value has becomes tied values",
          { .time = 120, .value = 1 },
          { { 120, 1680 }, { 1800, 120 } },
          { { 0, 120 } },
          2 },
        { "an item that fits stays", { .time = 0, .value = 2 }, { { 0, 960 } }, {}, 0 },
    };
    for (const auto& c : cases) {
        SetUp();
        Add(0, 0, { Note(c.item) });
        CBarItem* item = fixture::Records(*Bar(0, 0))[0];
        ASSERT_TRUE(Bar(0, 0)->SplitOverBarline(item)) << c.name;
        EXPECT_EQ(Rhythm(0, 0, 0), c.here) << c.name;
        EXPECT_EQ(Rhythm(0, 1, 0), c.next) << c.name;
        EXPECT_EQ(OfType(0, 0, kTieItem).size() + OfType(0, 1, kTieItem).size(), c.ties) << c.name;
        TearDown();
    }
}

TEST_F(VoiceServices, SplitOverBarlineGivesTheAttachedItemsToThePieceTheyBelongTo)
{
    // A whole note from beat 3 carries a mark; a slur ends at it, another starts at it, and a glissando leaves its
    // head for a note in measure 2.
    const BYTE link = NoteRecord::kSlurStarts | NoteRecord::kSlurEnds;
    Add(0, 0,
        { Note({ .time = 0, .pos = 100, .value = 2, .link = NoteRecord::kSlurStarts, .heads = { { .line = 0 } } }),
          Note({ .time = 960,
                 .pos = 512,
                 .value = 1,
                 .link = link,
                 .heads = { { .line = 2, .key = 65, .tieBits = HeadRecord::kGlissStarts, .playLength = 1920 } },
                 .marks = { {} } }),
          fixture::Span({ .type = kSlurItem, .time = 0, .pos = 100, .endPos = 512 }),
          fixture::Span({ .type = kSlurItem, .time = 960, .pos = 512, .startLine = 2, .endBar = 2, .endPos = 0 }),
          fixture::Span({ .type = kGlissandoItem,
                          .time = 960,
                          .pos = 512,
                          .startLine = 2,
                          .endLine = 6,
                          .endBar = 2,
                          .endPos = 0 }) });
    Add(0, 2,
        { Note({ .time = 0,
                 .value = 3,
                 .link = NoteRecord::kSlurEnds,
                 .heads = { { .line = 6, .key = 72, .tieBits = HeadRecord::kGlissEnds } } }) });
    ASSERT_TRUE(Bar(0, 0)->SplitOverBarline(OfType(0, 0, kNoteItem)[1]));

    auto* first = static_cast<CRawNote*>(OfType(0, 0, kNoteItem)[1]);
    auto* carried = static_cast<CRawNote*>(OfType(0, 1, kNoteItem).at(0));
    auto* target = static_cast<CRawNote*>(OfType(0, 2, kNoteItem)[0]);
    EXPECT_EQ(first->GetMarkCount(), 1) << "the mark stays where the note starts";
    EXPECT_EQ(carried->GetMarkCount(), 0);
    EXPECT_EQ(LoadU8(first->Rec() + NoteRecord::kNoteLink) & NoteRecord::kLinkMask, NoteRecord::kSlurStarts);
    EXPECT_EQ(LoadU8(carried->Rec() + NoteRecord::kNoteLink) & NoteRecord::kLinkMask, NoteRecord::kSlurEnds);
    EXPECT_EQ(first->GetHeadTies(0) & HeadRecord::kGlissStarts, 0);
    EXPECT_NE(carried->GetHeadTies(0) & HeadRecord::kGlissStarts, 0);

    Bar(0, 0)->SetContext();
    const auto slurs = OfType(0, 0, kSlurItem);
    ASSERT_EQ(slurs.size(), 2u);
    EXPECT_EQ(Bar(0, 0)->FindEndNote(slurs[0]), carried) << "the phrase ends where the sound does";
    EXPECT_EQ(Bar(0, 0)->FindStartNote(slurs[1]), first);
    EXPECT_EQ(Bar(0, 0)->FindEndNote(slurs[1]), target);
    EXPECT_TRUE(OfType(0, 0, kGlissandoItem).empty());
    Bar(0, 1)->SetContext();
    CTieType* gliss = Bar(0, 1)->FindGlissFrom(carried, 0);
    ASSERT_NE(gliss, nullptr) << "the glissando leaves the last piece";
    int16_t head = -1;
    EXPECT_EQ(Bar(0, 1)->FindOtherEnd(gliss, &head, false), target);
    EXPECT_EQ(head, 0);
}

TEST_F(VoiceServices, SplitOverBarlineCarriesANoteStartingAtTheBarlineWithItsMarksAndLinks)
{
    // A quarter tied from beat 4 stands at the measure's end, marked, slurred to the next measure's second beat.
    Add(0, 0,
        { Note({ .time = 1440,
                 .pos = 800,
                 .value = 3,
                 .heads = { { .line = 2, .key = 65, .tieBits = HeadRecord::kTieStarts } } }),
          fixture::Span({ .type = kTieItem,
                          .time = 1440,
                          .pos = 800,
                          .startLine = 2,
                          .endLine = 2,
                          .endPos = 1000,
                          .pairId = 65 }),
          Note({ .time = 1920,
                 .pos = 1000,
                 .value = 3,
                 .link = NoteRecord::kSlurStarts,
                 .heads = { { .line = 2, .key = 65, .tieBits = HeadRecord::kTieEnds } },
                 .marks = { {} } }),
          fixture::Span({ .type = kSlurItem, .time = 1920, .pos = 1000, .endBar = 1, .endPos = 400 }) });
    Add(0, 1, { Note({ .time = 480, .pos = 400, .link = NoteRecord::kSlurEnds, .heads = { { .line = 4 } } }) });
    ASSERT_TRUE(Bar(0, 0)->SplitOverBarline(OfType(0, 0, kNoteItem)[1]));

    EXPECT_EQ(Rhythm(0, 0, 0), (std::vector<Timed> { { 1440, 480 } }));
    EXPECT_EQ(Rhythm(0, 1, 0), (std::vector<Timed> { { 0, 480 }, { 480, 480 } }));
    auto* piece = static_cast<CRawNote*>(OfType(0, 1, kNoteItem)[0]);
    EXPECT_EQ(piece->GetMarkCount(), 1);
    EXPECT_TRUE(OfType(0, 0, kSlurItem).empty());
    const auto slurs = OfType(0, 1, kSlurItem);
    ASSERT_EQ(slurs.size(), 1u);
    Bar(0, 1)->SetContext();
    EXPECT_EQ(Bar(0, 1)->FindStartNote(slurs[0]), piece);
    EXPECT_EQ(Bar(0, 1)->FindEndNote(slurs[0]), OfType(0, 1, kNoteItem)[1]);
    int16_t head = 0;
    EXPECT_EQ(Bar(0, 0)->GetTiedToNote(static_cast<CRawNote*>(OfType(0, 0, kNoteItem)[0]), &head), piece)
        << "the tie into it follows it";
}

TEST_F(VoiceServices, SplitOverTheLastBarlineLeavesTheItem)
{
    Add(0, 2, { Note({ .time = 1440, .value = 2 }) });
    ASSERT_TRUE(Bar(0, 2)->SplitOverBarline(fixture::Records(*Bar(0, 2))[0]));
    EXPECT_EQ(Rhythm(0, 2, 0), (std::vector<Timed> { { 1440, 960 } }));
}

TEST_F(VoiceServices, AddRawNotePlacesThePitchForClefKeyAndTransposition)
{
    ASSERT_TRUE(Bar(0, 0)->AddRawNote(
        { .time = 480, .length = 720, .voice = 2, .pitch = 64, .velocity = 90, .releaseVelocity = 40 }));
    CTrack* track = Score().GetTrack(1);
    track->SetTransposition(2);
    track->SetTransposedClef(track->GetClef());
    Score().SetTrackTransposed(1, true);
    ASSERT_TRUE(track->IsShownTransposed());
    ASSERT_TRUE(Bar(1, 0)->AddRawNote({ .time = 0, .length = 480, .pitch = 64 }));

    auto* raw = static_cast<CRawNote*>(OfType(0, 0, kRawNoteItem).at(0));
    EXPECT_EQ(raw->GetSignedTime(), 480);
    EXPECT_EQ(raw->GetVoice(), 2);
    EXPECT_EQ(raw->GetHeadKey(0), 64);
    EXPECT_EQ(raw->GetHeadLine(0), -4) << "E on the treble staff's bottom line";
    EXPECT_EQ(raw->GetValueCode(), 3);
    EXPECT_EQ(raw->GetDots(), 1);
    EXPECT_EQ(LoadU8(raw->GetHead(0) + HeadRecord::kVelocity), 90);
    EXPECT_EQ(LoadU8(raw->GetHead(0) + HeadRecord::kVelocity2), 40);
    EXPECT_EQ(LoadI32(raw->GetHead(0) + HeadRecord::kPlayLength), 720);
    EXPECT_EQ(raw->GetPos(), Score().GetBar(0)->TimeToPos(480));
    EXPECT_EQ(static_cast<CRawNote*>(OfType(1, 0, kRawNoteItem).at(0))->GetHeadKey(0), 66);
}

TEST_F(VoiceServices, AddRawNoteWritesTheLongestValueItsLengthHolds)
{
    const struct {
        int32_t length;
        int code;
        int dots;
    } cases[] = {
        { 1, 8, 0 },    // shorter than every value: the shortest
        { 14, 8, 0 },   //
        { 15, 8, 0 },   // the hundred-and-twenty-eighth itself
        { 480, 3, 0 },  // a quarter, not the eighth with two dots below it
        { 840, 3, 2 },  // a quarter with two dots
        { 5000, 1, 2 }, // longer than every value: the whole note with two dots, not the whole-measure value
    };
    int32_t time = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(Bar(0, 0)->AddRawNote({ .time = time, .length = c.length, .pitch = 60 }));
        time += 100;
    }
    const auto raws = OfType(0, 0, kRawNoteItem);
    ASSERT_EQ(raws.size(), std::size(cases));
    for (size_t i = 0; i < raws.size(); ++i) {
        const auto* raw = static_cast<CRawNote*>(raws[i]);
        EXPECT_EQ(raw->GetValueCode(), cases[i].code) << cases[i].length;
        EXPECT_EQ(raw->GetDots(), cases[i].dots) << cases[i].length;
        EXPECT_EQ(LoadI32(raw->GetHead(0) + HeadRecord::kPlayLength), cases[i].length);
    }
}

TEST_F(VoiceServices, RecalcTimesRunsEachVoiceOnItsOwn)
{
    // Two voices interleaved in the buffer, the second with a raw note after which its notes keep their room.
    Add(0, 0,
        { Note({ .time = 0, .value = 3 }), Note({ .time = 100, .voice = 1, .value = 4 }),
          Note({ .time = 600, .value = 4 }), Note({ .time = 700, .voice = 1, .value = 3 }),
          Note({ .time = 900, .voice = 1, .value = 4 }) });
    ASSERT_TRUE(Bar(0, 0)->AddRawNote({ .time = 300, .length = 100, .voice = 1, .pitch = 60 }));
    Bar(0, 0)->SetContext();
    Bar(0, 0)->RecalcTimes();
    EXPECT_EQ(Rhythm(0, 0, 0), (std::vector<Timed> { { 0, 480 }, { 480, 240 } }));
    EXPECT_EQ(Rhythm(0, 0, 1), (std::vector<Timed> { { 0, 240 }, { 300, 90 }, { 700, 480 }, { 1180, 240 } }));
}

TEST_F(VoiceServices, RespaceItemsTakesPositionsFromTimesWithTiesAndGraceNotes)
{
    Add(0, 0,
        { Note({ .time = 0, .pos = 300, .value = 3, .heads = { { .line = 0, .tieBits = HeadRecord::kTieStarts } } }),
          fixture::Span({ .type = kTieItem, .time = 0, .pos = 300, .endPos = 400 }),
          Note({ .time = 480, .pos = 380, .value = 4, .grace = true }),
          Note({ .time = 480, .pos = 400, .value = 3, .heads = { { .line = 0, .tieBits = HeadRecord::kTieEnds } } }),
          Note({ .time = 960, .pos = 10, .voice = 1, .value = 2 }) });
    Bar(0, 0)->RespaceItems(0);
    CBar* bar = Score().GetBar(0);
    const auto notes = OfType(0, 0, kNoteItem);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0]->GetPos(), bar->TimeToPos(0));
    EXPECT_EQ(notes[2]->GetPos(), bar->TimeToPos(480));
    EXPECT_EQ(notes[1]->GetPos(), bar->TimeToPos(480) - 20) << "the grace note keeps its distance";
    EXPECT_EQ(notes[3]->GetPos(), 10) << "another voice is left alone";
    auto* tie = OfType(0, 0, kTieItem)[0];
    EXPECT_EQ(tie->GetPos(), notes[0]->GetPos());
    EXPECT_EQ(tie->GetEndPos(), notes[2]->GetPos());
}

TEST_F(VoiceServices, RespaceRetimedPlacesOnlyTheNotesWhoseTimesChanged)
{
    // A quarter at 0 placed by hand, a quarter at 480, a grace note and a quarter at 960, a second voice's half
    // note placed by hand. The quarter at 480 goes and the voice is re-timed: the grace note and the last quarter
    // take 480. Compared with the times taken after the deletion, only those two move (the grace note keeping its
    // distance); compared with times taken before it, the voice's count differs and the whole voice is placed.
    struct Case {
        const char* name;
        bool timesBeforeDeletion;
        bool firstKept;
    };
    const Case cases[] = {
        { "times taken after the deletion", false, true },
        { "times taken before the deletion", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Add(0, 0,
            { Note({ .time = 0, .pos = 300, .value = 3 }), Note({ .time = 480, .pos = 500, .value = 3 }),
              Note({ .time = 960, .pos = 680, .value = 4, .grace = true }),
              Note({ .time = 960, .pos = 700, .value = 3 }), Note({ .time = 0, .pos = 330, .voice = 1, .value = 2 }) });
        CTrkBar* trkBar = Bar(0, 0);
        trkBar->SetContext();
        const CTrkBar::VoiceTimes early = trkBar->GetVoiceTimes();
        for (CBarItem* rec : OfType(0, 0, kNoteItem)) {
            if (rec->GetVoice() == 0 && rec->GetSignedTime() == 480) {
                rec->Delete();
            }
        }
        const CTrkBar::VoiceTimes late = trkBar->GetVoiceTimes();
        ASSERT_EQ(late[0], (std::vector<int16_t> { 0, 960, 960 }));
        EXPECT_EQ(trkBar->RecalcTimes(), 1u);
        trkBar->RespaceRetimed(c.timesBeforeDeletion ? early : late);
        CBar* bar = Score().GetBar(0);
        std::vector<std::pair<int, int>> placed; // {time, position} of the first voice's live notes in order
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (rec->GetType() != kNoteItem) {
                continue;
            }
            if (rec->GetVoice() == 0) {
                placed.push_back({ rec->GetSignedTime(), rec->GetPos() });
            } else {
                EXPECT_EQ(rec->GetPos(), 330) << "the other voice's note";
            }
        }
        const int first = c.firstKept ? 300 : bar->TimeToPos(0);
        EXPECT_EQ(placed, (std::vector<std::pair<int, int>> {
                              { 0, first }, { 480, bar->TimeToPos(480) - 20 }, { 480, bar->TimeToPos(480) } }));
    }
}

TEST_F(VoiceServices, RebuildBeatChartHasASlotPerStartAndPerBeat)
{
    Add(0, 0,
        { Note({ .time = 0, .value = 4 }), Note({ .time = 240, .value = 4 }), Note({ .time = 480, .value = 2 }) });
    Add(1, 0, { Note({ .time = 1440, .value = 5 }), Note({ .time = 1560, .value = 5 }) });
    CBar* bar = Score().GetBar(0);
    ASSERT_TRUE(bar->RebuildBeatChart(0, 0));
    CBeatChart* chart = bar->GetBeatChart();
    ASSERT_NE(chart, nullptr);
    std::vector<int> times;
    for (int i = 0; i < chart->GetCount(); ++i) {
        times.push_back(chart->GetSlotTime(i));
        if (i > 0) {
            EXPECT_GT(chart->GetSlotPos(i), chart->GetSlotPos(i - 1));
        }
    }
    EXPECT_EQ(times, (std::vector<int> { 0, 240, 480, 960, 1440 })) << "track 1 was not asked for";
    int charts = 0;
    for (int i = 0; i < bar->GetItems()->GetCount(); ++i)
        charts += static_cast<CBarItem*>(bar->GetItems()->GetAt(i))->IsBeatChart() ? 1 : 0;
    EXPECT_EQ(charts, 1);
    for (CBarItem* rec : OfType(1, 0, kNoteItem))
        EXPECT_EQ(rec->GetPos(), bar->TimeToPos(rec->GetSignedTime())) << "every track is positioned again";

    ASSERT_TRUE(bar->RebuildBeatChart(0, 1));
    EXPECT_EQ(bar->GetBeatChart()->GetCount(), 6);
}

TEST_F(VoiceServices, AccidentalsGetRoomInFrontOfTheirNotes)
{
    // Two sixteenths and an eighth, then the rest of the measure in a quarter and a half, the same in measures 0
    // and 1; measure 0's first note carries a flat, its second a sharp (distance 6: a reach of 150 units).
    const int reach = 5 * 6 + 120;
    for (int measure = 0; measure < 2; ++measure) {
        const bool marked = measure == 0;
        auto head = [&](int accidental) {
            return HeadSpec { .accidental = marked ? accidental : 0, .accShown = marked, .accDistance = 6 };
        };
        Add(0, measure,
            { Note({ .time = 0, .value = 5, .heads = { head(2) } }),
              Note({ .time = 120, .value = 5, .heads = { head(4) } }), Note({ .time = 240, .value = 4 }),
              Note({ .time = 480, .value = 3 }), Note({ .time = 960, .value = 2 }) });
        ASSERT_TRUE(Score().GetBar(measure)->RebuildBeatChart(0, 1));
    }
    ASSERT_TRUE(Score().RecalcLayout());
    doc->LayoutAllPages(FALSE);
    const CBar* plain = Score().GetBar(1);
    const CBar* marked = Score().GetBar(0);
    EXPECT_GT(marked->GetNaturalWidth(), plain->GetNaturalWidth()) << "the accidentals' room is asked for";
    EXPECT_EQ(OfType(0, 1, kNoteItem)[0]->GetPos(), 0) << "no accidental, no room";
    const int space = marked->GetLine()->GetSpace();
    const std::vector<CBarItem*> notes = OfType(0, 0, kNoteItem);
    const int32_t first = marked->PosToX(notes[0]->GetPos());
    const int32_t second = marked->PosToX(notes[1]->GetPos());
    // The flat stays clear of the barline; the sharp stays clear of the head before it.
    EXPECT_GE(first - reach * space / 120, marked->GetLeft() + marked->GetLeadIn() - 1);
    EXPECT_GE(second - first, (reach + 160) * space / 120 - 1);
}

TEST_F(VoiceServices, WideAccidentalsOnAMeasuresFirstNoteKeepClearOfTheBarline)
{
    // A double flat is some 1.65 spaces wide and a sharp in parentheses over two: counted as one space, as a plain
    // sharp is, they reached through the lead-in onto the barline. Measure 1 holds the plain sharp for comparison:
    // the room in front of the first note against the first quarter's share grows with the glyph's width.
    struct Case {
        const char* name;
        BYTE accidental;
        bool parens;
        int width; // the glyph's width in 1/120 staff space
    };
    const Case cases[] = { { "double flat", 5, false, 198 }, { "sharp in parentheses", 1, true, 255 } };
    for (const Case& c : cases) {
        SetUp();
        for (int measure = 0; measure < 2; ++measure) {
            const HeadSpec head { .accidental = measure == 0 ? c.accidental : BYTE { 1 },
                                  .accShown = true,
                                  .accParens = measure == 0 && c.parens,
                                  .accDistance = 6 };
            Add(0, measure,
                { Note({ .time = 0, .value = 3, .heads = { head } }), Note({ .time = 480, .value = 3 }),
                  Note({ .time = 960, .value = 2 }) });
            ASSERT_TRUE(Score().GetBar(measure)->RebuildBeatChart(0, 1));
        }
        auto roomAgainstShare = [&](int measure) {
            const std::vector<CBarItem*> notes = OfType(0, measure, kNoteItem);
            return double(notes[0]->GetPos()) / double(notes[1]->GetPos() - notes[0]->GetPos());
        };
        const double wide = roomAgainstShare(0);
        const double sharp = roomAgainstShare(1);
        EXPECT_GE(wide, sharp * (5 * 6 + c.width) / (5 * 6 + 120) * 0.97) << c.name;
        TearDown();
    }
}

TEST_F(VoiceServices, FlagsAndDotsGetRoomBeforeTheNextColumn)
{
    // Measure 0 holds the case's first note, measure 1 a plain down-stem note of the same value; both have the same
    // item next in their staff. Room beyond the plain spacing is given for the note's dots and flag before the next
    // column, its own voice's as well as another's (a flag under the next note of its voice collides just the
    // same), and for the arcs of the ties its heads start: the columns then stand a head, its gap (160 units) and the
    // note's reach apart.
    struct Case {
        const char* name;
        BYTE value;
        BYTE dots;
        bool stemUp;
        bool beamed;
        BYTE nextType;
        BYTE nextVoice;
        int reach; // units right of the head: 120 a dot or a flag, 142 a head of a second right of the stem
        bool second = false; // the note is a chord of a second, its upper head right of the up stem
        bool tiedChord = false; // the note is a chord of three heads, each starting a tie
    };
    const Case cases[] = {
        { "flag of an up stem before a rest", 5, 0, true, false, kRestItem, 1, 120 },
        { "dot of a down stem before a note", 4, 1, false, false, kNoteItem, 1, 120 },
        { "flag and dot before a note", 5, 1, true, false, kNoteItem, 1, 240 },
        { "beamed up stem: no flag", 5, 0, true, true, kRestItem, 1, 0 },
        { "flag of an up stem before its own voice's note", 5, 0, true, false, kNoteItem, 0, 120 },
        { "dot before its own voice's rest", 4, 1, false, false, kRestItem, 0, 120 },
        { "a second's head right of an up stem", 3, 0, true, false, kRestItem, 1, 142, true },
        { "a second's head and the flag", 4, 0, true, false, kNoteItem, 0, 262, true },
        // A tie's arc of a space and a half (180) between its start and end: a dotted chord's tie starts past the
        // dots (150 after the head's place, then the head, 142) and ends 30 before the next head, less the gap.
        { "a dotted chord's ties past its dots", 4, 1, false, false, kNoteItem, 0, 180 + 150 + 142 + 30 - 160, false,
          true },
        { "a chord's ties", 4, 0, false, false, kNoteItem, 0, 180 + 30 + 142 + 30 - 160, false, true },
    };
    for (const Case& c : cases) {
        SetUp();
        const int16_t next = 120;
        for (int measure = 0; measure < 2; ++measure) {
            const bool shown = measure == 0;
            Add(0, measure,
                { Note({ .time = 0,
                         .value = c.value,
                         .dots = shown ? c.dots : BYTE { 0 },
                         .stemUp = shown && c.stemUp,
                         .beamed = c.beamed,
                         .rightSide = shown && c.second,
                         .heads = shown && c.second
                                      ? std::vector<fixture::HeadSpec> { { .line = 0 }, { .line = 1, .side = 1 } }
                                  : shown && c.tiedChord
                                      ? std::vector<fixture::HeadSpec> {
                                            { .line = 2, .key = 67, .tieBits = HeadRecord::kTieStarts },
                                            { .line = 0, .key = 64, .tieBits = HeadRecord::kTieStarts },
                                            { .line = -2, .key = 60, .tieBits = HeadRecord::kTieStarts } }
                                      : std::vector<fixture::HeadSpec> { {} } }),
                  Note({ .type = c.nextType, .time = next, .voice = c.nextVoice, .value = 5 }),
                  Note({ .time = 480, .value = 2 }) });
            ASSERT_TRUE(Score().GetBar(measure)->RebuildBeatChart(0, 1));
        }
        ASSERT_TRUE(Score().RecalcLayout());
        doc->LayoutAllPages(FALSE);
        // Chart positions (the same charts give the same ones), and the columns' distance in pixels.
        auto columns = [&](int measure) {
            int32_t first = -1;
            int32_t second = -1;
            for (CBarItem* rec : fixture::Records(*Bar(0, measure))) {
                if (rec->GetSignedTime() == 0 && rec->IsNote())
                    first = rec->GetPos();
                if (rec->GetSignedTime() == next && rec->IsNoteRestOrRaw())
                    second = rec->GetPos();
            }
            return std::pair { first, second };
        };
        const CBar* bar = Score().GetBar(0);
        const int space = bar->GetLine()->GetSpace();
        const auto [first, second] = columns(0);
        const auto [plainFirst, plainSecond] = columns(1);
        if (c.reach == 0) {
            EXPECT_EQ(second - first, plainSecond - plainFirst) << c.name;
        } else {
            EXPECT_GT(second - first, plainSecond - plainFirst)
                << c.name << ": no room beyond the plain spacing";
            EXPECT_GE(bar->PosToX(second) - bar->PosToX(first), (c.reach + 160) * space / 120 - 1) << c.name;
        }
        TearDown();
    }
}

TEST_F(VoiceServices, RepeatSignsAreAddedOnceAndRemovedWithTheirBarline)
{
    CBar* bar = Score().GetBar(1);
    auto repeats = [&] {
        int n = 0;
        for (int i = 0; i < bar->GetItems()->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(bar->GetItems()->GetAt(i));
            n += item->IsJumper() && static_cast<CJumper*>(item)->GetKind() == kJumperRepeat ? 1 : 0;
        }
        return n;
    };
    bar->SetBarlines(2, 0);
    ASSERT_TRUE(bar->AddRepeat());
    ASSERT_TRUE(bar->AddRepeat());
    EXPECT_EQ(repeats(), 1);
    EXPECT_EQ(bar->GetBarlines(), 0x32);

    fixture::AddBarItem(*bar, fixture::Ending());
    EXPECT_FALSE(bar->RemoveJumperOfKind(10));
    ASSERT_TRUE(bar->RemoveJumperOfKind(kJumperRepeat));
    EXPECT_EQ(repeats(), 0);
    EXPECT_EQ(bar->GetBarlines(), 0x02) << "the start barline stays";
    EXPECT_NE(bar->GetEnding(), nullptr);
    ASSERT_TRUE(bar->RemoveJumperOfKind(kJumperFirstEnding));
    EXPECT_EQ(bar->GetEnding(), nullptr);
}

} // namespace
