// Notes to Raw and Transcribe: notes go back to raw notes at their heads' performed starts, tied chains joined and
// linked items and rests gone; Transcribe notates the selection again voice by voice. Each command is one step
// that Undo and Redo give back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "draw/CurrentContext.h"
#include "edit/CNotateTask.h"
#include "edit/CNoteToRawTask.h"
#include "items/CItemLinks.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTranscriber.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/TrackRecord.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Note;

// Runs the two commands on small scores and compares the result as text. The fixture builds a
// one-track document, tests fill it with finished notes or with raw notes that the transcription
// engine may notate first, then select items and run a command through the round-trip helper. Dump
// turns the measures into one string, so a single comparison covers times, values, voices, heads
// and ties. The quantize preference and the current context are shared beyond the fixture, so they
// are set before each test and put back after it. This constant is the byte offset of the quantize
// setting in the preferences block.
constexpr int kQuantizeValue = 188;

// One performed note. The defaults give key 60 for a quarter of 480 ticks at the start of the
// first measure, so a test writes only what differs.
struct Raw {
    int bar { 0 };
    // Counted from the start of its own measure, not of the score; a measure here is 1920 ticks
    // long.
    int start { 0 };
    int key { 60 };
    // May run past the end of the measure: a start of 960 with a length of 1440 ends at 2400,
    // which is 480 ticks into the next one.
    int32_t play { 480 };
    BYTE voice { 0 };
};

class NotesToRaw : public ::testing::Test {
public:
    void SetUp() override
    {
        BYTE* quantize = GetPreferences().GetBlock() + kQuantizeValue;
        // Must be read before the next line overwrites it, since TearDown writes this value back.
        m_savedQuantize = LoadU16(quantize);
        StoreU16(quantize, 5); // sixteenths
        Build(2);
    }
    void TearDown() override
    {
        StoreU16(GetPreferences().GetBlock() + kQuantizeValue, m_savedQuantize);
        Current() = CurrentContext {};
    }

    // Can be called again within a test to replace the document from SetUp with a fresh one, which
    // drops all notes and selections made so far. Pointers to the old score's bars and items are
    // invalid afterwards.
    void Build(int bars)
    {
        Current() = CurrentContext {};
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(Score().BuildStructure(bars, 1));
        m_doc->LayoutAllPages(FALSE);
        // Commands run with all voices on, so a selection may mix voices, as the test with voices
        // 0 and 2 does.
        m_doc->GetCursor().voice = 0;
        m_doc->GetCursor().allVoices = true;
    }
    CScore& Score() { return *m_doc->GetScore(); }
    CTrkBar* Bar(int b) { return Score().GetTrackBar(0, b); }
    void Add(int bar, const std::vector<fixture::Bytes>& items) { fixture::AddTrackItems(Score(), 0, bar, items); }

    void AddRaw(const std::vector<Raw>& notes)
    {
        // Each note becomes an item of its own with a single head, even when several start
        // together. Joining them into chords is left to the transcription.
        for (const Raw& r : notes) {
            Add(r.bar, { Note({ .type = kRawNoteItem,
                                .time = static_cast<int16_t>(r.start),
                                .voice = r.voice,
                                .value = 0,
                                .heads = { { .key = static_cast<BYTE>(r.key), .playLength = r.play } } }) });
        }
    }
    // The engine over every raw note, as an import would notate them.
    void Notate()
    {
        CTranscriber& engine = GetTranscriber();
        engine.Init(&Score(), 120, 1, 1, 0);
        // Measure indexes start at 0, so the last one is the count less one.
        ASSERT_EQ(engine.Transcribe(0, 0, static_cast<int16_t>(Score().GetBarCount() - 1), 0), CTranscriber::kDone);
    }
    // Adds to the selection without clearing it first. Ties, beams and tuplet items are never
    // offered to the predicate, so when they vanish after a command, it is the command that
    // removed them and not the test that selected them.
    void Select(const std::function<bool(int bar, CBarItem*)>& which)
    {
        for (int b = 0; b < Score().GetBarCount(); ++b) {
            for (CBarItem* item : fixture::Records(*Bar(b))) {
                const BYTE type = item->GetType();
                if ((type == kNoteItem || type == kRestItem || type == kRawNoteItem) && which(b, item)) {
                    m_doc->GetSelection()->SelectItem(item, CSelect::kWholeItem, Bar(b));
                }
            }
        }
    }
    void SelectAll()
    {
        Select([](int, CBarItem*) { return true; });
    }

