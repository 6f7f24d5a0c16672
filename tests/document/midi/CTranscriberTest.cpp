// The transcription engine: performed raw notes in, notation out. Each case states the raw notes (measure,
// performed start, pitch, play length) and the notated dump expected; every case also checks that the notation
// keeps the performance: each head's start (note time + onset offset) and tied end give back the raw notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "draw/CurrentContext.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTranscriber.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ScoreBuilders.h"

namespace {

// One performed note for the tables. The defaults stand for a selected quarter on key 60 in voice
// 0 at the start of measure 0; ticks run at 480 to a quarter, so a 4/4 measure is 1920. The play
// length may run past the measure's end, and the tests use that for ties.
struct RawEvent {
    int bar { 0 };
    int start { 0 }; // performed start from the measure's start
    int key { 60 };
    int32_t play { 480 };
    BYTE voice { 0 };
    bool selected { true };
};

// A head's performance: pitch, absolute start and end in ticks.
using Performance = std::tuple<int, int32_t, int32_t>;

// Build must run first, since every helper reaches the score through the document it creates. The
// usual order is Build, AddRaw, Run; then Dump shows what was written, while Performed and Played
// are compared to show that no timing was lost.
class Transcription : public ::testing::Test {
protected:
    // GoogleTest calls this before the fixture's members are destroyed, so the shared context is
    // back to its defaults while the document still exists, and the next test starts from a fresh
    // one.
    void TearDown() override { Current() = CurrentContext {}; }

    void Build(int bars, int numerator = 4, int denominator = 4)
    {
        // Reset before the assignment below destroys any earlier document, so a second Build in
        // one test also starts from a default context.
        Current() = CurrentContext {};
        doc = std::make_unique<CScoreWindowDoc>();
        // A failed ASSERT returns from Build alone; the calling test carries on unless it checks
        // for the failure itself.
        ASSERT_TRUE(Score().BuildStructure(bars, 1));
        for (int b = 0; b < bars; ++b) {
            // The meter decides the measure's length, which BarStart adds up, so it is set on
            // every measure before the layout and before notes are placed. The same meter holds
            // for the whole score.
            Score().GetBar(b)->SetMeter(static_cast<BYTE>(numerator), static_cast<BYTE>(denominator));
        }
        doc->LayoutAllPages(FALSE);
    }
    CScore& Score() { return *doc->GetScore(); }
    // Adds up the lengths of the measures before this one: in 4/4, measure 2 starts at 3840, and
    // measure 0 at 0. Performed and Played both use it to turn measure times into absolute ticks.
    int32_t BarStart(int bar)
    {
        int32_t start = 0;
        for (int b = 0; b < bar; ++b) {
            start += Score().GetBar(b)->GetBarLength();
        }
        return start;
    }

    void AddRaw(const std::vector<RawEvent>& notes)
    {
        for (const RawEvent& r : notes) {
            // A raw note stands at its performed start; its time is within 16 bits of the measure.
            const int16_t time = static_cast<int16_t>(std::min(r.start, 32767));
            // The selected bit matters when Run is called with allNotes false: then a raw note
            // without it is left untranscribed.
            const BYTE flags = r.selected ? BarItemRecord::kSelected : 0;
            fixture::AddTrackItems(Score(), 0, r.bar,
                                   { fixture::Note({ .type = kRawNoteItem,
                                                     .time = time,
                                                     .voice = r.voice,
                                                     .flags = flags,
                                                     .value = 0,
                                                     .heads = { { .key = static_cast<BYTE>(r.key),
                                                                  .startOffset = static_cast<int16_t>(r.start - time),
                                                                  .playLength = r.play } } }) });
        }
        // Replaces the list rather than adding to it, so Played knows the notes of the last call
        // only. Put all the notes of a test into one call.
        raws = notes;
    }

    // Transcribes through the last measure and returns the engine's status, which the tests
    // compare with kDone. The grid is in ticks: 120 is a sixteenth, 60 a thirty-second and 30 a
    // sixty-fourth.
    int Run(bool allNotes = true, bool multiVoice = false, int grid = 120)
    {
        CTranscriber& engine = GetTranscriber();
        // Init sets the grid and both options again before each run, so a test does not depend on
        // the settings an earlier one left in the engine.
        engine.Init(&Score(), static_cast<int16_t>(grid), allNotes ? 1 : 0, 0, multiVoice ? 1 : 0);
        return engine.Transcribe(0, 0, static_cast<int16_t>(Score().GetBarCount() - 1), 0);
    }