    // Measure by measure: notes "N time:value[.dots][t] [v<voice>] key@offset/play[<>],...", rests "R time:value",
    // raw notes "raw time key/play", ties "tie", beams "B", tuplet items "T".
    std::string Dump()
    {
        std::ostringstream out;
        for (int b = 0; b < Score().GetBarCount(); ++b) {
            // The bar is written before the measure's items, so a dump that ends in a bar has
            // nothing printable in its last measure: "| raw480 60@0/480|" is one raw note and an
            // empty second measure.
            out << "|";
            for (CBarItem* item : fixture::Records(*Bar(b))) {
                // Items marked as removed can still stand among the records; they are not part of
                // the music and would spoil the comparison.
                if (item->IsRemoved()) {
                    continue;
                }
                const BYTE type = item->GetType();
                if (type == kNoteItem || type == kRestItem) {
                    auto* head = static_cast<CRawHead*>(item);
                    out << (type == kNoteItem ? " N" : " R") << item->GetTime() << ":" << int(head->GetValueCode());
                    if (head->GetDots()) {
                        out << "." << int(head->GetDots());
                    }
                    if (head->GetTupletCount()) {
                        out << "t";
                    }
                    // Voice 0 is left unmarked, so "N0:3" is a quarter in voice 0 and "N0:2v2" a
                    // half note in voice 2.
                    if (item->GetVoice()) {
                        out << "v" << int(item->GetVoice());
                    }
                    if (type == kNoteItem) {
                        auto* note = static_cast<CRawNote*>(item);
                        for (int h = 0; h < note->GetHeadCount(); ++h) {
                            // A head in the middle of a tied chain has both bits and prints "<>";
                            // the first head of a chain prints only ">", the last only "<".
                            const BYTE ties = note->GetHeadTies(h);
                            out << (h ? "," : " ") << int(note->GetHeadKey(h)) << "@"
                                << LoadI16(note->GetHead(h) + HeadRecord::kStartOffset) << "/"
                                << LoadI32(note->GetHead(h) + HeadRecord::kPlayLength)
                                << ((ties & HeadRecord::kTieEnds) ? "<" : "")
                                << ((ties & HeadRecord::kTieStarts) ? ">" : "");
                        }
                    }
                } else if (type == kRawNoteItem) {
                    // Raw notes print the head's offset as well. The command moves that offset
                    // into the item's time, so the tests expect "@0" here. Item types without a
                    // branch, such as dynamics, leave no trace in the dump.
                    auto* note = static_cast<CRawNote*>(item);
                    out << " raw" << item->GetTime();
                    if (item->GetVoice()) {
                        out << "v" << int(item->GetVoice());
                    }
                    for (int h = 0; h < note->GetHeadCount(); ++h) {
                        out << (h ? "," : " ") << int(note->GetHeadKey(h)) << "@"
                            << LoadI16(note->GetHead(h) + HeadRecord::kStartOffset) << "/"
                            << LoadI32(note->GetHead(h) + HeadRecord::kPlayLength);
                    }
                } else if (type == kTieItem) {
                    out << " tie";
                } else if (type == kBeamItem) {
                    out << " B";
                } else if (type == kTupletItem) {
                    out << " T";
                }
            }
        }
        return out.str();
    }

    std::unique_ptr<CVesDoc> m_doc;
    uint16_t m_savedQuantize { 0 };
};

fixture::NoteSpec Rest(int16_t time, BYTE value)
{
    return { .type = kRestItem, .time = time, .value = value };
}

TEST_F(NotesToRaw, AChordBecomesOneRawNotePerHeadAtItsPerformedStart)
{
    // The chord stands between two rests that are selected too, so the expected text also shows
    // that the rests go.
    Add(0, { Note(Rest(0, 3)),
             Note({ .time = 480,
                    .pos = 250,
                    .value = 3,
                    .heads = { { .line = 4, .key = 67, .startOffset = 25, .playLength = 400 },
                               { .line = 2, .key = 64, .startOffset = 10, .playLength = 450 },
                               { .line = 0, .key = 60, .startOffset = 0, .playLength = 470 } } }),
             Note(Rest(960, 2)) });
    SelectAll();
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CNoteToRawTask::kCommand), "");
    // The offset of each head is added to the chord's time: 480 + 0, 480 + 10 and 480 + 25 give
    // 480, 490 and 505. The play lengths stay as they were, and the raw notes come in order of
    // start, not in the order of the heads.
    EXPECT_EQ(Dump(), "| raw480 60@0/470 raw490 64@0/450 raw505 67@0/400|");
}