    // Measure by measure: "N time value.dots[n:m] v<voice> key@offset/play[tie marks]", rests "R time value",
    // tuplet items "T n:m", raw notes "raw time".
    std::string Dump()
    {
        std::ostringstream out;
        for (int b = 0; b < Score().GetBarCount(); ++b) {
            out << "|";
            for (CBarItem* item : fixture::Records(*Score().GetTrackBar(0, b))) {
                // Removed records can still stand in the measure's list, so they have to be passed
                // over here or the dump would show items that are no longer part of the notation.
                if (item->IsRemoved()) {
                    continue;
                }
                const BYTE type = item->GetType();
                if (type == kNoteItem || type == kRestItem) {
                    auto* head = static_cast<CRawHead*>(item);
                    // From code 1 up, the undotted length is 1920 >> (code - 1): 1 is 1920 ticks,
                    // 3 is 480, 5 is 120. One dot adds half, so 4.1 is 240 + 120 = 360. Code 0 is
                    // the rest filling an empty measure whatever the meter, as the second measure
                    // of the 6/8 case shows.
                    out << (type == kNoteItem ? " N" : " R") << item->GetTime() << ":" << int(head->GetValueCode());
                    if (head->GetDots()) {
                        out << "." << int(head->GetDots());
                    }
                    if (head->GetTupletCount()) {
                        // The trailing b tells heads whose shape has the kInTuplet bit from those
                        // that carry the ratio alone. In the tables, triplet quarters have the bit
                        // and a T item before them, while triplet eighths have neither.
                        const bool bracket = (LoadU8(head->Rec() + NoteRecord::kShape) & NoteRecord::kInTuplet) != 0;
                        out << "[" << int(head->GetTupletCount()) << ":" << int(head->GetTupletNormal())
                            << (bracket ? "b" : "") << "]";
                    }
                    // Voice 0 is left out, so the single-voice rows stay short and any v in a dump
                    // means a further voice.
                    if (item->GetVoice()) {
                        out << "v" << int(item->GetVoice());
                    }
                    if (type == kNoteItem) {
                        auto* note = static_cast<CRawNote*>(item);
                        for (int h = 0; h < note->GetHeadCount(); ++h) {
                            const BYTE ties = note->GetHeadTies(h);
                            // Offset and play length are the performance, apart from the written
                            // value: 60@0/455 under N0:3 is a full quarter on paper released 25
                            // ticks early. A < marks a head tied from an earlier one and a > a
                            // head tied on to a later one; a middle piece of a chain shows both.
                            out << (h ? "," : " ") << int(note->GetHeadKey(h)) << "@"
                                << LoadI16(note->GetHead(h) + HeadRecord::kStartOffset) << "/"
                                << LoadI32(note->GetHead(h) + HeadRecord::kPlayLength)
                                << ((ties & HeadRecord::kTieEnds) ? "<" : "")
                                << ((ties & HeadRecord::kTieStarts) ? ">" : "");
                        }
                    }
                } else if (type == kTupletItem) {
                    out << " T";
                } else if (type == kRawNoteItem) {
                    // Raw notes left in the measure are printed at their unsnapped time, so a dump
                    // reveals a note the engine did not transcribe. Item types not named in this
                    // chain print nothing.
                    out << " raw" << item->GetTime();
                }
            }
        }
        return out.str();
    }