TEST_F(NotesToRaw, ATiedChainBecomesOneRawNoteThatPlaysToItsEnd)
{
    struct Case {
        const char* name;
        std::function<void(NotesToRaw&)> build;
        const char* dump;
    };
    const Case cases[] = {
        { "quarter tied to an eighth",
          [](NotesToRaw& t) {
              // The chain ends where its last head stops sounding: 480 + 200 = 680. With a start
              // at 0 that is the length, whatever the first head's own 479 says.
              t.Add(0, { Note({ .time = 0,
                                .pos = 0,
                                .value = 3,
                                .heads = { { .key = 60, .tieBits = HeadRecord::kTieStarts, .playLength = 479 } } }),
                         Note({ .time = 480,
                                .pos = 300,
                                .value = 4,
                                .heads = { { .key = 60, .tieBits = HeadRecord::kTieEnds, .playLength = 200 } } }),
                         fixture::Span({ .type = kTieItem, .time = 0, .pos = 0, .endPos = 300 }) });
          },
          "| raw0 60@0/680|" },
        { "played late, tied over the barline into an unselected note",
          [](NotesToRaw& t) {
              // The start is 1440 + 20 = 1460, and the tie leads to position 0 of the next
              // measure.
              t.Add(0, { Note({ .time = 1440,
                                .pos = 800,
                                .value = 3,
                                .heads = { { .key = 62,
                                             .startOffset = 20,
                                             .tieBits = HeadRecord::kTieStarts,
                                             .playLength = 460 } } }),
                         fixture::Span({ .type = kTieItem, .time = 1440, .pos = 800, .endBar = 1, .endPos = 0 }) });
              // This head ends at 1920 + 300 = 2220 counted from the first measure, so the joined
              // note lasts 2220 - 1460 = 760.
              t.Add(1, { Note({ .time = 0,
                                .pos = 0,
                                .flags = 0,
                                .value = 3,
                                .heads = { { .key = 62, .tieBits = HeadRecord::kTieEnds, .playLength = 300 } } }) });
          },
          "| raw1460 62@0/760|" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty score, as the previous one leaves its raw notes behind.
        Build(2);
        c.build(*this);
        // Only the first measure is selected. In the second case the continuation in the next
        // measure must still go, because the joined raw note already covers its time.
        Select([](int bar, CBarItem*) { return bar == 0; });
        EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CNoteToRawTask::kCommand), "");
        EXPECT_EQ(Dump(), c.dump);
    }
}

TEST_F(NotesToRaw, AHeadPlayedBeforeItsMeasureMovesBackOrStartsTheScore)
{
    // In the first measure nothing lies before: the note starts at 0 and keeps its end. Later, the raw note goes
    // into the measure it was played in.
    Add(0,
        { Note({ .time = 0, .pos = 0, .value = 3, .heads = { { .key = 60, .startOffset = -30, .playLength = 480 } } }),
          Note({ .time = 480,
                 .pos = 250,
                 .value = 3,
                 .heads = { { .line = 2, .key = 64, .startOffset = 0, .playLength = 480 },
                            { .line = 0, .key = 60, .startOffset = -500, .playLength = 900 } } }) });
    // Counted from the first measure, the heads start at 1920 - 40 = 1880 and 1920 + 480 - 600 =
    // 1800, so both land in the first measure with their lengths unchanged. The head with offset 5
    // stays in its measure at 485.
    Add(1,
        { Note({ .time = 0, .pos = 0, .value = 3, .heads = { { .key = 65, .startOffset = -40, .playLength = 520 } } }),
          Note({ .time = 480,
                 .pos = 250,
                 .value = 3,
                 .heads = { { .line = 2, .key = 67, .startOffset = 5, .playLength = 400 },
                            { .line = 0, .key = 64, .startOffset = -600, .playLength = 1000 } } }) });
    SelectAll();
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CNoteToRawTask::kCommand), "");
    // In the first measure the part before 0 is cut off the length: -30 + 480 leaves 450, and 480
    // - 500 + 900 leaves 880. Both notes of key 60 then start at 0 and remain two separate raw
    // notes.
    EXPECT_EQ(Dump(),
              "| raw0 60@0/450 raw0 60@0/880 raw480 64@0/480 raw1800 64@0/1000 raw1880 65@0/520| raw485 67@0/400");
}

TEST_F(NotesToRaw, BeamsSharedWithUnselectedNotesAndRestsAreDeleted)
{
    Build(1);
    AddRaw({ { .start = 0, .play = 240 },
             { .start = 240, .key = 62, .play = 240 },
             { .start = 480, .key = 64, .play = 240 },
             { .start = 720, .key = 65, .play = 240 } });
    Notate();
    // Confirms the starting point: four eighths under one beam and a half rest. Without the beam
    // in place the final comparison would prove nothing about its removal.
    ASSERT_EQ(Dump(), "| B N0:4 60@0/240 N240:4 62@0/240 N480:4 64@0/240 N720:4 65@0/240 R960:2");
    // Takes the second eighth and the rest, leaving three notes of the beam unselected.
    Select([](int, CBarItem* item) { return item->GetTime() == 240 || item->GetType() == kRestItem; });
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CNoteToRawTask::kCommand), "");
    // The three unselected eighths keep their values and times; only the beam they shared with the
    // converted note is gone.
    EXPECT_EQ(Dump(), "| N0:4 60@0/240 raw240 62@0/240 N480:4 64@0/240 N720:4 65@0/240");
}

TEST_F(NotesToRaw, TranscribeNotatesEachVoiceOnItsOwn)
{
    // Voice 0 as raw notes and voice 2 as notes, starting together: taken together they would make chords.
    AddRaw({ { .start = 0, .key = 72, .play = 480 }, { .start = 480, .key = 74, .play = 480 } });
    // Voice 2 has half notes at 0 and 960 against the quarters at 0 and 480 in voice 0, so both
    // the values and the voice marks tell the results apart.
    Add(0,
        { Note({ .time = 0, .pos = 0, .voice = 2, .value = 2, .heads = { { .key = 48, .playLength = 960 } } }),
          Note({ .time = 960, .pos = 500, .voice = 2, .value = 2, .heads = { { .key = 50, .playLength = 960 } } }) });
    SelectAll();
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CNotateTask::kCommand), "");
    const std::string dump = Dump();
    // Searching for single notes leaves the order of the voices and any rests open. The space
    // after the value matters: it matches only if no voice mark follows, so the note must be in
    // voice 0.
    EXPECT_NE(dump.find("N0:3 72@0/480"), std::string::npos) << dump;
    EXPECT_NE(dump.find("N480:3 74@0/480"), std::string::npos) << dump;
    EXPECT_NE(dump.find("N0:2v2 48@0/960"), std::string::npos) << dump;
    EXPECT_NE(dump.find("N960:2v2 50@0/960"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("raw"), std::string::npos) << dump;
}

TEST_F(NotesToRaw, TranscribeOnAPercussionStaffPutsEachDrumOnItsMapsLineInItsHead)
{
    CTrack& track = *Score().GetTrack(0);
    // The staff kind and the drum map have to be in place before the command runs, since it takes
    // lines and heads from them.
    track.SetStaffKind(TrackRecord::kPercussionStaff);
    track.SetDrumEntry(0, 1, 0, 38, 0);  // snare above the middle line
    track.SetDrumEntry(1, 5, 3, 42, 0);  // hi-hat above the staff, a cross
    track.SetDrumEntry(2, -3, 0, 36, 0); // bass drum low
    AddRaw({ { .start = 0, .key = 36 }, { .start = 480, .key = 38 }, { .start = 960, .key = 42 },
             { .start = 1440, .key = 38 } });
    SelectAll();
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CNotateTask::kCommand), "");
    // Counts the heads checked below, so the test cannot pass by finding no notes at all.
    int heads = 0;
    for (int b = 0; b < Score().GetBarCount(); ++b)
        for (CBarItem* item : Bar(b)->LiveItems()) {
            if (item->GetType() != kNoteItem)
                continue;
            auto* note = static_cast<CRawNote*>(item);
            for (int h = 0; h < note->GetHeadCount(); ++h, ++heads) {
                // The expected line and head are looked up by key in the same map that was filled
                // above, so changing an entry there needs no change here.
                const int entry = track.FindDrumEntry(note->GetHeadKey(h));
                // Stops the test before a negative index reaches the two lookups that follow.
                ASSERT_GE(entry, 0);
                EXPECT_EQ(note->GetHeadLine(h), track.GetDrumStaffPos(entry)) << int(note->GetHeadKey(h));
                EXPECT_EQ(note->GetHeadShape(h), track.GetDrumHead(entry)) << int(note->GetHeadKey(h));
            }
        }
    // Four raw notes went in, with key 38 played twice, and each has to come out as exactly one
    // head.
    EXPECT_EQ(heads, 4);
}

struct RoundTripCase {
    const char* name;
    std::vector<Raw> performance;
};