    // Every head of the notation followed through its ties: (pitch, start, end), sorted.
    std::vector<Performance> Performed()
    {
        std::vector<Performance> result;
        for (int b = 0; b < Score().GetBarCount(); ++b) {
            const int32_t barStart = BarStart(b);
            for (CBarItem* item : fixture::Records(*Score().GetTrackBar(0, b))) {
                // Raw notes are read too, so notes left untranscribed still count as performed and
                // the comparison with Played also holds for a partial run.
                if (item->IsRemoved() || (item->GetType() != kNoteItem && item->GetType() != kRawNoteItem)) {
                    continue;
                }
                auto* note = static_cast<CRawNote*>(item);
                for (int h = 0; h < note->GetHeadCount(); ++h) {
                    // A head that ends a tie is a later piece of a note already followed from its
                    // first head; listing it again would add a note nobody played.
                    if (note->GetHeadTies(h) & HeadRecord::kTieEnds) {
                        continue;
                    }
                    const int key = note->GetHeadKey(h);
                    // The offset undoes the snap: a note written at time 0 of measure 1 with
                    // offset -20 gives 1920 + 0 - 20 = 1900, the tick it was struck at.
                    const int32_t start =
                        barStart + note->GetTime() + LoadI16(note->GetHead(h) + HeadRecord::kStartOffset);
                    int32_t end = start + LoadI32(note->GetHead(h) + HeadRecord::kPlayLength);
                    bool tied = (note->GetHeadTies(h) & HeadRecord::kTieStarts) != 0;
                    int fromBar = b;
                    // The search for the next piece starts one tick later, so the head itself and
                    // others at the same time cannot be taken for its continuation. The limit
                    // applies in the measure it was found in; later measures are searched from
                    // their start.
                    int32_t fromTime = note->GetTime() + 1;
                    const BYTE voice = note->GetVoice();
                    // Each pass finds the next piece of the chain: the first note from here on in
                    // the same voice with a head of the same key that ends a tie. The loop goes on
                    // while that head starts a further tie.
                    while (tied) {
                        bool found = false;
                        for (int nb = fromBar; nb < Score().GetBarCount() && !found; ++nb) {
                            for (CBarItem* next : fixture::Records(*Score().GetTrackBar(0, nb))) {
                                if (next->IsRemoved() || next->GetType() != kNoteItem || next->GetVoice() != voice ||
                                    (nb == fromBar && next->GetTime() < fromTime)) {
                                    continue;
                                }
                                auto* n = static_cast<CRawNote*>(next);
                                for (int k = 0; k < n->GetHeadCount() && !found; ++k) {
                                    if (n->GetHeadKey(k) == key && (n->GetHeadTies(k) & HeadRecord::kTieEnds)) {
                                        // The end is taken afresh from each piece, not summed,
                                        // because a piece that ties on plays one tick less than
                                        // its slot. For 960 ticks from 1440 the pieces are 479 and
                                        // 480: their sum is 959, but the last piece gives 1920 + 0
                                        // + 480 = 2400, which is the performed end.
                                        end = BarStart(nb) + n->GetTime() +
                                              LoadI16(n->GetHead(k) + HeadRecord::kStartOffset) +
                                              LoadI32(n->GetHead(k) + HeadRecord::kPlayLength);
                                        tied = (n->GetHeadTies(k) & HeadRecord::kTieStarts) != 0;
                                        // The next search continues from the piece just found, so
                                        // the chain moves forward in time and the loop must end.
                                        fromBar = nb;
                                        fromTime = n->GetTime() + 1;
                                        found = true;
                                    }
                                }
                                if (found) {
                                    break;
                                }
                            }
                        }
                        // Without the break, tied would stay true and the loop would never end.
                        // The end reached so far is still recorded, so the comparison with Played
                        // shows which note broke off.
                        if (!found) {
                            ADD_FAILURE() << "a tie from key " << key << " leads nowhere";
                            break;
                        }
                    }
                    result.emplace_back(key, start, end);
                }
            }
        }
        // Sorting by pitch, then start, then end makes the comparison independent of voices, chord
        // order and the order of records. Equal notes are kept, so a doubled or lost one still
        // shows.
        std::sort(result.begin(), result.end());
        return result;
    }
    // The expected side of the comparison, worked out from the raw events alone. It uses the same
    // absolute ticks and the same sort as Performed, so the two lists can be compared directly.
    std::vector<Performance> Played()
    {
        std::vector<Performance> result;
        for (const RawEvent& r : raws) {
            result.emplace_back(r.key, BarStart(r.bar) + r.start, BarStart(r.bar) + r.start + r.play);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    // Owns the score. Build replaces it, and Score() dereferences it without a check.
    std::unique_ptr<CVesDoc> doc;
    std::vector<RawEvent> raws;
};

// One row of the engine table. The last two fields have defaults, so most rows stop at the dump; a
// row that needs another grid has to spell out multiVoice before it, as the rows with grid 60 or
// 30 do.
struct EngineCase {
    const char* name;
    int bars;
    int numerator;
    int denominator;
    std::vector<RawEvent> notes;
    const char* dump;
    // When set, overlapping notes are spread over voices 0 to 7. In the case with nine lines the
    // ninth joins voice 7, where the note before it is written as 120 ticks (840 to 960) but keeps
    // its play length of 960.
    bool multiVoice { false };
    int grid { 120 };
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// EngineCase. Without it a failing case would be printed as raw bytes instead of by name.
void PrintTo(const EngineCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in Test a second time.
class EngineTable : public Transcription, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(EngineTable, WritesTheNotationAndKeepsThePerformance)
{
    const EngineCase& c = GetParam();
    Build(c.bars, c.numerator, c.denominator);
    AddRaw(c.notes);
    // An ASSERT, since the dump and the performance mean little if the engine did not finish.
    ASSERT_EQ(Run(true, c.multiVoice, c.grid), CTranscriber::kDone);
    EXPECT_EQ(Dump(), c.dump);
    // The dump alone could be matched by a wrong expectation; this check needs none, because it
    // holds the notation against the input notes themselves.
    EXPECT_EQ(Performed(), Played());
}

// On the 120 grid an onset at 59 snaps to 0 with offset 59, and one at 60 snaps to 120 with offset
// -60. The second note still ends at 120 - 60 + 420 = 480, so it is written 360 long, a dotted
// eighth. Onsets at 40 and 90 make one chord at 0 although 90 alone would round to 120; 31 and 90
// lie 59 apart and stay two notes.
const EngineCase kEngineCases[] = {
    { "OnsetBeforeTheHalfSnapsDown", 1, 4, 4, { { 0, 59, 60, 421 } }, "| N0:3 60@59/421 R480:3 R960:2" },
    { "OnsetAtTheHalfSnapsUp", 1, 4, 4, { { 0, 60, 60, 420 } }, "| R0:5 N120:4.1 60@-60/420 R480:3 R960:2" },
    { "QuarterHeldToTheNextNote",
      1,
      4,
      4,
      { { 0, 0, 60, 480 }, { 0, 480, 62, 1440 } },
      "| N0:3 60@0/480 N480:2.1 62@0/1440" },
    { "QuarterReleasedEarly",
      1,
      4,
      4,
      { { 0, 0, 60, 455 }, { 0, 480, 62, 1440 } },
      "| N0:3 60@0/455 N480:2.1 62@0/1440" },
    { "DottedQuarterFromTheOffBeat",
      1,
      4,
      4,
      { { 0, 0, 60, 240 }, { 0, 240, 62, 720 }, { 0, 960, 64, 960 } },
      "| N0:4 60@0/240 N240:3.1 62@0/720 N960:2 64@0/960" },
    { "CompoundDottedHalf", 2, 6, 8, { { 0, 0, 60, 1440 } }, "| N0:2.1 60@0/1440| R0:0" },
    { "CompoundQuarterFromTheOffBeat",
      1,
      6,
      8,
      { { 0, 0, 60, 240 }, { 0, 240, 62, 480 }, { 0, 720, 64, 720 } },
      "| N0:4 60@0/240 N240:3 62@0/480 N720:3.1 64@0/720" },
    { "TiedOverTheBarline",
      2,
      4,
      4,
      { { 0, 1440, 60, 960 } },
      "| R0:2 R960:3 N1440:3 60@0/479>| N0:3 60@0/480< R480:3 R960:2" },
    { "EndsAtTheLastBarline", 1, 4, 4, { { 0, 1440, 60, 960 } }, "| R0:2 R960:3 N1440:3 60@0/960" },
    { "RoundedToTheBarlineGoesToTheNextMeasure",
      2,
      4,
      4,
      { { 0, 1900, 60, 400 } },
      "| R0:0| N0:3 60@-20/400 R480:3 R960:2" },
    { "WholeTiedToAQuarter",
      1,
      3,
      2,
      { { 0, 0, 60, 2400 }, { 0, 2400, 62, 480 } },
      "| N0:1 60@0/1919> N1920:3 60@0/480< N2400:3 62@0/480" },
    { "FiftyTicksApartMakeAChord",
      1,
      4,
      4,
      { { 0, 40, 60, 400 }, { 0, 90, 64, 350 } },
      "| N0:3 60@40/400,64@90/350 R480:3 R960:2" },
    { "FiftyNineTicksApartStayTwoNotes",
      1,
      4,
      4,
      { { 0, 31, 60, 400 }, { 0, 90, 64, 400 } },
      "| N0:5 60@31/400 N120:4.1 64@-30/400 R480:3 R960:2" },
    { "EqualTimesRunFromTheHighestPitch",
      1,
      4,
      4,
      { { 0, 0, 60, 480 }, { 0, 0, 67, 480 }, { 0, 0, 64, 480 } },
      "| N0:3 60@0/480,64@0/480,67@0/480 R480:3 R960:2" },
    { "TripletEighthsWithoutATupletItem",
      1,
      4,
      4,
      { { 0, 0, 60, 150 }, { 0, 160, 62, 150 }, { 0, 320, 64, 150 }, { 0, 480, 65, 1440 } },
      "| N0:4[3:2] 60@0/150 N160:4[3:2] 62@0/150 N320:4[3:2] 64@0/150 N480:2.1 65@0/1440" },
    { "TripletQuartersWithBracketAndItem",
      1,
      4,
      4,
      { { 0, 0, 60, 300 }, { 0, 320, 62, 300 }, { 0, 640, 64, 300 }, { 0, 960, 65, 960 } },
      "| T N0:3[3:2b] 60@0/300 N320:3[3:2b] 62@0/300 N640:3[3:2b] 64@0/300 N960:2 65@0/960" },
    { "QuintupletInAQuarter",
      1,
      4,
      4,
      { { 0, 0, 60, 90 },
        { 0, 96, 62, 90 },
        { 0, 192, 64, 90 },
        { 0, 288, 65, 90 },
        { 0, 384, 67, 90 },
        { 0, 480, 69, 1440 } },
      "| N0:5[5:4] 60@0/90 N96:5[5:4] 62@0/90 N192:5[5:4] 64@0/90 N288:5[5:4] 65@0/90 N384:5[5:4] 67@0/90 N480:2.1 "
      "69@0/1440" },
    // The second group is looked for after the first one's notes were written and the records moved.
    { "TwoQuarterTripletsInOneMeasure",
      1,
      4,
      4,
      { { 0, 0, 60, 300 }, { 0, 320, 62, 300 }, { 0, 640, 64, 300 }, { 0, 960, 65, 300 }, { 0, 1280, 67, 300 },
        { 0, 1600, 69, 300 } },
      "| T N0:3[3:2b] 60@0/300 N320:3[3:2b] 62@0/300 N640:3[3:2b] 64@0/300 T N960:3[3:2b] 65@0/300 N1280:3[3:2b] "
      "67@0/300 N1600:3[3:2b] 69@0/300" },
    { "TwoNoteTripletWithAnEmptySlot",
      1,
      4,
      4,
      { { 0, 0, 60, 300 }, { 0, 320, 62, 150 }, { 0, 960, 64, 960 } },
      "| T N0:3[3:2b] 60@0/300 N320:3[3:2b] 62@0/150 R640:3[3:2b] N960:2 64@0/960" },
    // The last note of a full triplet held past its slot runs on, tied, to the next onset: each measure's own
    // triplet, found in a long run of measures of which only some hold one.
    { "TripletLastNotesRunOnInTheirOwnMeasures",
      4,
      4,
      4,
      { { 0, 0, 60, 300 }, { 0, 320, 62, 300 }, { 0, 640, 64, 700 }, { 0, 1440, 65, 480 }, { 1, 0, 67, 1900 },
        { 2, 0, 69, 1900 }, { 3, 0, 60, 300 }, { 3, 320, 62, 300 }, { 3, 640, 64, 940 }, { 3, 1680, 65, 240 } },
      "| T N0:3[3:2b] 60@0/300 N320:3[3:2b] 62@0/300 N640:3[3:2b] 64@0/319> N960:3 64@0/380< N1440:3 65@0/480| N0:1 "
      "67@0/1900| N0:1 69@0/1900| T N0:3[3:2b] 60@0/300 N320:3[3:2b] 62@0/300 N640:3[3:2b] 64@0/319> N960:3.1 "
      "64@0/620< N1680:4 65@0/240" },
    { "NinthOverlappingLineJoinsVoiceSeven",
      1,
      4,
      4,
      { { 0, 0, 48, 1800 },
        { 0, 120, 50, 1680 },
        { 0, 240, 52, 1560 },
        { 0, 360, 53, 1440 },
        { 0, 480, 55, 1320 },
        { 0, 600, 57, 1200 },
        { 0, 720, 59, 1080 },
        { 0, 840, 60, 960 },
        { 0, 960, 62, 840 } },
      "| N0:1 48@0/1800 R0:5v1 R0:4v2 R0:4v3 R0:3v4 R0:3v5 R0:3v6 R0:3v7 N120:4.1v1 50@0/359> N240:3.1v2 52@0/719> "
      "R240:5v3 N360:5v3 53@0/119> N480:2.1v1 50@0/1320< N480:2.1v3 53@0/1320< N480:2.1v4 55@0/1320 R480:5v5 R480:4v6 "
      "R480:4v7 N600:4.1v5 57@0/359> N720:4v6 59@0/239> R720:5v7 N840:5v7 60@0/960 N960:2v2 52@0/840< N960:2v5 "
      "57@0/840< N960:2v6 59@0/840< N960:2v7 62@0/840",
      true },
    // Struck together, the notes of one length make a chord whatever stands between them in the list (the middle
    // key here); the shorter note takes a voice of its own.
    { "OneStrokeOfTwoLengthsMakesAChordAndANote",
      1,
      4,
      4,
      { { 0, 0, 60, 960 }, { 0, 0, 64, 480 }, { 0, 0, 67, 960 }, { 0, 960, 62, 960 }, { 0, 965, 65, 480 },
        { 0, 970, 69, 960 } },
      "| N0:2 67@0/960,60@0/960 N0:3v1 64@0/480 R480:3v1 N960:2 69@10/960,62@0/960 N960:3v1 65@5/480 R1440:3v1",
      true },
    // Compound time: rests show the dotted beat, and inside a beat run to its end.
    { "CompoundSilentBeatIsADottedQuarterRest",
      1,
      6,
      8,
      { { 0, 0, 60, 220 }, { 0, 240, 62, 220 }, { 0, 480, 64, 220 } },
      "| N0:4 60@0/220 N240:4 62@0/220 N480:4 64@0/220 R720:3.1" },
    { "CompoundRestToTheEndOfTheBeat",
      1,
      6,
      8,
      { { 0, 0, 60, 200 }, { 0, 720, 62, 700 } },
      "| N0:4 60@0/200 R240:3 N720:3.1 62@0/700" },
    // Three notes in an eighth of a compound meter are a triplet of sixteenths; three on a finer grid that fall on
    // its lines stay plain.
    { "CompoundSixteenthTripletInsideTheBeat",
      1,
      6,
      8,
      { { 0, 0, 69, 240 }, { 0, 240, 71, 80 }, { 0, 320, 73, 80 }, { 0, 400, 71, 80 }, { 0, 480, 69, 240 },
        { 0, 720, 66, 720 } },
      "| N0:4 69@0/240 N240:5[3:2] 71@0/80 N320:5[3:2] 73@0/80 N400:5[3:2] 71@0/80 N480:4 69@0/240 N720:3.1 "
      "66@0/720" },
    { "NineEightTripletOnTheLastEighth",
      1,
      9,
      8,
      { { 0, 0, 60, 720 }, { 0, 720, 62, 720 }, { 0, 1440, 64, 240 }, { 0, 1680, 65, 240 }, { 0, 1920, 67, 80 },
        { 0, 2000, 65, 80 }, { 0, 2080, 64, 80 } },
      "| N0:3.1 60@0/720 N720:3.1 62@0/720 N1440:4 64@0/240 N1680:4 65@0/240 N1920:5[3:2] 67@0/80 N2000:5[3:2] "
      "65@0/80 N2080:5[3:2] 64@0/80" },
    { "CompoundThirtySecondsOnTheirGridStayPlain",
      1,
      6,
      8,
      { { 0, 0, 60, 60 }, { 0, 60, 62, 60 }, { 0, 120, 64, 120 }, { 0, 240, 65, 480 }, { 0, 720, 67, 720 } },
      "| N0:6 60@0/60 N60:6 62@0/60 N120:5 64@0/120 N240:3 65@0/480 N720:3.1 67@0/720",
      false,
      60 },
    { "TwelveEightHalfMeasureRest", 1, 12, 8, { { 0, 0, 60, 700 } }, "| N0:3.1 60@0/700 R720:3.1 R1440:2.1" },
    // A note released a little early keeps its value: up to half a grid by rounding, up to a grid where its
    // rounded end falls on an odd grid line; the rest that would follow is not written.
    { "DottedQuartersAFewTicksShort",
      1,
      6,
      8,
      { { 0, 0, 60, 690 }, { 0, 720, 62, 650 } },
      "| N0:3.1 60@0/690 N720:3.1 62@0/650" },
    { "DottedHalfShortOnAThirtySecondGrid",
      1,
      4,
      4,
      { { 0, 0, 60, 1380 }, { 0, 1440, 62, 470 } },
      "| N0:2.1 60@0/1380 N1440:3 62@0/470",
      false,
      60 },
    { "QuarterShortOnASixtyFourthGrid",
      1,
      4,
      4,
      { { 0, 0, 60, 440 }, { 0, 480, 62, 1400 } },
      "| N0:3 60@0/440 N480:2.1 62@0/1400",
      false,
      30 },
    // Released by more than a grid, the shorter note and its rest are what was played.
    { "ReleasedMoreThanAGridEarlyKeepsItsRest",
      1,
      4,
      4,
      { { 0, 0, 60, 340 }, { 0, 480, 62, 1440 } },
      "| N0:4.1 60@0/340 R360:5 N480:2.1 62@0/1440",
      false,
      60 },
};

// The row's name becomes the test's name, so it must be unique in the table and made of letters,
// digits and underscores; GoogleTest rejects others.
INSTANTIATE_TEST_SUITE_P(Cases, EngineTable, ::testing::ValuesIn(kEngineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transcription, WithoutAllNotesUnselectedRawNotesStayAsTheyWere)
{
    Build(1);
    AddRaw({ { 0, 0, 60, 480 }, { 0, 970, 62, 400, 0, false } });
    ASSERT_EQ(Run(false), CTranscriber::kDone);
    // The raw note keeps its time of 970 instead of snapping to 960. The rest stops at 960, and
    // the stretch where the raw note still stands gets none.
    EXPECT_EQ(Dump(), "| N0:3 60@0/480 R480:3 raw970");
    EXPECT_EQ(Performed(), Played());
}

TEST_F(Transcription, ARawNoteAtTheTimeOfAWrittenNoteJoinsItsChord)
{
    Build(1);
    // This note is written before the run and is not part of the raw list, so Performed returns
    // one note more than Played.
    fixture::AddTrackItems(
        Score(), 0, 0, { fixture::Note({ .type = kNoteItem, .time = 480, .value = 3, .heads = { { .key = 64 } } }) });
    AddRaw({ { 0, 0, 60, 480 }, { 0, 475, 67, 470 } });
    ASSERT_EQ(Run(), CTranscriber::kDone);
    // The raw note at 475 snaps to 480, where key 64 already stands, and joins it with offset -5.
    // Its end stays 480 - 5 + 470 = 945.
    EXPECT_EQ(Dump(), "| N0:3 60@0/480 N480:3 64@0/480,67@-5/470 R960:2");
    const auto performed = Performed();
    // Looks for the one added head instead of comparing the full lists, which differ by the note
    // that was written beforehand.
    EXPECT_NE(std::find(performed.begin(), performed.end(), Performance { 67, 475, 945 }), performed.end());
}

// A drone held for 120 measures is written whole: tied whole notes through every measure, each piece in its own.
TEST_F(Transcription, ANoteHeldForMoreThanAHundredMeasuresIsWrittenWhole)
{
    Build(124);
    // The drone's play length is 230400 ticks, far beyond 16 bits. It ends exactly at the start of
    // measure 120, and the second note in measure 121 leaves an empty measure between them.
    AddRaw({ { 0, 0, 48, 120 * 1920 }, { 121, 0, 50, 480 } });
    ASSERT_EQ(Run(), CTranscriber::kDone);
    EXPECT_EQ(Performed(), Played());
    for (int b = 0; b < 120; ++b) {
        const auto records = fixture::Records(*Score().GetTrackBar(0, b));
        // One note record in each held measure: none would be a gap in the chain, and two would
        // mean a split whole note or a piece put into the wrong measure. ASSERT stops at the first
        // bad measure instead of reporting all that follow.
        ASSERT_EQ(
            std::count_if(records.begin(), records.end(), [](CBarItem* item) { return item->GetType() == kNoteItem; }),
            1)
            << "measure " << b;
    }
}

// A note held through 25 measures up to the next one, struck a little before a barline: the measures ahead are
// snapped before the held note looks into them for its next onset, which the snap has carried over the barline, so
// the note is whole notes to that barline rather than ending at the unsnapped onset.
TEST_F(Transcription, ANoteHeldFarAheadEndsWhereTheNextOnsetSnapsTo)
{
    Build(27);
    // Both numbers name the same tick: 25 * 1920 - 5 = 47995 and 24 * 1920 + 1915 = 47995. The
    // held note thus ends exactly where the next begins, and that onset snaps up 5 ticks to the
    // start of measure 25.
    AddRaw({ { 0, 0, 60, 25 * 1920 - 5 }, { 24, 1915, 62, 480 } });
    ASSERT_EQ(Run(), CTranscriber::kDone);
    EXPECT_EQ(Performed(), Played());
    for (int b = 0; b < 25; ++b) {
        std::string notes;
        for (CBarItem* item : fixture::Records(*Score().GetTrackBar(0, b))) {
            if (!item->IsRemoved() && (item->GetType() == kNoteItem || item->GetType() == kRestItem)) {
                auto* head = static_cast<CRawHead*>(item);
                notes += (item->GetType() == kNoteItem ? " N" : " R") + std::to_string(item->GetTime()) + ":" +
                         std::to_string(head->GetValueCode());
            }
        }
        // Rests are collected as well, so a last measure written short and filled up with a rest
        // fails here, as does one split into several notes.
        EXPECT_EQ(notes, " N0:1") << "measure " << b;
    }
    const auto next = fixture::Records(*Score().GetTrackBar(0, 25));
    const auto first = std::find_if(next.begin(), next.end(),
                                    [](CBarItem* item) { return !item->IsRemoved() && item->GetType() == kNoteItem; });
    // Checked with ASSERT because the iterator is dereferenced right after.
    ASSERT_NE(first, next.end());
    EXPECT_EQ((*first)->GetTime(), 0);
    EXPECT_EQ(static_cast<CRawNote*>(*first)->GetHeadKey(0), 62);
}

// A played phrase over 64 measures: melody with held notes over barlines, three-note chords, triplet runs and
// staccato notes, each onset a few ticks off the beat the way a player's are.
TEST_F(Transcription, ALongPhraseKeepsEveryPerformedNote)
{
    Build(64);
    std::vector<RawEvent> notes;
    // A fixed seed makes the phrase the same on every run and platform, so a failure can be
    // repeated. Adding, dropping or reordering a call to next changes all the notes after it.
    uint32_t seed = 12345;
    // A linear congruential generator on unsigned 32-bit values, where overflow wraps by
    // definition. The upper half is used because the low bits of such a generator repeat quickly.
    // The result lies in 0 to range - 1.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
    };
    int32_t t = 0;
    const int32_t end = 64 * 1920 - 480;
    while (t < end) {
        const int kind = next(6);
        // Between -15 and 15 ticks, well under half of the 120 grid, so an onset still snaps to
        // the line it was meant for.
        const int jitter = next(31) - 15;
        const int key = 55 + next(20);
        // Finds the measure from the jittered tick, not from the beat: t = 1920 with jitter -10
        // gives 1910, which is start 1910 in measure 0. Ticks below 0, possible at the very start,
        // are raised to 0. The 1920 relies on Build's default 4/4.
        auto add = [&](int32_t at, int k, int32_t play) {
            const int bar = std::max<int32_t>(0, at) / 1920;
            notes.push_back({ bar, static_cast<int>(std::max<int32_t>(0, at) - bar * 1920), k, play });
        };
        if (kind == 0) { // chord
            for (int i = 0; i < 3; ++i) {
                // The three onsets are 7 ticks apart, 14 in all, like a chord struck slightly
                // rolled; they are near enough to be written as one chord.
                add(t + jitter + i * 7, key + 4 * i, 440 + next(40));
            }
            t += 480;
        } else if (kind == 1) { // held note
            // Plays 1400 to 2899 ticks while the time moves on by 1440 to 2880, so the note may
            // overlap what follows, leave a gap, or cross one or more barlines.
            add(t + jitter, key, 1400 + next(1500));
            t += 1440 + 480 * next(4);
        } else if (kind == 2 && t % 480 == 0) { // triplet eighths
            // Entered only on a quarter line, so the group fills one beat with onsets about 160
            // apart, each off by at most 5. When kind is 2 on an off-beat, the last branch writes
            // a plain eighth instead.
            for (int i = 0; i < 3; ++i) {
                add(t + 160 * i + next(11) - 5, key + i, 140);
            }
            t += 480;
        } else if (kind == 3) { // staccato
            add(t + jitter, key, 100);
            t += 240;
        } else {
            // Also taken for kinds 4 and 5, so plain eighths are the most frequent. The play
            // length of 230 to 249 lies on both sides of the 240 step, which gives both slight
            // gaps and slight overlaps.
            add(t + jitter, key, 230 + next(20));
            t += 240;
        }
    }
    AddRaw(notes);
    ASSERT_EQ(Run(), CTranscriber::kDone);
    const auto performed = Performed();
    const auto played = Played();
    std::vector<Performance> missing, extra;
    // set_difference needs sorted input, which Performed and Played deliver. Printing only what
    // differs keeps a failure readable in a phrase of this length.
    std::set_difference(played.begin(), played.end(), performed.begin(), performed.end(), std::back_inserter(missing));
    std::set_difference(performed.begin(), performed.end(), played.begin(), played.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty() && extra.empty())
        << ::testing::PrintToString(missing) << " became " << ::testing::PrintToString(extra);
    for (int b = 0; b < 64; ++b) {
        for (CBarItem* item : fixture::Records(*Score().GetTrackBar(0, b))) {
            // Needed besides the comparison above, because Performed also reads raw notes: one
            // that was never transcribed would match Played perfectly.
            EXPECT_NE(item->GetType(), kRawNoteItem) << "measure " << b;
        }
    }
}

// Rounds to the nearest multiple of the grid. On 120, 70000 is 583.33 grids and gives 583 * 120 =
// 69960, while 70020 is exactly 583.5 and goes up to 70080. These values also exceed 16 bits, so
// the tick argument has to be 32 bits wide. The case of -1 gives 0, not -120.
TEST(TranscriberRounding, QuantizeSendsAnExactHalfUp)
{
    CTranscriber engine;
    const struct {
        int grid;
        int32_t ticks;
        int32_t expected;
    } cases[] = {
        { 120, 0, 0 },     { 120, 59, 0 },    { 120, 60, 120 },      { 120, 179, 120 },
        { 120, 180, 240 }, { 120, -1, 0 },    { 60, 29, 0 },         { 60, 30, 60 },
        { 480, 239, 0 },   { 480, 240, 480 }, { 120, 70000, 69960 }, { 120, 70020, 70080 },
    };
    for (const auto& c : cases) {
        // Rounding needs the grid but no score, so null is enough here.
        engine.Init(nullptr, static_cast<int16_t>(c.grid), 1, 0, 0);
        EXPECT_EQ(engine.Quantize(c.ticks), c.expected) << "grid " << c.grid << " ticks " << c.ticks;
    }
}

// Valid codes halve the grid step by step: 2 gives 960, 3 gives 480, 7 gives 30. Codes on either
// side of the palette fall back to 120, including 1, which does not continue the row to 1920. The
// cases -1 and 255 are one byte read as signed and as unsigned.
TEST(TranscriberRounding, AStoredQuantizeCodeOutsideThePaletteGivesTheSixteenthGrid)
{
    const struct {
        int code;
        int16_t grid;
    } cases[] = { { 2, 960 }, { 3, 480 },  { 5, 120 },  { 7, 30 },   { 1, 120 },
                  { 8, 120 }, { 12, 120 }, { -1, 120 }, { 255, 120 } };
    for (const auto& c : cases) {
        EXPECT_EQ(CTranscriber::GridFromCode(c.code), c.grid) << "code " << c.code;
    }
}

// Input and expected result for SplitDuration alone. The three ticks count from the start of
// measure 0 and may lie beyond it: in 4/4, a performed end of 2400 is 480 ticks into measure 1.
struct SplitCase {
    const char* name;
    int bars;
    int numerator;
    int denominator;
    int32_t start;
    // The furthest point the written note may reach, such as the next onset. Three grids ending at
    // such a slot stay 360, but with the slot open to 1920 they are rounded up to 480.
    int32_t slotEnd;
    // Where the note was released, before rounding: 455 still gives a written 480, and 30 gives
    // one full grid of 120.
    int32_t performedEnd;
    const char* segments; // "start+length@measure", continuation pieces after a '~'
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitTable : public Transcription, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitTable, CutsTheNoteAtBeatsGroupsAndBarlines)
{
    const SplitCase& c = GetParam();
    Build(c.bars, c.numerator, c.denominator);
    // A separate engine that is given only Init and no Transcribe: the split needs the grid and
    // the score's measures, not any raw notes.
    CTranscriber engine;
    engine.Init(&Score(), 120, 1, 0, 0);
    std::vector<CTranscriber::Segment> segments;
    CTrkBar* first = Score().GetTrackBar(0, 0);
    // Starts from the first measure's track bar; pieces past the barline come back with their own
    // track bar and a start counted from that measure, as in 0+480@1.
    engine.SplitDuration(first, c.start, c.slotEnd, c.performedEnd, segments);
    std::ostringstream out;
    for (size_t i = 0; i < segments.size(); ++i) {
        const auto& s = segments[i];
        // The marks ? and ! occur in no expected string, so they make a case fail: ? is a later
        // piece not tied from the one before it, and ! a last piece that claims to tie on to
        // nothing.
        out << (i ? (s.tiedFromPrevious ? "~" : "?") : "") << s.start << "+" << s.length << "@"
            << s.trkBar->GetMeasure() << (s.tiedToNext && i + 1 == segments.size() ? "!" : "");
    }
    EXPECT_EQ(out.str(), c.segments);
}

// A tie appears where a barline or the lack of a single value forces it. In 3/2, 2400 ticks are
// five quarters, which no dotted value covers, so they become 1920 + 480. In a one-measure score
// the part past the last barline is dropped: 1440 to 2400 is written as 480.
const SplitCase kSplitCases[] = {
    { "QuarterHeldToTheNextNote", 1, 4, 4, 0, 480, 480, "0+480@0" },
    { "QuarterReleasedEarly", 1, 4, 4, 0, 480, 455, "0+480@0" },
    { "ShortNoteLastsAGrid", 1, 4, 4, 0, 1920, 30, "0+120@0" },
    { "OffBeatHeldToTheThirdBeat", 1, 4, 4, 240, 960, 960, "240+720@0" },
    { "ThreeGridsRoundUpToTheNextEvenGrid", 1, 4, 4, 0, 1920, 370, "0+480@0" },
    { "TwoGridsStay", 1, 4, 4, 0, 1920, 250, "0+240@0" },
    { "ThreeGridsBeforeTheNextNoteStay", 1, 4, 4, 0, 360, 370, "0+360@0" },
    { "DottedHalfFromTheFirstBeat", 1, 4, 4, 0, 1440, 1440, "0+1440@0" },
    { "FromTheSecondBeatToTheEnd", 1, 4, 4, 480, 1920, 1920, "480+1440@0" },
    { "CompoundWholeMeasure", 1, 6, 8, 0, 1440, 1440, "0+1440@0" },
    { "CompoundOffBeatToTheGroupLine", 1, 6, 8, 240, 720, 720, "240+480@0" },
    { "OverTheBarline", 2, 4, 4, 1440, 3840, 2400, "1440+480@0~0+480@1" },
    { "EndsAtTheLastBarline", 1, 4, 4, 1440, 3840, 2400, "1440+480@0" },
    { "WholeTiedToAQuarterInThreeTwo", 1, 3, 2, 0, 2880, 2400, "0+1920@0~1920+480@0" },
};

INSTANTIATE_TEST_SUITE_P(Cases, SplitTable, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