// GoogleTest finds this function through the namespace of the parameter type, so it has to stay
// beside it. Failures then show the case name instead of raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the fixture with GoogleTest's parameter interface, so the parameterized test can use the
// same helpers.
class NotesToRawRoundTrip : public NotesToRaw, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(NotesToRawRoundTrip, NotesToRawThenTranscribeGiveTheNotationBack)
{
    // As many measures as the performance fills: an empty one would keep no raw note to be notated again.
    int bars = 1;
    for (const Raw& r : GetParam().performance) {
        // Measure indexes start at 0, so a note in measure 1 asks for two measures.
        bars = std::max(bars, r.bar + 1);
    }
    Build(bars);
    AddRaw(GetParam().performance);
    Notate();
    // This notation, made by the engine from the raw notes, is the reference that the last
    // comparison has to match.
    const std::string notated = Dump();
    // Transcribe on the notes themselves writes them again as they were, byte for byte.
    SelectAll();
    // Taken after the selection and right before the command, so that the command is all that lies
    // between the two saved states.
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    m_doc->DoCommand(CNotateTask::kCommand);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    // Commands work on the selection, and conversion replaces notes by other records, so
    // everything is selected afresh before each command.
    SelectAll();
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CNoteToRawTask::kCommand), "");
    const std::string raw = Dump();
    // The leading space and the capital letter pick out the markers of notes and rests; raw notes
    // print in lower case and do not match.
    EXPECT_EQ(raw.find(" N"), std::string::npos) << raw;
    EXPECT_EQ(raw.find(" R"), std::string::npos) << raw;
    SelectAll();
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CNotateTask::kCommand), "");
    // Comes out equal only if the raw notes kept the performed starts and lengths, for example the
    // 10 and 25 ticks by which the upper notes of the played chord are late.
    EXPECT_EQ(Dump(), notated);
}

// Each case stresses another part of the notation. The triplet's notes of 160 ticks fill one
// quarter of 480. The tied note ends at 960 + 1440 = 2400, exactly where the next one starts at
// 480 in the second measure. The chord's heads start at 0, 10 and 25 and still have to share one
// stem. In the rest case the gaps, such as 720 to 1440, must turn into rests again.
INSTANTIATE_TEST_SUITE_P(Fixtures, NotesToRawRoundTrip,
                         ::testing::Values(RoundTripCase { "Quarters",
                                                           { { .start = 0 },
                                                             { .start = 480, .key = 62 },
                                                             { .start = 960, .key = 64 },
                                                             { .start = 1440 } } },
                                           RoundTripCase { "DottedNotes",
                                                           { { .start = 0, .play = 720 },
                                                             { .start = 720, .key = 62, .play = 240 },
                                                             { .start = 960, .key = 64, .play = 1440 } } },
                                           RoundTripCase { "TiedOverTheBarline",
                                                           { { .start = 960, .play = 1440 },
                                                             { .bar = 1, .start = 480, .key = 64 } } },
                                           RoundTripCase { "PlayedChords",
                                                           { { .start = 0, .play = 960 },
                                                             { .start = 10, .key = 64, .play = 950 },
                                                             { .start = 25, .key = 67, .play = 900 },
                                                             { .start = 960, .key = 62, .play = 480 },
                                                             { .start = 960, .key = 65, .play = 480 } } },
                                           RoundTripCase { "Triplets",
                                                           { { .start = 0, .play = 160 },
                                                             { .start = 160, .key = 62, .play = 160 },
                                                             { .start = 320, .key = 64, .play = 160 },
                                                             { .start = 480, .key = 65, .play = 480 } } },
                                           RoundTripCase { "Rests",
                                                           { { .start = 480, .play = 240 },
                                                             { .start = 1440, .key = 62, .play = 480 },
                                                             { .bar = 1, .start = 960, .key = 64, .play = 480 } } }));

TEST_F(NotesToRaw, ANoteWithMoreLinkedItemsThanALinkListHoldsLosesThemAll)
{
    std::vector<fixture::Bytes> items { Note({ .time = 480, .pos = 250, .value = 3 }) };
    // Goes 44 items beyond the capacity of one link list, so removing only what fits into a single
    // list would leave some behind.
    for (int i = 0; i < CItemLinks::kCapacity + 44; ++i) {
        items.push_back(fixture::Item({ .type = kDynamicItem, .time = 480, .pos = 250 }));
    }
    Add(0, items);
    // Only the note is selected; the dynamics at its time and position have to go because they
    // belong to it.
    Select([](int, CBarItem* item) { return item->GetType() == kNoteItem; });
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CNoteToRawTask::kCommand), "");
    // Dump does not print dynamics, so they are counted in the records. The count does not skip
    // items marked as removed, so the dynamics must have left the bar altogether.
    const auto records = fixture::Records(*Bar(0));
    EXPECT_EQ(
        std::count_if(records.begin(), records.end(), [](CBarItem* item) { return item->GetType() == kDynamicItem; }),
        0);
    EXPECT_EQ(Dump(), "| raw480 60@0/480|");
}

} // namespace
