// Beams: the beam line, the automatic grouping by the meter and the segment lists it builds, tremolo beams,
// drawing through the recording artist, drags, the stored record's checks and tuplet items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Geometry.h"
#include "items/BeamEngine.h"
#include "items/CBeam.h"
#include "items/CNote.h"
#include "items/CTuplet.h"
#include "score/CDragState.h"
#include "score/CTrack.h"
#include "score/ItemFactory.h"
#include "score/ItemList.h"
#include "score/MeterRecord.h"
#include "tests/items/NoteItemsOnStaff.h"
#include "tests/support/RepaintRecorder.h"

namespace {

using fixture::HeadSpec;
using fixture::Note;

// One 16-byte segment of a stored beam, decoded for comparison. Level 1 is the primary beam and 2
// the first secondary. startPos and endPos are positions within a measure, not times; for notes
// made by N and R they are half the time, so a note at time 360 shows as 180.
struct Seg {
    int level;
    // A hook belongs to a single note, so its start and end positions are equal. The field left
    // tells which side of the stem it points to and means something only when hook is set.
    bool hook;
    bool left;
    bool far;
    int startPos;
    int endPos;
};

// Fixture for the beam tests. A test either lets AutoBeam group a voice by the meter, or drives
// the shared BeamEngine itself in the order Begin, AddNote for each member, MakeBeams. Tables that
// need a fresh score per case call SetUp and TearDown inside their loop, because the expected beam
// counts and note indexes hold only for a measure without leftovers from the case before.
class Beams : public NoteItemsOnStaff {
protected:
    // Looks the track measure up again on every call; it does not make it current. Tests call
    // SetContext on it separately before engine, drawing or drag calls.
    CTrkBar* TrkBar(int bar = 0) { return Score().GetTrackBar(0, bar); }
    // A note of the voice at a time (its position is half the time), on a line.
    static fixture::Bytes N(int time, int value, int line = -3, int dots = 0, BYTE tuplet = 0, bool up = true)
    {
        // Value codes as used here: 2 is a half, 3 a quarter, 4 an eighth (240 ticks) and 5 a
        // sixteenth (120 ticks). A tuplet count brings the second number 4 whatever the count, so
        // 6 gives 6:4; tests that need another ratio build the note themselves. The time is not
        // derived from the value, so the caller must space tuplet members itself, for example 80
        // ticks apart for sixteenths in a sextuplet.
        return Note({ .time = static_cast<int16_t>(time),
                      .pos = static_cast<uint16_t>(time / 2),
                      .value = static_cast<BYTE>(value),
                      .dots = static_cast<BYTE>(dots),
                      .tupletCount = tuplet,
                      .tupletNormal = static_cast<BYTE>(tuplet ? 4 : 0),
                      .stemUp = up,
                      .heads = { HeadSpec { .line = static_cast<int8_t>(line) } } });
    }
    // A rest follows the same time-to-position rule as N, so notes and rests can be mixed in one
    // list and still be told apart by position.
    static fixture::Bytes R(int time, int value)
    {
        return Note({ .type = kRestItem,
                      .time = static_cast<int16_t>(time),
                      .pos = static_cast<uint16_t>(time / 2),
                      .value = static_cast<BYTE>(value) });
    }
    // The pointers refer to items inside the measure. Tests that move notes, drag or run the
    // update pass fetch the list again afterwards instead of keeping an old pointer.
    std::vector<CBeam*> BeamsIn(int bar = 0)
    {
        std::vector<CBeam*> beams;
        for (CBarItem* item : TrkBar(bar)->LiveItems()) {
            if (item->GetType() == kBeamItem) {
                beams.push_back(static_cast<CBeam*>(item));
            }
        }
        return beams;
    }
    // Rests are included, so an index into this list counts them too. Beams and tuplet items in
    // the same measure are skipped, which keeps the indexes stable after beaming.
    std::vector<CBarItem*> NotesIn(int bar = 0)
    {
        std::vector<CBarItem*> notes;
        for (CBarItem* item : TrkBar(bar)->LiveItems()) {
            if (item->GetType() == kNoteItem || item->GetType() == kRestItem) {
                notes.push_back(item);
            }
        }
        return notes;
    }
    // Beams the first track's voice 0 of a measure by its meter.
    void AutoBeam(const std::vector<fixture::Bytes>& notes, int bar = 0)
    {
        // An empty list adds nothing and beams what the measure already holds; the tuplet digit
        // test relies on that with AutoBeam({}).
        fixture::AddTrackItems(Score(), 0, bar, notes);
        // A failed ASSERT in a helper returns from the helper only. The calling test runs on, so
        // its own count checks must stand before it indexes into the beams.
        ASSERT_TRUE(TrkBar(bar)->AutoBeamVoice(0));
        // Leaves the measure current and the recording artist in place, since the tests that
        // follow this call draw, move or drag the beam straight away.
        TrkBar(bar)->SetContext();
        Current().artist = &m_artist;
    }
    // Decodes the segments from their raw bytes instead of trusting a summary, so a wrong bit in
    // the record shows up as a wrong field.
    static std::vector<Seg> Segments(CBeam* beam)
    {
        std::vector<Seg> out;
        for (int i = 0; i < beam->SegmentsInRecord(); ++i) {
            const BYTE* s = beam->Segment(i);
            // The first byte packs the level into its top three bits and flags below them. For
            // example 0x4F is level 2 with a hook to the left, and 0x4D is level 2 with a hook to
            // the right. The positions are read as unsigned 16-bit values.
            out.push_back({ CBeam::SegmentLevel(s), (s[0] & BeamSegment::kHook) != 0,
                            (s[0] & BeamSegment::kHookLeft) != 0, (s[0] & BeamSegment::kFarSide) != 0,
                            LoadU16(s + BeamSegment::kStartPos), LoadU16(s + BeamSegment::kEndPos) });
        }
        return out;
    }
    static void ExpectSegments(CBeam* beam, const std::vector<Seg>& expected)
    {
        const std::vector<Seg> got = Segments(beam);
        // The sizes must agree before the loop indexes expected by the position in got. Stem
        // direction bits, tuplet numbers and adjustments are not compared here; the tests using
        // StoredHex cover those.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].level, expected[i].level);
            EXPECT_EQ(got[i].hook, expected[i].hook);
            EXPECT_EQ(got[i].left, expected[i].left);
            EXPECT_EQ(got[i].far, expected[i].far);
            EXPECT_EQ(got[i].startPos, expected[i].startPos);
            EXPECT_EQ(got[i].endPos, expected[i].endPos);
        }
    }
};

/// The beam line

TEST_F(Beams, CalcLineCases)
{
    struct Case {
        const char* name;
        std::vector<fixture::Bytes> notes;
        int startLine; // 99: only the relation below is checked
        int endLine;
        int difference; // end - start
    };
    // The second member has its head on the next staff (staffOffset 1). The beam then has to run
    // from the first staff to the second, which is why its case has fixed lines of -8 and 8 and a
    // difference of 16, far beyond the slope a beam on one staff gets.
    auto cross = Note(
        { .time = 240, .pos = 120, .value = 4, .stemUp = true, .heads = { HeadSpec { .line = 0, .staffOffset = 1 } } });
    // The differences show how the slope is limited. Notes on -6, -4 and -2 rise by 4 steps, yet
    // the beam rises by 2. With inner notes at -1 and -2 above ends at -6 and -5 the beam is
    // level. A single note serves as both first and last member and gives a level beam too.
    const Case cases[] = {
        { "two on one line", { N(0, 4, -3), N(240, 4, -3) }, 99, 99, 0 },
        { "three rising by thirds", { N(0, 4, -6), N(240, 4, -4), N(480, 4, -2) }, 99, 99, 2 },
        { "inner notes above both ends", { N(0, 4, -6), N(240, 4, -1), N(480, 4, -2), N(720, 4, -5) }, 99, 99, 0 },
        { "cross-staff", { N(0, 4, 0), cross }, -8, 8, 16 },
        { "one note", { N(0, 4, -6) }, 99, 99, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop runs several cases in one test, so each needs a score of its own; otherwise
        // NotesIn would also return the notes of the cases before.
        SetUp();
        fixture::AddTrackItems(Score(), 0, 0, c.notes);
        CTrkBar* bar = TrkBar();
        bar->SetContext();
        BeamEngine& engine = GetBeamEngine();
        engine.Begin(bar, false, 0);
        std::vector<CBarItem*> notes = NotesIn();
        for (CBarItem* n : notes) {
            // AddMember collects the notes without storing a beam, so that CalcLine can be checked
            // alone on a beam that is not in the measure.
            engine.AddMember(n, bar);
        }
        // The beam is constructed in raw, zeroed storage with 8-byte alignment, and its record
        // lies in the same bytes behind the object's own header. The storage must therefore be
        // larger than the class itself and has to outlive each use of the pointer.
        alignas(8) BYTE buffer[256] {};
        CBeam* beam = new (buffer) CBeam;
        beam->InitNew();
        engine.CalcLine(beam, static_cast<CRawNote*>(notes.front()), static_cast<CRawNote*>(notes.back()), true);
        if (c.startLine != 99) {
            EXPECT_EQ(beam->GetStartLine(), c.startLine);
            EXPECT_EQ(beam->GetEndLine(), c.endLine);
        }
        // The slope is checked for every case, also for those whose absolute lines are left open
        // with 99.
        EXPECT_EQ(beam->GetEndLine() - beam->GetStartLine(), c.difference);
        TearDown();
    }
}

// The same three notes get a slope of 2 in CalcLineCases, so equal ends here come from the track's
// flat-beam flag and not from the notes.
TEST_F(Beams, AFlatBeamLiesClearOfTheHighestNoteAndIsFineTuned)
{
    CTrack* track = Score().GetTrack(0);
    // The flag is added to the flags already set, so that the track's other display settings stay
    // as they were.
    track->SetDisplayFlags(static_cast<BYTE>(track->GetDisplayFlags() | TrackRecord::kFlatBeams));
    AutoBeam({ N(0, 4, -6), N(240, 4, -4), N(480, 4, -2) });
    CBeam* beam = BeamsIn().at(0);
    // Half a stem (7 steps) above the highest note, on a space: like any beam there it sits 30 lower.
    EXPECT_EQ(beam->GetStartLine(), 5);
    EXPECT_EQ(beam->GetEndLine(), 5);
    // The fine offsets are stored apart from the lines. Both ends must carry the same 30, or the
    // beam would slope slightly although its lines are equal.
    EXPECT_EQ(beam->GetStartFine(), 30);
    EXPECT_EQ(beam->GetEndFine(), 30);
}

TEST_F(Beams, TwoVoicesKeepTheFirstNotesStem)
{
    // Low notes would take up stems; with a second voice the first note's down stem stands.
    fixture::AddTrackItems(
        Score(), 0, 0,
        { N(0, 4, -6, 0, 0, false), N(240, 4, -6, 0, 0, false),
          Note({ .time = 0, .pos = 0, .voice = 1, .value = 3, .heads = { HeadSpec { .line = 4 } } }) });
    CTrkBar* bar = TrkBar();
    bar->SetContext();
    BeamEngine& engine = GetBeamEngine();
    engine.Begin(bar, false, 0);
    std::vector<CBarItem*> notes;
    for (CBarItem* n : NotesIn()) {
        // The third note belongs to voice 1. It must be in the measure, because its presence is
        // what keeps the stems from turning, but it must not become a member of the beam.
        if (n->GetVoice() == 0) {
            notes.push_back(n);
            engine.AddMember(n, bar);
        }
    }
    alignas(8) BYTE buffer[256] {};
    CBeam* beam = new (buffer) CBeam;
    beam->InitNew();
    engine.CalcLine(beam, static_cast<CRawNote*>(notes[0]), static_cast<CRawNote*>(notes[1]), true);
    // The engine reports that it did not choose the direction itself; the first note's stem did.
    EXPECT_FALSE(engine.AutoDirection());
    // A down stem puts the beam below the heads, so its line is less than the notes' -6. With the
    // stems turned up it would lie above them.
    EXPECT_LT(beam->GetStartLine(), -6);
    EXPECT_EQ(beam->GetStartLine(), beam->GetEndLine());
}

/// Automatic grouping

TEST_F(Beams, EightEighthsInFourFourMakeTwoBeamsOfFour)
{
    std::vector<fixture::Bytes> notes;
    for (int i = 0; i < 8; ++i) {
        // Eighths 240 ticks apart stand at positions 0, 120, 240 and so on. The fourth is at 360
        // and the fifth at 480, which are the ends of the two expected beams.
        notes.push_back(N(i * 240, 4));
    }
    AutoBeam(notes);
    const std::vector<CBeam*> beams = BeamsIn();
    ASSERT_EQ(beams.size(), 2u);
    ExpectSegments(beams[0], { { 1, false, false, false, 0, 360 } });
    ExpectSegments(beams[1], { { 1, false, false, false, 480, 840 } });
    // The whole stored record of the first beam.
    const BYTE* r = beams[0]->Rec();
    // Exact values are compared, not single bits, so a stray flag or a leftover byte in the header
    // fails the test as well.
    EXPECT_EQ(beams[0]->GetSize(), CBeam::SizeFor(1));
    EXPECT_EQ(r[ItemRecord::kType], kBeamItem);
    EXPECT_EQ(LoadU16(r + BarItemRecord::kTime), 0);
    EXPECT_EQ(LoadU16(r + BarItemRecord::kPos), 0);
    EXPECT_EQ(r[BeamRecord::kBeamFlags], BeamRecord::kAutomatic);
    EXPECT_EQ(r[BeamRecord::kSegmentCount], 1);
    EXPECT_EQ(r[BeamRecord::kReserved], 0);
    // The mask keeps the three level bits. The lower bits hold the stem directions and are left to
    // the byte-for-byte test.
    EXPECT_EQ(r[BeamRecord::kSegments] & 0xE0, 1 << BeamSegment::kLevelShift);
    // The beam item and the notes' own beamed flags are stored separately, so the grouping has to
    // set both. A note without the flag would disagree with the beam standing over it.
    for (CBarItem* n : NotesIn()) {
        EXPECT_TRUE(static_cast<CNote*>(n)->IsBeamed());
    }
}

TEST_F(Beams, BeamingAVoiceFromATimeLeavesTheNotesBeforeIt)
{
    std::vector<fixture::Bytes> notes;
    for (int i = 0; i < 8; ++i) {
        notes.push_back(N(i * 240, 4));
    }
    fixture::AddTrackItems(Score(), 0, 0, notes);
    // Grouping starts at time 960, the fifth eighth. Its position is 480, which the single new
    // beam must start at, and the fourth note, index 3, stays without the beamed flag.
    ASSERT_TRUE(TrkBar()->AutoBeamVoice(0, 960));
    const std::vector<CBeam*> beams = BeamsIn();
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_EQ(beams[0]->GetPos(), 480);
    EXPECT_FALSE(static_cast<CNote*>(NotesIn()[3])->IsBeamed());
}

TEST_F(Beams, GroupsAndSegmentsByValue)
{
    struct Case {
        const char* name;
        std::vector<fixture::Bytes> notes;
        // The outer list holds the beams in measure order and the inner one the segments of a
        // beam, the primary first. An empty outer list means that no beam may be made at all.
        std::vector<std::vector<Seg>> beams;
    };
    // In the dotted case the sixteenth stands at time 360, position 180. It has no neighbour to
    // share a second level with, so its secondary is a hook from 180 to 180. In the first case the
    // two sixteenths at 120 and 180 share a real secondary, and the last eighth, at the next beat,
    // stays alone. The sextuplet's notes are 80 ticks apart, so its sixth note stands at position
    // 200.
    const Case cases[] = {
        { "eighth, two sixteenths, eighth: the first three",
          { N(0, 4), N(240, 5), N(360, 5), N(480, 4) },
          { { { 1, false, false, false, 0, 180 }, { 2, false, false, false, 120, 180 } } } },
        { "dotted eighth and sixteenth: hook to the left",
          { N(0, 4, -3, 1), N(360, 5) },
          { { { 1, false, false, false, 0, 180 }, { 2, true, true, false, 180, 180 } } } },
        { "sixteenth and dotted eighth: hook to the right",
          { N(0, 5), N(120, 4, -3, 1) },
          { { { 1, false, false, false, 0, 60 }, { 2, true, false, false, 0, 0 } } } },
        { "sextuplet: one secondary group",
          { N(0, 5, -3, 0, 6), N(80, 5, -3, 0, 6), N(160, 5, -3, 0, 6), N(240, 5, -3, 0, 6), N(320, 5, -3, 0, 6),
            N(400, 5, -3, 0, 6) },
          { { { 1, false, false, false, 0, 200 }, { 2, false, false, false, 0, 200 } } } },
        { "trailing rest left out",
          { N(0, 4), N(240, 4), R(480, 4), R(720, 4) },
          { { { 1, false, false, false, 0, 120 } } } },
        { "quarters get no beam", { N(0, 3), N(480, 3), N(960, 3) }, {} },
        { "a quarter ends the group",
          { N(0, 4), N(240, 4), N(480, 3), N(960, 4), N(1200, 4) },
          { { { 1, false, false, false, 0, 120 } }, { { 1, false, false, false, 480, 600 } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        AutoBeam(c.notes);
        const std::vector<CBeam*> beams = BeamsIn();
        ASSERT_EQ(beams.size(), c.beams.size());
        for (size_t b = 0; b < beams.size(); ++b) {
            ExpectSegments(beams[b], c.beams[b]);
        }
        TearDown();
    }
}

// The stored form of a beam record in hex, its header and each segment in groups of 16 bytes.
std::string StoredHex(CBeam* beam)
{
    // In memory the item's size counts the object word in front of the record, while the stored
    // form does not. The copy therefore leaves that word out and gets the shorter size written
    // into it. A beam with one segment gives 16 header bytes and 16 segment bytes, so the text
    // starts with 20 00.
    std::vector<BYTE> bytes(beam->Rec(), beam->Rec() + beam->GetSize() - ItemRecord::kObjectWord);
    StoreI16(bytes.data() + ItemRecord::kSize, static_cast<int16_t>(bytes.size()));
    std::string out;
    // Two hex digits and the terminating null need three characters; a BYTE never prints more than
    // two digits with this format.
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        // Every sixteenth byte starts a new group, which puts the header first and then one
        // segment per group, so that a mismatch can be matched to its segment by eye.
        out += (i == 0 ? "" : i % 16 == 0 ? " | " : " ") + std::string(digits);
    }
    return out;
}

// Every byte of the records the grouping stores. Header: size, type 16, size percent, state, item flags, time,
// position, beam flags (01 automatic), staff byte, segment count, reserved, start and end line. A segment: flags
// (level in bits 5-7, 01 hook, 02 to the left, 04 and 08 stems up at its ends, 10 far side), tuplet number, start and
// end measure offset, start and end position, x and y adjustments (the primary's y: the line's fine offsets).
// Notes on the space below the middle line take up stems; the beam lies a stem's half length (7 steps) above.
TEST_F(Beams, GroupedBeamRecordsByteForByte)
{
    struct Case {
        const char* name;
        std::vector<fixture::Bytes> notes;
        std::vector<std::string> beams;
        // By default the case keeps the meter the fixture's score starts with; only the case with
        // two beams of three sets this.
        bool sixEight { false };
    };
    std::vector<fixture::Bytes> eighths;
    for (int i = 0; i < 8; ++i) {
        eighths.push_back(N(i * 240, 4));
    }
    std::vector<fixture::Bytes> sextuplet;
    for (int i = 0; i < 6; ++i) {
        sextuplet.push_back(N(i * 80, 5, -3, 0, 6));
    }
    // Two-byte values have the low byte first: 68 01 is 0x0168, position 360, and C0 03 is time
    // 960. The segment byte 2C is level 1 (20) with stems up at both ends (04 and 08). The line
    // byte 04 is the notes' line -3 plus 7. In the triplet case the second byte of each secondary
    // holds the number 3, while the primary's stays 0.
    const Case cases[] = {
        { "4/4: eight eighths make two beams of four",
          eighths,
          { "20 00 10 00 00 00 00 00 00 00 01 00 01 00 04 04 | 2C 00 00 00 00 00 68 01 00 00 00 00 00 00 00 00",
            "20 00 10 00 00 00 C0 03 E0 01 01 00 01 00 04 04 | 2C 00 00 00 E0 01 48 03 00 00 00 00 00 00 00 00" } },
        { "eighth, two sixteenths, eighth: the first three",
          { N(0, 4), N(240, 5), N(360, 5), N(480, 4) },
          { "30 00 10 00 00 00 00 00 00 00 01 00 02 00 04 04 | 2C 00 00 00 00 00 B4 00 00 00 00 00 00 00 00 00 | "
            "4C 00 00 00 78 00 B4 00 00 00 00 00 00 00 00 00" } },
        { "dotted eighth, sixteenth: hook to the left",
          { N(0, 4, -3, 1), N(360, 5) },
          { "30 00 10 00 00 00 00 00 00 00 01 00 02 00 04 04 | 2C 00 00 00 00 00 B4 00 00 00 00 00 00 00 00 00 | "
            "4F 00 00 00 B4 00 B4 00 00 00 00 00 00 00 00 00" } },
        { "sixteenth, dotted eighth: hook to the right",
          { N(0, 5), N(120, 4, -3, 1) },
          { "30 00 10 00 00 00 00 00 00 00 01 00 02 00 04 04 | 2C 00 00 00 00 00 3C 00 00 00 00 00 00 00 00 00 | "
            "4D 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00" } },
        { "bracketed sextuplet: one secondary group with the number",
          sextuplet,
          { "30 00 10 00 00 00 00 00 00 00 01 00 02 00 04 04 | 2C 00 00 00 00 00 C8 00 00 00 00 00 00 00 00 00 | "
            "4C 06 00 00 00 00 C8 00 00 00 00 00 00 00 00 00" } },
        { "two sixteenth triplets: a secondary group each, numbered",
          { N(0, 5, -3, 0, 3), N(80, 5, -3, 0, 3), N(160, 5, -3, 0, 3), N(240, 5, -3, 0, 3), N(320, 5, -3, 0, 3),
            N(400, 5, -3, 0, 3) },
          { "40 00 10 00 00 00 00 00 00 00 01 00 03 00 04 04 | 2C 00 00 00 00 00 C8 00 00 00 00 00 00 00 00 00 | "
            "4C 03 00 00 00 00 50 00 00 00 00 00 00 00 00 00 | 4C 03 00 00 78 00 C8 00 00 00 00 00 00 00 00 00" } },
        { "trailing rests cut off",
          { N(0, 4), N(240, 4), R(480, 4), R(720, 4) },
          { "20 00 10 00 00 00 00 00 00 00 01 00 01 00 04 04 | 2C 00 00 00 00 00 78 00 00 00 00 00 00 00 00 00" } },
        { "6/8: two beams of three",
          { N(0, 4), N(240, 4), N(480, 4), N(720, 4), N(960, 4), N(1200, 4) },
          { "20 00 10 00 00 00 00 00 00 00 01 00 01 00 04 04 | 2C 00 00 00 00 00 F0 00 00 00 00 00 00 00 00 00",
            "20 00 10 00 00 00 D0 02 68 01 01 00 01 00 04 04 | 2C 00 00 00 68 01 58 02 00 00 00 00 00 00 00 00" },
          true },
        // Ends 1 and 7 are held to one space apart (5 and 7); odd lines with stems up sit 30 lower.
        { "rising by thirds: slope held to one space",
          { N(0, 4, -6), N(240, 4, -4), N(480, 4, -2), N(720, 4, 0) },
          { "20 00 10 00 00 00 00 00 00 00 01 00 01 00 05 07 | 2C 00 00 00 00 00 68 01 00 00 00 00 1E 00 1E 00" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.sixEight) {
            Score().GetBar(0)->SetMeter(6, 8);
            // The group sizes are written by hand next to the meter, so this case rests on two
            // groups of three and not on whatever sizes the bar held before.
            StoreU8(Score().GetBar(0)->Meter() + MeterRecord::kGroups, 3);
            StoreU8(Score().GetBar(0)->Meter() + MeterRecord::kGroups + 1, 3);
        }
        AutoBeam(c.notes);
        const std::vector<CBeam*> beams = BeamsIn();
        ASSERT_EQ(beams.size(), c.beams.size());
        for (size_t b = 0; b < beams.size(); ++b) {
            EXPECT_EQ(StoredHex(beams[b]), c.beams[b]) << "beam " << b;
        }
        TearDown();
    }
}

// A tuplet's number goes on the beam once: over an open tuplet on the primary, over a bracketed one on its first
// secondary beam, and over a bracketed one whose tuplet item has an end at the group on neither.
TEST_F(Beams, TheTupletNumberStandsOnOneBeam)
{
    struct Case {
        const char* name;
        bool bracketed;
        bool tupletItem;
        int primary;
        int secondary;
    };
    for (const Case c : { Case { "open", false, false, 6, 0 }, Case { "bracketed", true, false, 0, 6 },
                          Case { "bracketed with its item", true, true, 0, 0 } }) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::vector<fixture::Bytes> notes;
        for (int i = 0; i < 6; ++i) {
            notes.push_back(N(i * 80, 5, -3, 0, 6));
        }
        fixture::AddTrackItems(Score(), 0, 0, notes);
        for (CBarItem* n : NotesIn()) {
            BYTE* shape = n->Rec() + NoteRecord::kShape;
            // The builder's setting of the bracket flag is overridden in both directions, so the
            // case alone decides whether the sextuplet counts as bracketed.
            StoreU8(shape, c.bracketed ? (*shape | NoteRecord::kInTuplet) : (*shape & ~NoteRecord::kInTuplet));
        }
        if (c.tupletItem) {
            TupletTemplate t;
            t.first = 6;
            t.second = 4;
            t.startPos = 0;
            // Position 200 is the sixth note's, 5 times 80 ticks halved. The tuplet item therefore
            // has both its ends at members of the group, which is the condition for the number to
            // be left off the beam.
            t.endPos = 200;
            TrkBar()->SetContext();
            ASSERT_TRUE(TrkBar()->AddTuplet(t));
        }
        BeamEngine& engine = GetBeamEngine();
        TrkBar()->SetContext();
        // The second argument asks for automatic beams, which carry the automatic flag in their
        // record; tests that pass false get manual ones. The third is the fixed beam count of a
        // tremolo, 0 for ordinary beams.
        engine.Begin(TrkBar(), true, 0);
        for (CBarItem* n : NotesIn()) {
            engine.AddNote(n, TrkBar());
        }
        ASSERT_TRUE(engine.MakeBeams(false));
        CBeam* beam = BeamsIn().at(0);
        // Both segments must exist before their tuplet bytes are read: segment 0 is the primary
        // and segment 1 the shared sixteenth level.
        ASSERT_EQ(beam->SegmentsInRecord(), 2);
        EXPECT_EQ(beam->Segment(0)[BeamSegment::kTuplet], c.primary);
        EXPECT_EQ(beam->Segment(1)[BeamSegment::kTuplet], c.secondary);
        TearDown();
    }
}

// Tuplet numbers are drawn in the music face's tuplet digits (codes 14 to 23), not in the time signature's digits
// the face's 48 to 57 give: on the beam of an open sextuplet, and by the tuplet item of a bracketed one.
TEST_F(Beams, TupletNumbersAreDrawnInTheTupletDigits)
{
    for (const bool item : { false, true }) {
        SCOPED_TRACE(item ? "tuplet item" : "number on the beam");
        SetUp();
        std::vector<fixture::Bytes> notes;
        for (int i = 0; i < 6; ++i) {
            notes.push_back(N(i * 80, 5, -3, 0, 6));
        }
        fixture::AddTrackItems(Score(), 0, 0, notes);
        if (item) {
            TupletTemplate t;
            // Sixteen is chosen so that the item draws two digits, which differ from the single 6
            // a number on the beam would give.
            t.first = 16;
            t.second = 4;
            t.startPos = 0;
            t.endPos = 200;
            TrkBar()->SetContext();
            ASSERT_TRUE(TrkBar()->AddTuplet(t));
        }
        // The notes are already in the measure and the tuplet item, where there is one, has to
        // exist before the grouping runs, so this call only beams what is there.
        AutoBeam({});
        RecordingArtist artist;
        // A local artist holds only the calls of this pass. It is set after AutoBeam, which puts
        // the fixture's artist in place.
        Current().artist = &artist;
        for (CBarItem* drawn : TrkBar()->LiveItems()) {
            // The context is set again before each item, so that nothing one item's drawing leaves
            // there can affect the next.
            TrkBar()->SetContext();
            drawn->PrepareDraw();
            drawn->DrawItem();
        }
        // The local artist ends with this pass of the loop, so the context must not keep pointing
        // to it.
        Current().artist = &m_artist;
        std::vector<std::string> texts;
        for (const RecordingArtist::Call& call : artist.CallsOf("DrawTextCentered")) {
            texts.push_back(call.text);
        }
        // A digit is drawn as code 14 plus its value: 1 becomes 0x0F and 6 becomes 0x14. The item
        // shows 16, the beam alone shows 6.
        const std::string expected = item ? std::string { '\x0f', '\x14' } : std::string(1, '\x14');
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end())
            << "the number in tuplet digits; drawn: " << ::testing::PrintToString(texts);
        for (const std::string& text : texts) {
            // Ordinary digits must not appear in any text drawn, not just in the one that matched
            // above.
            EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << "no time-signature digit";
        }
        TearDown();
    }
}

TEST_F(Beams, SixEightMakesTwoBeamsOfThree)
{
    Score().GetBar(0)->SetMeter(6, 8);
    StoreU8(Score().GetBar(0)->Meter() + MeterRecord::kGroups, 3);
    StoreU8(Score().GetBar(0)->Meter() + MeterRecord::kGroups + 1, 3);
    std::vector<fixture::Bytes> notes;
    for (int i = 0; i < 6; ++i) {
        notes.push_back(N(i * 240, 4));
    }
    AutoBeam(notes);
    const std::vector<CBeam*> beams = BeamsIn();
    ASSERT_EQ(beams.size(), 2u);
    // Three eighths end at 2 times 120, position 240. The second group starts at time 720,
    // position 360, and ends at 600.
    ExpectSegments(beams[0], { { 1, false, false, false, 0, 240 } });
    ExpectSegments(beams[1], { { 1, false, false, false, 360, 600 } });
}

// The meter decides the beams and the rests. Each case writes a measure as a line of values ("8." a dotted
// eighth, "-4" a quarter's silence), fills its silences with rests, beams it by the meter as the measure's own
// meter record gives it, and reads the measure back: rests as "r" values, beams in brackets.
TEST_F(Beams, MeasuresBeamAndRestByTheirMeter)
{
    struct Case {
        int numerator;
        int denominator;
        const char* written;
        const char* expected;
    };
    const Case cases[] = {
        { 2, 4, "8 8 8 8", "[8 8 8 8]" },
        { 2, 4, "16 16 16 16 8 8", "[16 16 16 16] [8 8]" },
        { 2, 4, "8. 16 -4", "[8. 16] r4" },
        { 3, 4, "8 8 8 8 8 8", "[8 8 8 8 8 8]" },
        { 3, 4, "8. 16 8 8 4", "[8. 16] [8 8] 4" },
        { 4, 4, "8 8 8 8 8 8 8 8", "[8 8 8 8] [8 8 8 8]" },
        { 4, 4, "8 16 16 8 8 -2", "[8 16 16] [8 8] r2" },
        { 4, 4, "8 16 16 8 -8 -2", "[8 16 16] 8 r8 r2" },
        { 4, 4, "-8 8 8 8 -2", "r8 8 [8 8] r2" },
        { 4, 4, "8 -8 -4 -2", "8 r8 r4 r2" },
        { 5, 4, "8 8 8 8 8 8 8 8 8 8", "[8 8 8 8] [8 8 8 8] [8 8]" },
        { 3, 8, "8 8 8", "[8 8 8]" },
        { 3, 8, "16 16 16 16 8", "[16 16 16 16 8]" },
        { 3, 8, "8. 16 8", "[8. 16 8]" },
        { 5, 8, "8 8 8 8 8", "[8 8 8] [8 8]" },
        { 7, 8, "8 8 8 8 8 8 8", "[8 8 8] [8 8] [8 8]" },
        { 6, 8, "8 8 8 8 8 8", "[8 8 8] [8 8 8]" },
        { 6, 8, "4 8 4 8", "4 8 4 8" },
        { 6, 8, "8. 16 8 -4.", "[8. 16 8] r4." },
        { 6, 8, "8 -4 8 8 8", "8 r4 [8 8 8]" },
        { 6, 8, "-4. 8 8 8", "r4. [8 8 8]" },
        { 6, 8, "-8 8 8 4.", "r8 [8 8] 4." },
        { 6, 8, "16 16 16 16 8 8 8 8", "[16 16 16 16 8] [8 8 8]" },
        { 9, 8, "8 8 8 8 8 8 8 8 8", "[8 8 8] [8 8 8] [8 8 8]" },
        { 9, 8, "4. -4. -4.", "4. r4. r4." },
        { 12, 8, "8 8 8 8 8 8 8 8 8 8 8 8", "[8 8 8] [8 8 8] [8 8 8] [8 8 8]" },
        { 12, 8, "4. -4. -2.", "4. r4. r2." },
        { 12, 8, "-2. 8 8 8 8 8 8", "r2. [8 8 8] [8 8 8]" },
        { 2, 2, "8 8 8 8 8 8 8 8", "[8 8 8 8] [8 8 8 8]" },
        { 2, 2, "4 8 8 4 8 8", "4 [8 8] 4 [8 8]" },
    };
    // Splits a token such as "8." into a value code, a dot count and a length. A whole note has
    // 1920 ticks, so "8." gives 1920 / 8 * 3 / 2 = 360 and "2" gives 960. Values other than 1, 2,
    // 4, 8 and 16 get code 6.
    auto parse = [](const std::string& token, int* code, int* dots, int* ticks) {
        const size_t dot = token.find('.');
        // Without a dot, find gives npos and substr then takes the whole token, so plain and
        // dotted values go through the same line.
        const int value = std::stoi(token.substr(0, dot));
        *dots = dot == std::string::npos ? 0 : 1;
        *code = value == 1 ? 1 : value == 2 ? 2 : value == 4 ? 3 : value == 8 ? 4 : value == 16 ? 5 : 6;
        *ticks = 1920 / value * (*dots ? 3 : 2) / 2;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator) + ": " + c.written);
        SetUp();
        Score().GetBar(0)->SetMeter(static_cast<BYTE>(c.numerator), static_cast<BYTE>(c.denominator));
        std::vector<fixture::Bytes> notes;
        int time = 0;
        std::istringstream in(c.written);
        for (std::string token; in >> token;) {
            // A silence moves the time on but adds no note. The gap it leaves is what FillRests
            // has to fill, so the expected row checks the choice of rests as well as the beams.
            const bool silence = token[0] == '-';
            int code = 0, dots = 0, ticks = 0;
            parse(silence ? token.substr(1) : token, &code, &dots, &ticks);
            if (!silence) {
                notes.push_back(N(time, code, -3, dots));
            }
            time += ticks;
        }
        // The written values must fill the measure exactly. A row that does not add up would
        // otherwise test another rhythm than it shows.
        ASSERT_EQ(time, Score().GetBar(0)->GetBarLength());
        fixture::AddTrackItems(Score(), 0, 0, notes);
        TrkBar()->SetContext();
        // Rests are filled in before the beaming, so the grouping sees a measure without gaps. In
        // 4/4 with "8 16 16 8 -8 -2" the eighth rest then stands beside the fourth note, which
        // stays unbeamed.
        ASSERT_TRUE(TrkBar()->FillRests(0, false));
        ASSERT_TRUE(TrkBar()->AutoBeamVoice(0));
        const std::vector<CBeam*> beams = BeamsIn();
        std::string got;
        // Indexed by value code, with an unused entry at 0. Codes above 6 are held to the last
        // entry when the text is built.
        const char* names[] = { "", "1", "2", "4", "8", "16", "32" };
        for (CBarItem* item : NotesIn()) {
            auto* head = static_cast<CRawHead*>(item);
            const bool rest = item->GetType() == kRestItem;
            bool opens = false;
            bool closes = false;
            for (CBeam* beam : beams) {
                // A note opens a beam when their times agree and closes one when its position is
                // the beam's end position. That is unambiguous here because the measure has one
                // voice and no grace notes. Rests are excluded, so a bracket can never stand at
                // one.
                opens = opens || (!rest && beam->GetTime() == item->GetTime());
                closes = closes || (!rest && beam->GetEndPos() == item->GetPos());
            }
            got += std::string(got.empty() ? "" : " ") + (opens ? "[" : "") + (rest ? "r" : "") +
                   names[std::min<int>(head->GetValueCode(), 6)] + (head->GetDots() ? "." : "") + (closes ? "]" : "");
        }
        EXPECT_EQ(got, c.expected);
        TearDown();
    }
}

// Triplets beamed by the meter: one beam, and one number, per triplet, however the meter's beats fall.
TEST_F(Beams, EachTripletOfARunGetsItsOwnBeamAndNumber)
{
    struct Case {
        const char* name;
        int numerator;
        int denominator;
        int value;            // value code of the members
        int normal;           // the tuplet's second number
        int count;            // members, three per triplet, from the measure's start
        const char* expected; // per beam: its first member's index and the numbers its segments show
    };
    const Case cases[] = {
        { "4/4 eighth triplets", 4, 4, 4, 2, 6, "0:3 3:3" },
        { "2/2 eighth triplets", 2, 2, 4, 2, 12, "0:3 3:3 6:3 9:3" },
        { "2/4 sixteenth triplets", 2, 4, 5, 2, 12, "0:33 6:33" },
        { "6/8 sixteenth triplets", 6, 8, 5, 2, 6, "0:3 3:3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Score().GetBar(0)->SetMeter(static_cast<BYTE>(c.numerator), static_cast<BYTE>(c.denominator));
        // Three members take the time of two plain ones: eighths give 240 * 2 / 3 = 160 ticks and
        // sixteenths 120 * 2 / 3 = 80.
        const int ticks = CRawHead::GetValueTicks(c.value) * c.normal / 3;
        std::vector<fixture::Bytes> notes;
        for (int i = 0; i < c.count; ++i) {
            notes.push_back(Note({ .time = static_cast<int16_t>(i * ticks),
                                   .pos = static_cast<uint16_t>(i * ticks / 2),
                                   .value = static_cast<BYTE>(c.value),
                                   .tupletCount = 3,
                                   .tupletNormal = static_cast<BYTE>(c.normal),
                                   .heads = { HeadSpec { .line = -3 } } }));
            // Open triplets, as the transcription writes values shorter than a quarter: no bracket, no item.
            BYTE* shape = notes.back().data() + NoteRecord::kShape;
            *shape = static_cast<BYTE>(*shape & ~NoteRecord::kInTuplet);
        }
        AutoBeam(notes);
        const std::vector<CBarItem*> members = NotesIn();
        std::string got;
        for (CBeam* beam : BeamsIn()) {
            // Finds the beam's first member by its time. If none matched, the index would end as
            // the member count and the text comparison would fail, without an access past the
            // list.
            int index = 0;
            while (index < static_cast<int>(members.size()) &&
                   members[static_cast<size_t>(index)]->GetTime() != beam->GetTime()) {
                ++index;
            }
            got += (got.empty() ? "" : " ") + std::to_string(index) + ":";
            for (int i = 0; i < beam->SegmentsInRecord(); ++i) {
                // Segments without a number are skipped and the others are joined without a space.
                // "0:33" is thus one beam from the first member with two numbers, one for each of
                // the two triplets it spans.
                if (const int number = beam->Segment(i)[BeamSegment::kTuplet]; number != 0) {
                    got += std::to_string(number);
                }
            }
        }
        EXPECT_EQ(got, c.expected);
        TearDown();
    }
}

TEST_F(Beams, AMeterWithoutGroupSizesStillGrids)
{
    // Stored group sizes of 0 would never advance the grid; the meter's defaults stand in.
    BYTE* meter = Score().GetBar(0)->Meter();
    // Clears the group sizes while numerator and denominator stay, so the grid has nothing but the
    // meter itself to go by.
    std::memset(meter + MeterRecord::kGroups, 0, 6);
    BeamEngine& engine = GetBeamEngine();
    // Time 1800 lies in the second half of the measure. Getting 960 to 1920 back shows that the
    // grid really moved past the first group.
    engine.SetBeatGrid(Score().GetBar(0), 1800);
    EXPECT_EQ(engine.GetGrid().groupStart, 960);
    EXPECT_EQ(engine.GetGrid().groupEnd, 1920);
}

// A beam laid along the middle line between low and high notes turns the high ones' stems down, against the first
// note's. Where such a note stands at the run's end, or a run after the beam's start holds more than one of them,
// the secondary beam goes to the far side of the primary; each note's far count is the number of beam levels its
// stem reaches past the primary.
TEST_F(Beams, NotesAgainstTheBeamPutItsSecondaryOnTheFarSide)
{
    struct Case {
        const char* name;
        std::vector<fixture::Bytes> notes;
        std::string record;
        std::vector<int> farCounts;
    };
    // In the records 24 is level 1 with the stem up at the start only, and 54 is level 2 (40) on
    // the far side (10) with the same start stem. 50 is level 2 on the far side with both ends'
    // stems down, which is the inner run of two. 4C is level 2 on the near side with stems up.
    const Case cases[] = {
        // The with-the-beam stems reach up to the far beam; the last note's down stem passes it to the primary.
        { "the last note against",
          { N(0, 5, -8), N(120, 5, -8), N(240, 5, -8), N(360, 5, 9) },
          "30 00 10 00 00 00 00 00 00 00 00 00 02 00 01 01 | 24 00 00 00 00 00 B4 00 00 00 00 00 00 00 00 00 | "
          "54 00 00 00 00 00 B4 00 00 00 00 00 00 00 00 00",
          { 1, 1, 1, 0 } },
        // Two inner sixteenths against the eighths around them: their stems end at the primary.
        { "an inner run of two against",
          { N(0, 4, -8), N(240, 5, 9), N(360, 5, 9), N(480, 4, -8) },
          "30 00 10 00 00 00 00 00 00 00 00 00 02 00 01 01 | 2C 00 00 00 00 00 F0 00 00 00 00 00 00 00 00 00 | "
          "50 00 00 00 78 00 B4 00 00 00 00 00 00 00 00 00",
          { 0, 0, 0, 0 } },
        // One inner note against: the secondary stays on the near side and that stem reaches one level past.
        { "one inner note against",
          { N(0, 5, -8), N(120, 5, 9), N(240, 5, -8), N(360, 5, -8) },
          "30 00 10 00 00 00 00 00 00 00 00 00 02 00 01 01 | 2C 00 00 00 00 00 B4 00 00 00 00 00 00 00 00 00 | "
          "4C 00 00 00 00 00 B4 00 00 00 00 00 00 00 00 00",
          { 0, 1, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fixture::AddTrackItems(Score(), 0, 0, c.notes);
        BeamEngine& engine = GetBeamEngine();
        TrkBar()->SetContext();
        engine.Begin(TrkBar(), false, 0);
        for (CBarItem* n : NotesIn()) {
            engine.AddNote(n, TrkBar());
        }
        ASSERT_TRUE(engine.MakeBeams(false));
        CBeam* beam = BeamsIn().at(0);
        // The engine's own line is replaced by a level one at 1, between the low heads at -8 and
        // the high ones at 9. The heads at 9 are then above the beam, so their stems have to point
        // down to reach it.
        beam->SetStartLine(1);
        beam->SetEndLine(1);
        beam->SetStartFine(0);
        beam->SetEndFine(0);
        TrkBar()->SetContext();
        // LayoutBeam works the stems and segments out again for the line just set. It returns the
        // beam to go on with, so the old pointer is replaced, and a null result ends the test.
        beam = engine.LayoutBeam(beam, 0);
        ASSERT_NE(beam, nullptr);
        EXPECT_EQ(StoredHex(beam), c.record);
        const std::vector<CBarItem*> notes = NotesIn();
        ASSERT_EQ(notes.size(), c.farCounts.size());
        for (size_t i = 0; i < notes.size(); ++i) {
            // The far count takes three bits of the note's flags, bits 3 to 5, so it is shifted
            // down and masked with 7.
            EXPECT_EQ((static_cast<CNote*>(notes[i])->GetNoteFlags() >> 3) & 7, c.farCounts[i]) << "note " << i;
        }
        TearDown();
    }
}

TEST_F(Beams, DeletingABeamClearsItsNotesAcrossMeasures)
{
    fixture::AddTrackItems(Score(), 0, 0, { N(960, 4), N(1200, 4) });
    fixture::AddTrackItems(Score(), 0, 1, { N(0, 4), N(240, 4) });
    BeamEngine& engine = GetBeamEngine();
    TrkBar(0)->SetContext();
    engine.Begin(TrkBar(0), false, 0);
    for (CBarItem* n : NotesIn(0)) {
        engine.AddNote(n, TrkBar(0));
    }
    for (CBarItem* n : NotesIn(1)) {
        // Each note is passed with the measure that holds it. The engine needs that to store the
        // beam in the first note's measure with its end counted in measures from there, here 1.
        engine.AddNote(n, TrkBar(1));
    }
    ASSERT_TRUE(engine.MakeBeams(false));
    const std::vector<CBeam*> beams = BeamsIn(0);
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_EQ(beams[0]->GetEndBar(), 1);
    for (int bar = 0; bar < 2; ++bar) {
        for (CBarItem* n : NotesIn(bar)) {
            EXPECT_TRUE(static_cast<CNote*>(n)->IsBeamed());
        }
    }
    // The beam's own measure is made current first, because Delete has to find the notes of the
    // following measure by counting from it.
    TrkBar(0)->SetContext();
    beams[0]->Delete();
    // The item is still readable after Delete: it is marked as removed and stays in place.
    EXPECT_TRUE(beams[0]->IsRemoved());
    for (int bar = 0; bar < 2; ++bar) {
        for (CBarItem* n : NotesIn(bar)) {
            // Flags left set in the second measure would make its notes look beamed with no beam
            // over them.
            EXPECT_FALSE(static_cast<CNote*>(n)->IsBeamed()) << "measure " << bar;
        }
    }
}

TEST_F(Beams, ABeamNeedingMoreSegmentsThanItsBufferIsNotBuilt)
{
    // Forty double-dotted sixteenths each followed by a sixty-fourth: every sixty-fourth needs two hooks of its own.
    std::vector<fixture::Bytes> notes;
    // A double-dotted sixteenth lasts 120 * 7 / 4 = 210 ticks, so its sixty-fourth starts 210
    // ticks in and each pair fills 240. Forty pairs ask for eighty hooks besides the shared
    // levels, while the positions still end at 39 * 24 + 12 = 948.
    for (int i = 0; i < 40; ++i) {
        notes.push_back(Note({ .time = static_cast<int16_t>(i * 240),
                               .pos = static_cast<uint16_t>(i * 24),
                               .value = 5,
                               .dots = 2,
                               .stemUp = true,
                               .heads = { HeadSpec { .line = -3 } } }));
        notes.push_back(Note({ .time = static_cast<int16_t>(i * 240 + 210),
                               .pos = static_cast<uint16_t>(i * 24 + 12),
                               .value = 7,
                               .stemUp = true,
                               .heads = { HeadSpec { .line = -3 } } }));
    }
    fixture::AddTrackItems(Score(), 0, 0, notes);
    BeamEngine& engine = GetBeamEngine();
    TrkBar()->SetContext();
    engine.Begin(TrkBar(), false, 0);
    for (CBarItem* n : NotesIn()) {
        engine.AddNote(n, TrkBar());
    }
    // MakeBeams still answers true: running out of segments is not reported as an error. The
    // visible result is that no beam is stored.
    ASSERT_TRUE(engine.MakeBeams(false));
    for (CBeam* beam : BeamsIn()) {
        EXPECT_LE(beam->SegmentsInRecord(), BeamRecord::kMaxSegments);
    }
    EXPECT_TRUE(BeamsIn().empty());
    for (CBarItem* n : NotesIn()) {
        // Giving up must leave the notes as plain ones with flags. If the beamed flag stayed on,
        // they would wait for a beam that does not exist.
        EXPECT_FALSE(static_cast<CNote*>(n)->IsBeamed());
    }
}

TEST_F(Beams, TheUpdatePassRegroupsMarkedBeamsAndClearsOrphans)
{
    // The third note lies at 960, in the next group, and has no partner. It stays outside the beam
    // and can later serve as the orphan.
    AutoBeam({ N(0, 4, -3), N(240, 4, -3), N(960, 4, -3) });
    CBeam* beam = BeamsIn().at(0);
    const int before = beam->GetEndLine();
    // The second note moves up a fourth; its beam is marked, and a lone note claims to be beamed.
    CNote* second = static_cast<CNote*>(NotesIn()[1]);
    // The last note of the beam moves from line -3 to 1, so a beam that is really worked out again
    // has to end on another line.
    second->SetPartLine(0, 1);
    beam->MarkRegroup();
    static_cast<CNote*>(NotesIn()[2])->SetBeamed(TRUE);
    // One pass does both jobs: it lays the marked beam out again and drops the beamed flag of a
    // note that no beam covers.
    TrkBar()->UpdateMarkedItems();
    // The beam is looked up again because the pass may have replaced the item the old pointer
    // named.
    beam = BeamsIn().at(0);
    EXPECT_FALSE(beam->GetKindByte() & BeamRecord::kRegroup);
    EXPECT_NE(beam->GetEndLine(), before);
    EXPECT_FALSE(static_cast<CNote*>(NotesIn()[2])->IsBeamed());
    EXPECT_TRUE(static_cast<CNote*>(NotesIn()[0])->IsBeamed());
}

TEST_F(Beams, RegroupingAMeasureTakesItsNotesFromABeamOfTheMeasureBefore)
{
    fixture::AddTrackItems(Score(), 0, 0, { N(1440, 4), N(1680, 4) });
    fixture::AddTrackItems(Score(), 0, 1, { N(0, 4), N(240, 4) });
    BeamEngine& engine = GetBeamEngine();
    TrkBar(0)->SetContext();
    engine.Begin(TrkBar(0), false, 0);
    for (int bar = 0; bar < 2; ++bar) {
        for (CBarItem* n : NotesIn(bar)) {
            engine.AddNote(n, TrkBar(bar));
        }
    }
    ASSERT_TRUE(engine.MakeBeams(false));
    ASSERT_EQ(BeamsIn(0).at(0)->GetEndBar(), 1);
    // Only the second measure is regrouped, but its notes belong to a beam stored in the first.
    // That beam has to be shortened as well, or two beams would claim the same notes.
    ASSERT_TRUE(TrkBar(1)->AutoBeamVoice(0));
    // The old beam ends in its own measure; the next measure's notes have a beam of their own.
    CBeam* old = BeamsIn(0).at(0);
    EXPECT_EQ(old->GetEndBar(), 0);
    // The shortened beam ends at its own measure's last note, time 1680 and position 840, and its
    // end measure offset goes back to 0.
    EXPECT_EQ(old->GetEndPos(), 840);
    const std::vector<CBeam*> beams = BeamsIn(1);
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_EQ(beams[0]->GetPos(), 0);
    EXPECT_EQ(beams[0]->GetEndPos(), 120);
}

TEST_F(Beams, AMixedBeatGroupIsRegroupedFromTheStartsBeat)
{
    fixture::AddTrackItems(Score(), 0, 0,
                           { N(0, 4), N(240, 5), N(360, 5), N(480, 4), N(720, 4), N(960, 4), N(1200, 4) });
    // A manual beam over the first beat.
    BeamEngine& engine = GetBeamEngine();
    TrkBar()->SetContext();
    engine.Begin(TrkBar(), false, 0);
    for (size_t i = 0; i < 3; ++i) {
        // The members are the first three items, at times 0, 240 and 360. Passing false to Begin
        // makes this a manual beam, which the later check recognises by the missing automatic
        // flag.
        engine.AddNote(NotesIn()[i], TrkBar());
    }
    ASSERT_TRUE(engine.MakeBeams(false));
    TrkBar()->SetContext();
    engine.Begin(TrkBar(), true, 0);
    // The arguments are the voice, the start time and the end time; 32767 is the largest 16-bit
    // time and stands for the rest of the measure. Starting at 480 leaves the first beat alone,
    // and the notes at 480 and 720 and at 960 and 1200 make the second and third beams.
    ASSERT_TRUE(engine.GroupRange(0, 480, 32767));
    // The beam before the start's beat stays as it was; the rest is grouped by the meter.
    const std::vector<CBeam*> beams = BeamsIn();
    ASSERT_EQ(beams.size(), 3u);
    EXPECT_EQ(beams[0]->GetPos(), 0);
    EXPECT_EQ(beams[0]->GetEndPos(), 180);
    EXPECT_FALSE(beams[0]->GetBeamFlags() & BeamRecord::kAutomatic);
    EXPECT_EQ(beams[1]->GetPos(), 240);
    EXPECT_TRUE(beams[1]->GetBeamFlags() & BeamRecord::kAutomatic);
}

TEST_F(Beams, ARestLeftAloneKeepsItsBeam)
{
    fixture::AddTrackItems(Score(), 0, 0, { N(0, 4), R(240, 4) });
    BeamEngine& engine = GetBeamEngine();
    TrkBar()->SetContext();
    engine.Begin(TrkBar(), false, 0);
    for (CBarItem* n : NotesIn()) {
        engine.AddNote(n, TrkBar());
    }
    ASSERT_TRUE(engine.MakeBeams(false));
    CBeam* beam = BeamsIn().at(0);
    const std::string before = StoredHex(beam);
    // The note is marked as removed directly, not through its Delete, so the beam still expects it
    // and finds just the rest when it is laid out.
    NotesIn()[0]->SetFlags(NotesIn()[0]->GetFlags() | BarItemRecord::kRemoved);
    TrkBar()->SetContext();
    // With no note left to lay a line along, LayoutBeam hands back the same beam with its bytes
    // unchanged instead of deleting it.
    EXPECT_EQ(engine.LayoutBeam(beam, 3), beam);
    EXPECT_FALSE(beam->IsRemoved());
    EXPECT_EQ(StoredHex(beam), before);
}

TEST_F(Beams, ARangeCutsABeamFromBeforeWhereItRunsOverAnUnbeamedNote)
{
    // One beam from the end of the first measure over four eighths of the second, the second of which was entered
    // since and is not beamed. Regrouping the second measure's first half ends that beam with its own measure.
    fixture::AddTrackItems(Score(), 0, 0, { N(1440, 4), N(1680, 4) });
    fixture::AddTrackItems(Score(), 0, 1, { N(0, 4), N(240, 4), N(480, 4), N(720, 4) });
    BeamEngine& engine = GetBeamEngine();
    TrkBar(0)->SetContext();
    engine.Begin(TrkBar(0), false, 0);
    for (int bar = 0; bar < 2; ++bar) {
        for (CBarItem* n : NotesIn(bar)) {
            engine.AddNote(n, TrkBar(bar));
        }
    }
    ASSERT_TRUE(engine.MakeBeams(false));
    // Clearing the flag by hand imitates a note entered later: the beam's span still covers its
    // position, but the note itself does not count as a member.
    static_cast<CNote*>(NotesIn(1)[1])->SetBeamed(FALSE);
    TrkBar(1)->SetContext();
    engine.Begin(TrkBar(1), true, 0);
    // The end time belongs to the range: the note at 480, position 240, is beamed, while the one
    // at 720 stays outside. That is why the new beam ends at 240.
    ASSERT_TRUE(engine.GroupRange(0, 0, 480));
    CBeam* old = BeamsIn(0).at(0);
    EXPECT_EQ(old->GetEndBar(), 0);
    EXPECT_EQ(old->GetEndPos(), 840);
    const std::vector<CBeam*> beams = BeamsIn(1);
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_EQ(beams[0]->GetPos(), 0);
    EXPECT_EQ(beams[0]->GetEndPos(), 240);
}

/// Tremolo and grace notes

TEST_F(Beams, TremoloOnOneNoteIsAMark)
{
    // With a single member there is no second note to reach, so the three fixed beams become a
    // mark on the note itself and no beam item is stored.
    fixture::AddTrackItems(Score(), 0, 0, { N(0, 2) });
    BeamEngine& engine = GetBeamEngine();
    TrkBar()->SetContext();
    engine.Begin(TrkBar(), false, 3);
    engine.AddNote(NotesIn()[0], TrkBar());
    ASSERT_TRUE(engine.MakeBeams(false));
    EXPECT_TRUE(BeamsIn().empty());
    CNote* note = static_cast<CNote*>(NotesIn()[0]);
    ASSERT_EQ(note->GetMarkCount(), 1);
    EXPECT_EQ(note->GetMark(0)[MarkRecord::kCode], 33);
}

TEST_F(Beams, TremoloOnAMarkedNoteReplacesOnlyItsTremoloWhicheverMeasureIsCurrent)
{
    // The command runs with the cursor's track measure current (track 0, measure 0); the note may lie elsewhere.
    // A note follows the marked one, so a measure left damaged by the removals shows.
    struct Case {
        const char* name;
        int track, bar;
        std::vector<int> before, after;
    };
    // Codes 31, 32 and 34 are replaced as tremolos, while 35 and 24 stay in their order and the
    // new 33 goes last. In the last case two old tremolos make way for one.
    const Case cases[] = {
        { "a tremolo already there", 0, 0, { 31 }, { 33 } },
        { "the natural harmonic is no tremolo", 0, 0, { 35, 32, 24 }, { 35, 24, 33 } },
        { "a note of another track", 1, 0, { 34, 24 }, { 24, 33 } },
        { "a note of another measure", 0, 1, { 31, 32 }, { 33 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::vector<fixture::MarkSpec> marks;
        for (int code : c.before) {
            marks.push_back({ .code = static_cast<BYTE>(code) });
        }
        const fixture::Bytes marked = Note({ .time = 0, .value = 2, .stemUp = true, .heads = { HeadSpec { .line = -3 } }, .marks = marks });
        fixture::AddTrackItems(Score(), c.track, c.bar, { marked, N(960, 2, 4) });
        CTrkBar* holding = Score().GetTrackBar(c.track, c.bar);
        std::vector<CBarItem*> notes;
        for (CBarItem* item : holding->LiveItems()) {
            notes.push_back(item);
        }
        ASSERT_EQ(notes.size(), 2u);
        Current().score = &Score();
        // The first measure of the first track is made current on purpose, even when the note lies
        // elsewhere. The engine has to work on the measure passed to AddNote and not on the
        // current one.
        TrkBar(0)->SetContext();
        BeamEngine& engine = GetBeamEngine();
        engine.Begin(TrkBar(0), false, 3);
        engine.AddNote(notes[0], holding);
        EXPECT_TRUE(engine.MakeBeams(false));

        // Marks are part of the note's record, so changing them can alter its length. The pointers
        // are read again instead of reusing those from before.
        notes.clear();
        for (CBarItem* item : holding->LiveItems()) {
            notes.push_back(item);
        }
        // Two items again: the tremolo did not become a beam item, and the second note is still
        // there.
        ASSERT_EQ(notes.size(), 2u);
        auto* note = static_cast<CNote*>(notes[0]);
        std::vector<int> codes;
        for (int i = 0; i < note->GetMarkCount(); ++i) {
            codes.push_back(note->GetMark(static_cast<int16_t>(i))[MarkRecord::kCode]);
        }
        EXPECT_EQ(codes, c.after);
        // The neighbour keeps its time and line. A removal that shifted the wrong bytes would
        // damage the record that follows first.
        EXPECT_EQ(notes[1]->GetTime(), 960);
        EXPECT_EQ(static_cast<CNote*>(notes[1])->GetHeadLine(0), 4);
        TearDown();
    }
}

// A fixed count of 3 makes three full-length levels between two notes whose values would carry no
// beam themselves. What differs by value is whether the primary touches the stems.
TEST_F(Beams, TremoloOnTwoNotesHasThreeInsetLevels)
{
    struct Case {
        int value;
        bool primaryJoins;
    };
    for (const Case c : { Case { 2, true }, Case { 3, false } }) {
        SCOPED_TRACE(c.value);
        SetUp();
        fixture::AddTrackItems(Score(), 0, 0, { N(0, c.value), N(960, c.value) });
        BeamEngine& engine = GetBeamEngine();
        TrkBar()->SetContext();
        engine.Begin(TrkBar(), false, 3);
        for (CBarItem* n : NotesIn()) {
            engine.AddNote(n, TrkBar());
        }
        ASSERT_TRUE(engine.MakeBeams(false));
        const std::vector<CBeam*> beams = BeamsIn();
        ASSERT_EQ(beams.size(), 1u);
        CBeam* beam = beams[0];
        EXPECT_TRUE(beam->IsTremolo());
        ASSERT_EQ(beam->SegmentsInRecord(), 3);
        EXPECT_EQ((beam->Rec()[BeamRecord::kStaffByte] & BeamRecord::kPrimaryJoins) != 0, c.primaryJoins);
        for (int i = 0; i < 3; ++i) {
            // Only the first segment of the half-note tremolo runs from stem to stem. The other
            // segments are drawn in by 120 at both ends, and since the end's offset is counted to
            // the right, it is negative there.
            const bool inset = !(i == 0 && c.primaryJoins);
            EXPECT_EQ(LoadI16(beam->Segment(i) + BeamSegment::kStartX), inset ? 120 : 0) << i;
            EXPECT_EQ(LoadI16(beam->Segment(i) + BeamSegment::kEndX), inset ? -120 : 0) << i;
            EXPECT_EQ(CBeam::SegmentLevel(beam->Segment(i)), i + 1);
        }
        TearDown();
    }
}

TEST_F(Beams, GraceNotesAreBeamedInTheirOwnPass)
{
    // The grace notes share the time of the main note but stand one position to its right, so
    // position alone tells them apart from it.
    auto grace = [](int time) {
        return Note({ .time = static_cast<int16_t>(time),
                      .pos = static_cast<uint16_t>(time / 2 + 1),
                      .value = 4,
                      .grace = true,
                      .stemUp = true,
                      .heads = { HeadSpec { .line = 2 } } });
    };
    AutoBeam({ grace(0), grace(0), N(0, 4), N(240, 4) });
    const std::vector<CBeam*> beams = BeamsIn();
    // One beam joins the two grace notes and one the two eighths. If both kinds went through one
    // pass, the four notes would end up under a single beam.
    ASSERT_EQ(beams.size(), 2u);
    int graceBeams = 0;
    for (CBeam* b : beams) {
        graceBeams += b->IsGraceBeam() ? 1 : 0;
    }
    EXPECT_EQ(graceBeams, 1);
}

/// Drawing

TEST_F(Beams, AHookIsOneHeadWide)
{
    fixture::AddTrackItems(Score(), 0, 0, { N(0, 4, -3, 0, 0, true) });
    BeamEngine& engine = GetBeamEngine();
    TrkBar()->SetContext();
    engine.Begin(TrkBar(), false, 0);
    engine.AddNote(NotesIn()[0], TrkBar());
    ASSERT_TRUE(engine.MakeBeams(false));
    CBeam* beam = BeamsIn()[0];
    // A manual beam over one note still stores its primary. The hook bit is set by hand so that
    // the drawing of a hook is tested apart from the grouping that normally decides it.
    StoreU8(beam->Segment(0), LoadU8(beam->Segment(0)) | BeamSegment::kHook);
    Current().artist = &m_artist;
    Draw(beam);
    const auto calls = m_artist.CallsOf("DrawBeam");
    ASSERT_EQ(calls.size(), 1u);
    // DrawBeam(p1, p2, q1, q2, ...): the shown stretch q1..q2.
    EXPECT_EQ(calls[0].args[6] - calls[0].args[4], m_artist.GetHeadWidth());
}

TEST_F(Beams, SecondaryBeamsLieTowardTheNotes)
{
    for (const bool up : { true, false }) {
        SCOPED_TRACE(up);
        SetUp();
        const int line = up ? -5 : 5;
        AutoBeam({ N(0, 5, line, 0, 0, up), N(120, 5, line, 0, 0, up) });
        CBeam* beam = BeamsIn().at(0);
        Draw(beam);
        const auto calls = m_artist.CallsOf("DrawBeam");
        ASSERT_EQ(calls.size(), 2u);
        const int primaryY = calls[0].args[1];
        const int secondaryY = calls[1].args[1];
        if (up) {
            // Screen y grows downward, so a larger y lies lower. With stems up the heads are below
            // the beam, and the secondary has to come out lower than the primary.
            EXPECT_GT(secondaryY, primaryY);
        } else {
            EXPECT_LT(secondaryY, primaryY);
        }
        // On the far side the secondary lies on the other side of the primary.
        StoreU8(beam->Segment(1), LoadU8(beam->Segment(1)) | BeamSegment::kFarSide);
        Draw(beam);
        const auto farCalls = m_artist.CallsOf("DrawBeam");
        // Two calls and not four: each Draw of the fixture starts a new recording, so the calls of
        // the first drawing do not mix in.
        ASSERT_EQ(farCalls.size(), 2u);
        if (up) {
            EXPECT_LT(farCalls[1].args[1], farCalls[0].args[1]);
        } else {
            EXPECT_GT(farCalls[1].args[1], farCalls[0].args[1]);
        }
        TearDown();
    }
}

TEST_F(Beams, AFeatheredStartConvergesToAQuarter)
{
    AutoBeam({ N(0, 5), N(120, 5), N(240, 5), N(360, 5) });
    CBeam* beam = BeamsIn().at(0);
    ASSERT_EQ(beam->SegmentsInRecord(), 2);
    Draw(beam);
    const auto plain = m_artist.CallsOf("DrawBeam");
    // The plain beam gives the full distance between primary and secondary. It carries a sign, so
    // the feathered distances are compared in direction as well as in size.
    const int spacing = plain[1].args[1] - plain[0].args[1];
    beam->ToggleFeather(false);
    Draw(beam);
    const auto feathered = m_artist.CallsOf("DrawBeam");
    // args[1] is the y at the beam's start and args[3] the y at its end. A quarter of the distance
    // at the start and all of it at the end is what makes the fan open to the right.
    EXPECT_EQ(feathered[1].args[1] - feathered[0].args[1], spacing / 4);
    EXPECT_EQ(feathered[1].args[3] - feathered[0].args[3], spacing);
}

TEST_F(Beams, DownStemsReachTheBeamsLowerEdge)
{
    AutoBeam({ N(0, 4, 5, 0, 0, false), N(240, 4, 4, 0, 0, false), N(480, 4, 5, 0, 0, false) });
    CBeam* beam = BeamsIn().at(0);
    Draw(beam);
    const auto beamsDrawn = m_artist.CallsOf("DrawBeam");
    const auto stems = m_artist.CallsOf("DrawStem");
    ASSERT_EQ(stems.size(), 3u);
    // DrawBeam gets the upper edge's end points and the thickness, so the lower edge lies one
    // thickness further down.
    const int thickness = beamsDrawn[0].args[8];
    // DrawStem(x, y1, y2, up): y2 is the stem's end.
    EXPECT_EQ(stems[0].args[2], beamsDrawn[0].args[1] + thickness);
    EXPECT_EQ(stems[2].args[2], beamsDrawn[0].args[3] + thickness);
    const auto& b = beamsDrawn[0].args;
    // An inner stem has no end point to take over. Its y is found on the beam's slanted upper edge
    // at the stem's own x, and it stops one unit short of the lower edge, inside the beam.
    EXPECT_EQ(stems[1].args[2], InterpolateY(b[0], b[1], b[2], b[3], stems[1].args[0]) + thickness - 1);
}

// An artist whose stems grow with the note size, as a printer's stem glyph does.
class SizedStemArtist : public RecordingArtist {
public:
    // Lets the base class answer first and then replaces the stem width by a quarter of the note
    // size, at least 1. Size 0 gives width 1. The new width has to reach both the member and the
    // caller's output.
    int CalcNoteMetrics(SHORT* headOut, SHORT* stemOut, int thickness, int size) override
    {
        const int t = RecordingArtist::CalcNoteMetrics(headOut, stemOut, thickness, size);
        m_stemWidth = static_cast<int16_t>(size != 0 ? std::max(1, size / 4) : 1);
        if (stemOut != nullptr) {
            *stemOut = m_stemWidth;
        }
        return t;
    }
    void DrawStem(int x, int y1, int y2, bool up) override
    {
        // The width in force at the moment of the call is noted, which shows whether the beam set
        // the right one for this stem and not merely at some point.
        widths.push_back(GetStemWidth());
        RecordingArtist::DrawStem(x, y1, y2, up);
    }
    std::vector<int> widths;
};

TEST_F(Beams, EachBeamedStemTakesItsOwnNotesWidth)
{
    // This note has half the size of the other member, so its stem must come out narrower under
    // the artist above.
    const fixture::Bytes small = Note(
        { .time = 240, .pos = 120, .value = 4, .stemUp = true, .sizePercent = 50, .heads = { HeadSpec { .line = -3 } } });
    AutoBeam({ N(0, 4), small });
    CBeam* beam = BeamsIn().at(0);
    SizedStemArtist artist;
    Current().artist = &artist;
    // PrepareDraw and DrawItem are called directly because the local artist, not the fixture's,
    // has to receive the stems.
    beam->PrepareDraw();
    beam->DrawItem();
    ASSERT_EQ(artist.widths.size(), 2u);
    const int beamWidth = artist.widths[0];
    EXPECT_LT(artist.widths[1], beamWidth) << "the half-size note's stem";
    // The beam changes the artist's width for the small note and must set it back, or whatever is
    // drawn next would inherit the narrow stem.
    EXPECT_EQ(artist.GetStemWidth(), beamWidth) << "the beam's own width afterwards";
    Current().artist = &m_artist;
}

TEST_F(Beams, ABeamPastTheLastMeasureEndsAtItsRightEdge)
{
    fixture::AddTrackItems(Score(), 0, 3, { N(1200, 4), N(1440, 4) });
    BeamEngine& engine = GetBeamEngine();
    TrkBar(3)->SetContext();
    engine.Begin(TrkBar(3), false, 0);
    for (CBarItem* n : NotesIn(3)) {
        engine.AddNote(n, TrkBar(3));
    }
    ASSERT_TRUE(engine.MakeBeams(false));
    CBeam* beam = BeamsIn(3).at(0);
    // Moves the stored end two measures on, past the last one the score has, as a damaged or
    // outdated record could.
    beam->SetEnd(2, 100);
    TrkBar(3)->SetContext();
    Current().artist = &m_artist;
    CPoint start;
    CPoint end;
    beam->GetEndPoints(&start, &end);
    // GetEndPoints does more than compute: it also corrects the stored end to the beam's own
    // measure at position 1023. The record is therefore checked after the call.
    EXPECT_EQ(beam->GetEndBar(), 0);
    EXPECT_EQ(beam->GetEndPos(), 1023);
    EXPECT_GE(end.x, X(1023, 3));
}

// A beam from the last measure of the first system into the first of the second: on the second system its row
// comes in from the left, and the stem of the note there stands over that note.
class BeamsOverASystemBreak : public Beams {
protected:
    // Builds the beam with two members in measure index 1 and one in index 2, and leaves the first
    // measure current for drawing or dragging.
    CBeam* MakeBeam()
    {
        fixture::AddTrackItems(Score(), 0, 1, { N(1440, 4, -3), N(1680, 4, -3) });
        fixture::AddTrackItems(Score(), 0, 2, { N(0, 4, -3) });
        BeamEngine& engine = GetBeamEngine();
        TrkBar(1)->SetContext();
        engine.Begin(TrkBar(1), false, 0);
        for (int bar = 1; bar < 3; ++bar) {
            for (CBarItem* n : NotesIn(bar)) {
                engine.AddNote(n, TrkBar(bar));
            }
        }
        // EXPECT is used here because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(engine.MakeBeams(false));
        CBeam* beam = BeamsIn(1).at(0);
        EXPECT_EQ(beam->GetEndBar(), 1);
        TrkBar(1)->SetContext();
        Current().artist = &m_artist;
        return beam;
    }
};

TEST_F(BeamsOverASystemBreak, TheLaterSystemShowsTheRowsEnd)
{
    CBeam* beam = MakeBeam();
    // Makes sure that the two measures really lie on different systems. On one system the beam
    // would be drawn once and the checks below would mean nothing.
    ASSERT_NE(Score().GetBar(1)->GetLineIndex(), Score().GetBar(2)->GetLineIndex());
    Draw(beam);
    const auto beams = m_artist.CallsOf("DrawBeam");
    // One call per system: the first for the part up to the break, the second for the part that
    // comes in from the left.
    ASSERT_EQ(beams.size(), 2u);
    // Drawn on the second system the beam ends over the note of measure 3 and starts left of the system.
    const int32_t noteX = X(0, 2);
    const auto& later = beams[1].args;
    EXPECT_GE(later[2], noteX);
    EXPECT_LE(later[2], noteX + 20);
    EXPECT_LT(later[0], Score().GetBar(2)->GetLeft());
    // The later note's stem is drawn there, on its own system's staff.
    const CStaff* lower = Score().GetLine(1)->GetStaff(0);
    RECT staff;
    lower->GetStaffRect(staff);
    bool found = false;
    for (const auto& call : m_artist.CallsOf("DrawStem")) {
        // The stem has to be within 20 of the note's x and start near the lower staff. Checking
        // the height matters because a stem drawn at the right x on the upper system would
        // otherwise pass.
        if (call.args[0] >= noteX && call.args[0] <= noteX + 20 && call.args[1] > staff.top - 40 &&
            call.args[1] < staff.bottom + 40) {
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(BeamsOverASystemBreak, AFinishedDragRepaintsTheLaterSystem)
{
    CBeam* beam = MakeBeam();
    // The recorder must be there before the drag ends, since it collects the areas that EndDrag
    // asks to be repainted.
    RepaintRecorder repaints(*m_doc);
    CDragState state;
    state.moved = true;
    // Changing the fine offset stands in for the mouse movement; EndDrag then finds a beam that
    // lies elsewhere than before.
    beam->SetStartFine(beam->GetStartFine() - 60);
    beam->EndDrag(&state);
    const CStaff* lower = Score().GetLine(1)->GetStaff(0);
    RECT staff;
    lower->GetStaffRect(staff);
    // A point on the later note's head on the second system. At least one repainted area has to
    // contain it, or the old stem and beam end would stay on the screen there.
    const POINT note { X(0, 2), lower->StaffPosToY(-3) };
    bool repainted = false;
    for (const RepaintRecorder::Area& area : repaints.Areas()) {
        repainted = repainted || area.rect.PtInRect(note);
    }
    EXPECT_TRUE(repainted);
}

/// Drags

TEST_F(Beams, TremoloEndDragNeverTurnsPositive)
{
    fixture::AddTrackItems(Score(), 0, 0, { N(0, 2), N(960, 2) });
    BeamEngine& engine = GetBeamEngine();
    TrkBar()->SetContext();
    engine.Begin(TrkBar(), false, 2);
    for (CBarItem* n : NotesIn()) {
        engine.AddNote(n, TrkBar());
    }
    ASSERT_TRUE(engine.MakeBeams(false));
    CBeam* beam = BeamsIn().at(0);
    TrkBar()->SetContext();
    Current().handleHit = 2;
    CDragState state;
    // The drag goes far to the right, well beyond the 120 by which a tremolo segment is drawn in.
    state.dx = 500;
    beam->DragMove(&state);
    beam = BeamsIn().at(0);
    for (int i = 0; i < beam->SegmentsInRecord(); ++i) {
        // The end offset may shrink to 0 but not pass it; a positive one would carry the segment
        // beyond the stem of the second note.
        EXPECT_LE(LoadI16(beam->Segment(i) + BeamSegment::kEndX), 0) << i;
    }
}

TEST_F(Beams, ADropAtEqualHeightsStoresEqualLines)
{
    AutoBeam({ N(0, 4, -6), N(240, 4, -4), N(480, 4, -2) });
    CBeam* beam = BeamsIn().at(0);
    // The test needs a sloping beam to begin with, or equal lines at the end would prove nothing.
    ASSERT_NE(beam->GetStartLine(), beam->GetEndLine());
    // Drag the start to the end's height.
    CPoint start;
    CPoint end;
    beam->GetEndPoints(&start, &end);
    // Line and fine offset together make the height, so both are copied from the end. EndDrag then
    // works the stored values out from the heights again and must not round the two ends
    // differently.
    beam->SetStartLine(beam->GetEndLine());
    beam->SetStartFine(beam->GetEndFine());
    CDragState state;
    state.moved = true;
    beam->EndDrag(&state);
    EXPECT_EQ(beam->GetStartLine(), beam->GetEndLine());
    EXPECT_EQ(beam->GetStartFine(), beam->GetEndFine());
}

TEST_F(Beams, NudgingMovesTheLineByAPixelAndNarrowsTremoloSegments)
{
    fixture::AddTrackItems(Score(), 0, 0, { N(0, 2), N(960, 2) });
    BeamEngine& engine = GetBeamEngine();
    TrkBar()->SetContext();
    engine.Begin(TrkBar(), false, 2);
    for (CBarItem* n : NotesIn()) {
        engine.AddNote(n, TrkBar());
    }
    ASSERT_TRUE(engine.MakeBeams(false));
    CBeam* beam = BeamsIn().at(0);
    TrkBar()->SetContext();
    Current().artist = &m_artist;
    CPoint s0;
    CPoint e0;
    beam->GetEndPoints(&s0, &e0);
    // Segment 1 is the tremolo's second level. Its extent is noted because the sideways part of
    // the nudge acts on it and not on the beam as a whole.
    const int startPos = LoadU16(beam->Segment(1) + BeamSegment::kStartPos);
    const int endPos = LoadU16(beam->Segment(1) + BeamSegment::kEndPos);
    // A positive vertical step is upward, as a note's nudge raises it.
    beam->MoveBy(1, 1);
    CPoint s1;
    CPoint e1;
    beam->GetEndPoints(&s1, &e1);
    // Both ends move by the same single pixel, so the slope stays. The smaller y means that the
    // beam went up.
    EXPECT_EQ(s1.y, s0.y - 1);
    EXPECT_EQ(e1.y, e0.y - 1);
    // The step to the right pulls both ends of the inset level inward: its start moves right and
    // its end moves left.
    EXPECT_GT(LoadU16(beam->Segment(1) + BeamSegment::kStartPos), startPos);
    EXPECT_LT(LoadU16(beam->Segment(1) + BeamSegment::kEndPos), endPos);
    // The primary keeps its extent.
    EXPECT_EQ(beam->GetPos(), 0);
}

/// The stored record

TEST_F(Beams, StoredBeamsWithoutSoundSegmentsAreRefused)
{
    // Builds the smallest record the check looks at: size, type and segment count, with zeros
    // elsewhere. The claimed count and the real size can be set against each other freely.
    auto beam = [](int segments, int storedSize) {
        fixture::Bytes r(static_cast<size_t>(storedSize), 0);
        StoreI16(r.data(), static_cast<int16_t>(storedSize));
        r[ItemRecord::kType] = kBeamItem;
        r[BeamRecord::kSegmentCount] = static_cast<BYTE>(segments);
        return r;
    };
    struct Case {
        int segments;
        int size;
        bool accepted;
    };
    // A record needs 16 bytes of header and 16 for each segment, so one segment fits 32 bytes and
    // two need 48. No segment at all is refused, and so are two that claim to fit into 32, because
    // reading the second would run past the record.
    for (const Case c : { Case { 1, 32, true }, Case { 2, 48, true }, Case { 0, 32, false }, Case { 2, 32, false } }) {
        const fixture::Bytes list = fixture::Concat({ beam(c.segments, c.size), fixture::End() });
        EXPECT_EQ(
            CheckStoredItems(list.data(), static_cast<uint32_t>(list.size()), -1, ItemListKind::trackMeasureItems) >= 0,
            c.accepted)
            << c.segments << " segments in " << c.size;
    }
}

TEST_F(Beams, RecordFieldsAndSizes)
{
    alignas(8) BYTE buffer[64] {};
    CBeam* beam = new (buffer) CBeam;
    beam->InitNew();
    EXPECT_EQ(beam->GetSize(), 32 + ItemRecord::kObjectWord);
    beam->SetSegmentCount(3);
    // The size follows from the count alone: 16 + 3 * 16 = 64, plus the object word.
    EXPECT_EQ(beam->CalcSize(), 64 + ItemRecord::kObjectWord);
    StoreU16(beam->Segment(0) + BeamSegment::kStartPos, 300);
    // A beam's position is its primary's start, so GetPos takes it from the segment. The record's
    // general position field is read after that call and has to hold the same value.
    EXPECT_EQ(beam->GetPos(), 300);
    EXPECT_EQ(LoadU16(beam->Rec() + BarItemRecord::kPos), 300);
    // One offset is negative on purpose: it must come back with its sign, although both share a
    // small field of the record.
    beam->SetStartStaffOffset(-1);
    beam->SetEndStaffOffset(2);
    EXPECT_EQ(beam->GetStartStaffOffset(), -1);
    EXPECT_EQ(beam->GetEndStaffOffset(), 2);
    EXPECT_TRUE(beam->HasStaffOffset());
    // Transposing moves the notes, so the beam's line no longer fits. The beam only marks itself
    // here; the update pass is what lays a marked beam out again.
    beam->Transpose(2, 1);
    EXPECT_TRUE(beam->GetKindByte() & BeamRecord::kRegroup);
}

TEST_F(Beams, TheFactoryKeepsAStoredBeamsSegments)
{
    // The same layout as an item in a measure: the object word first, then a 48-byte record of
    // header and two segments. In this form the size field counts the object word too.
    alignas(8) BYTE memory[ItemRecord::kObjectWord + 48] {};
    BYTE* stored = memory + ItemRecord::kObjectWord;
    StoreI16(stored, static_cast<int16_t>(sizeof memory));
    stored[ItemRecord::kType] = kBeamItem;
    stored[BeamRecord::kSegmentCount] = 2;
    stored[BeamRecord::kSegments] = 1 << BeamSegment::kLevelShift;
    StoreU16(stored + BeamRecord::kSegments + BeamSegment::kStartPos, 100);
    stored[BeamRecord::kSegments + BeamRecord::kSegmentSize] = (2 << BeamSegment::kLevelShift) | BeamSegment::kHook;
    const std::vector<BYTE> before(stored, stored + 48);
    // The factory builds the object around bytes that are already there. Anything it initialised
    // in the record would wipe the stored segments, which the comparison with the earlier copy
    // would show.
    CScoreItem* item = CreateItem(kBeamItem, memory);
    ASSERT_EQ(item->GetType(), kBeamItem);
    EXPECT_EQ(std::vector<BYTE>(stored, stored + 48), before);
    EXPECT_EQ(static_cast<CBeam*>(item)->GetSegmentCount(), 2);
    // The record's own position was left at 0, so the 100 can only come from the primary segment.
    EXPECT_EQ(item->GetPos(), 100);
}

/// Tuplets

TEST_F(Beams, TupletTextAndCommands)
{
    char text[16];
    // With the third argument true both numbers are written with a space between them, which
    // leaves room for the colon that is drawn separately. With false the second number is dropped.
    CTuplet::FormatNumber(3, 2, true, text, sizeof text);
    EXPECT_STREQ(text, "3 2");
    CTuplet::FormatNumber(16, 12, true, text, sizeof text);
    EXPECT_STREQ(text, "16 12");
    CTuplet::FormatNumber(5, 4, false, text, sizeof text);
    EXPECT_STREQ(text, "5");
    struct Case {
        int command;
        int number;
    };
    for (const Case c : { Case { CTuplet::kQuintupletCommand, 5 }, Case { CTuplet::kSeptupletCommand, 7 },
                          Case { CTuplet::kTripletCommand, 3 }, Case { 1, 3 } }) {
        // The command sets a default number shared by the whole class, so it is read back without
        // an object. Command 1 gives 3 like the triplet command.
        EXPECT_TRUE(CTuplet::SetTupletFromCommand(c.command));
        EXPECT_EQ(CTuplet::GetDefaultNumber(), c.number);
    }
}

TEST_F(Beams, ARatioDrawsItsColonAsTwoDots)
{
    fixture::AddTrackItems(Score(), 0, 0, { N(0, 4), N(240, 4), N(480, 4) });
    TrkBar()->SetContext();
    alignas(8) BYTE buffer[64] {};
    CTuplet* t = new (buffer) CTuplet;
    TupletTemplate tpl;
    tpl.ratio = 1;
    tpl.endPos = 240;
    tpl.startLine = 4;
    tpl.endLine = 4;
    t->InitTuplet(tpl);
    // Turns the item built in memory into a stored record: the object word is left out and the
    // size is reduced to match. The item can then be added to the measure like any other.
    fixture::Bytes record(buffer + ItemRecord::kObjectWord, buffer + t->GetSize());
    StoreI16(record.data(), static_cast<int16_t>(t->GetSize() - ItemRecord::kObjectWord));
    CBarItem* placed = Add(record);
    ASSERT_NE(placed, nullptr);
    Draw(placed);
    const auto texts = m_artist.CallsOf("DrawTextCentered");
    ASSERT_EQ(texts.size(), 1u);
    // "3 2" in the tuplet digits.
    EXPECT_EQ(texts[0].text, (std::string { '\x11', ' ', '\x10' }));
    // The space in the text leaves the colon open; it is drawn as two symbols with code 46, one
    // above the other.
    EXPECT_EQ(Symbols(46).size(), 2u);
    EXPECT_EQ(m_artist.CallsOf("DrawLine").size(), 3u);
}

// A curve's number stands at its apex: blanked in, the blank covers the apex; otherwise it sits on top of it.
TEST_F(Beams, ACurvedTupletsNumberStandsAtItsApex)
{
    for (const int style : { 1, 2 }) {
        SCOPED_TRACE(style);
        SetUp();
        fixture::AddTrackItems(Score(), 0, 0, { N(0, 4), N(240, 4), N(480, 4) });
        TrkBar()->SetContext();
        alignas(8) BYTE buffer[64] {};
        CTuplet* t = new (buffer) CTuplet;
        TupletTemplate tpl;
        tpl.style = static_cast<int16_t>(style);
        tpl.endPos = 240;
        tpl.startLine = 6;
        tpl.endLine = 6;
        t->InitTuplet(tpl);
        fixture::Bytes record(buffer + ItemRecord::kObjectWord, buffer + t->GetSize());
        StoreI16(record.data(), static_cast<int16_t>(t->GetSize() - ItemRecord::kObjectWord));
        CBarItem* placed = Add(record);
        ASSERT_NE(placed, nullptr);
        Draw(placed);
        const auto curves = m_artist.CallsOf("DrawCurve");
        const auto texts = m_artist.CallsOf("DrawTextCentered");
        ASSERT_EQ(curves.size(), 1u);
        ASSERT_EQ(texts.size(), 1u);
        // The apex of the curve through its end and control points lies three quarters of the way to the latter.
        const auto& c = curves[0].args;
        // The height of a cubic curve at its middle: the ends count once and the control points
        // three times, divided by 8. With ends at 0 and both control points at 40 this gives 240 /
        // 8 = 30, three quarters of the way.
        const int32_t apex = (c[1] + 3 * c[3] + 3 * c[5] + c[7]) / 8;
        const int32_t textY = texts[0].args[1];
        if (style == 2) {
            const auto blanks = m_artist.CallsOf("FillRect");
            ASSERT_EQ(blanks.size(), 1u);
            // args[1] and args[3] are the blank's top and bottom. The apex has to lie strictly
            // between them, or the curve would run through the number.
            EXPECT_LT(blanks[0].args[1], apex);
            EXPECT_GT(blanks[0].args[3], apex);
        } else {
            EXPECT_NEAR(textY, apex, 2);
        }
        TearDown();
    }
}

TEST_F(Beams, TupletsAreHitOnTheirLineOrByTheirHandles)
{
    fixture::AddTrackItems(Score(), 0, 0, { N(0, 4), N(240, 4), N(480, 4) });
    for (const int style : { 3, 0 }) {
        SCOPED_TRACE(style);
        TrkBar()->SetContext();
        Current().artist = &m_artist;
        alignas(8) BYTE buffer[64] {};
        CTuplet* t = new (buffer) CTuplet;
        TupletTemplate tpl;
        tpl.style = static_cast<int16_t>(style);
        tpl.endPos = 240;
        tpl.startLine = 6;
        tpl.endLine = 6;
        t->InitTuplet(tpl);
        // The item is selected first, as it is when its handles are on show, since the later hits
        // are meant for handles.
        t->Select();
        POINT p[5];
        t->GetPoints(p);
        // The middle of the line, away from the number's box.
        const int32_t x = p[1].x + (p[2].x - p[1].x) / 4;
        // Style 3 has a line to hit, style 0 shows the number only. The same point therefore has
        // to miss in the second pass.
        EXPECT_EQ(t->HitTest(x, p[1].y) != FALSE, style == 3);
        if (style == 3) {
            EXPECT_EQ(Current().handleHit, CTieType::kWholeItem);
        }
        EXPECT_FALSE(t->HitTest(x, p[1].y + 20));
        ASSERT_TRUE(t->HitTest(p[4].x, p[4].y - 2));
        // The handle index tells the drag code what was grabbed: 4 is the number and 0 the start
        // of the line.
        EXPECT_EQ(Current().handleHit, 4);
        ASSERT_TRUE(t->HitTest(p[0].x, p[0].y));
        EXPECT_EQ(Current().handleHit, 0);
    }
}

TEST_F(Beams, ADraggedTupletKeepsItsPlaceAndMovesByItsOffsets)
{
    fixture::AddTrackItems(Score(), 0, 0, { N(0, 4), N(240, 4), N(480, 4), N(960, 4) });
    TupletTemplate tpl;
    tpl.endPos = 240;
    TrkBar()->SetContext();
    ASSERT_TRUE(TrkBar()->AddTuplet(tpl));
    CBarItem* tuplet = nullptr;
    for (CBarItem* item : TrkBar()->LiveItems()) {
        tuplet = item->GetType() == kTupletItem ? item : tuplet;
    }
    ASSERT_NE(tuplet, nullptr);
    const int16_t startX = static_cast<CTuplet*>(tuplet)->GetStartX();
    TrkBar()->SetContext();
    Current().artist = &m_artist;
    Current().handleHit = CTieType::kWholeItem;
    CDragState state;
    // The shift is large enough to carry the bracket over the following notes. A drag that
    // attached it to notes again would change its positions, which the checks below rule out.
    state.dx = 600;
    state.moved = true;
    tuplet->DragMove(&state);
    tuplet->EndDrag(&state);
    EXPECT_EQ(tuplet->GetPos(), 0);
    EXPECT_EQ(tuplet->GetEndPos(), 240);
    EXPECT_EQ(tuplet->GetTime(), 0);
    // The whole drag goes into the start offset, unscaled: 600 moved is 600 stored.
    EXPECT_EQ(static_cast<CTuplet*>(tuplet)->GetStartX(), startX + 600);
}

TEST_F(Beams, TupletBracketOnAStaffLineMovesIntoTheSpaceAndFlipsBack)
{
    fixture::AddTrackItems(Score(), 0, 0,
                           { N(0, 4, 0, 0, 0, false), N(240, 4, 0, 0, 0, false), N(480, 4, 0, 0, 0, false) });
    TrkBar()->SetContext();
    alignas(8) BYTE buffer[64] {};
    CTuplet* t = new (buffer) CTuplet;
    TupletTemplate tpl;
    tpl.endPos = 240;
    tpl.height = 120;
    t->InitTuplet(tpl);
    // A copy from before the flips. The heights and offsets must come back to these values after
    // two flips, so that repeated flipping does not make the bracket wander.
    fixture::Bytes before(buffer, buffer + t->GetSize());
    t->Flip(0);
    t->Flip(0);
    const int16_t start = t->GetStartLine();
    EXPECT_EQ(LoadI16(t->Rec() + TupletRecord::kHeight), 120);
    EXPECT_EQ(LoadI16(t->Rec() + TupletRecord::kNumberY),
              LoadI16(before.data() + ItemRecord::kObjectWord + TupletRecord::kNumberY));
    EXPECT_EQ(t->GetStartY(), LoadI16(before.data() + ItemRecord::kObjectWord + SpannerRecord::kStartY));
    EXPECT_EQ(t->GetEndY(), LoadI16(before.data() + ItemRecord::kObjectWord + SpannerRecord::kEndY));
    // The notes attach on line 2, a staff line: the upward bracket moves into the space above it.
    EXPECT_EQ(start, 3);
    EXPECT_EQ(t->GetEndLine(), 3);

    // Over a single note there is no line to lay it along: a flip leaves it as it is.
    tpl.endPos = 0;
    t->InitTuplet(tpl);
    const fixture::Bytes single(buffer, buffer + t->GetSize());
    t->Flip(0);
    // The complete bytes are compared, so a flip that returned early but had already changed a
    // field would be noticed.
    EXPECT_EQ(fixture::Bytes(buffer, buffer + t->GetSize()), single);
}

/// Notes and their beams

TEST_F(Beams, NotesFindTheirBeamAndAttachBeyondIt)
{
    fixture::AddTrackItems(Score(), 0, 0, { N(960, 4, -6), N(1440, 4, -4) });
    fixture::AddTrackItems(Score(), 0, 1, { N(0, 4, -2) });
    BeamEngine& engine = GetBeamEngine();
    TrkBar(0)->SetContext();
    engine.Begin(TrkBar(0), false, 0);
    for (CBarItem* n : NotesIn(0)) {
        engine.AddNote(n, TrkBar(0));
    }
    engine.AddNote(NotesIn(1)[0], TrkBar(1));
    ASSERT_TRUE(engine.MakeBeams(false));
    CBeam* beam = BeamsIn(0).at(0);
    // The note in the next measure finds the beam one measure back.
    CNote* later = static_cast<CNote*>(NotesIn(1)[0]);
    // Set to a value the search cannot give, like the null in the context, so that the checks see
    // what FindBeam itself wrote.
    int16_t back = -1;
    Current().foundTrkBar = nullptr;
    EXPECT_EQ(TrkBar(1)->FindBeam(later, &back), beam);
    // The beam is stored one measure earlier than the note. The search reports that distance and
    // leaves the measure holding the beam in the context.
    EXPECT_EQ(back, 1);
    EXPECT_EQ(Current().foundTrkBar, TrkBar(0));
    // Up stems: one step above the beam's line at the note.
    TrkBar(0)->SetContext();
    CNote* first = static_cast<CNote*>(NotesIn(0)[0]);
    ASSERT_TRUE(first->IsStemUp());
    EXPECT_EQ(first->CalcAttachLine(true), beam->GetStartLine() + 1);
    // The attach line of the later note is asked for with its own measure current, while the beam
    // it depends on lies in the one before.
    TrkBar(1)->SetContext();
    EXPECT_EQ(later->CalcAttachLine(true), beam->GetEndLine() + 1);
}

TEST_F(Beams, MovingANoteMovesItsBeamEntries)
{
    AutoBeam({ N(0, 5), N(120, 5), N(240, 5), N(360, 5) });
    CBeam* beam = BeamsIn().at(0);
    ASSERT_EQ(beam->SegmentsInRecord(), 2);
    CBarItem* last = NotesIn().back();
    // The last sixteenth moves from position 180 to 200. The primary and the secondary both end at
    // this note, so both entries have to follow; a stale one would no longer match a note.
    last->MoveToPos(200);
    beam = BeamsIn().at(0);
    EXPECT_EQ(beam->GetEndPos(), 200);
    EXPECT_EQ(LoadU16(beam->Segment(1) + BeamSegment::kEndPos), 200);
    CBarItem* first = NotesIn().front();
    first->MoveToPos(10);
    beam = BeamsIn().at(0);
    EXPECT_EQ(beam->GetPos(), 10);
    EXPECT_EQ(LoadU16(beam->Segment(1) + BeamSegment::kStartPos), 10);
    // Moving a note corrects the positions at once but leaves the line and grouping to the update
    // pass, which this mark asks for.
    EXPECT_TRUE(beam->GetKindByte() & BeamRecord::kRegroup);
}

TEST_F(Beams, MovingAHeadToAnotherStaffMovesTheBeamEnd)
{
    AutoBeam({ N(0, 4, -3), N(240, 4, -3) });
    CBeam* beam = BeamsIn().at(0);
    const int startLine = beam->GetStartLine();
    CRawNote* first = static_cast<CRawNote*>(NotesIn().front());
    const int oldLine = first->GetHeadLine(0);
    // Head 0 goes to the next staff. Its line number changes with it, because lines are counted on
    // the staff the head stands on, and the beam's start has to change by the same amount to stay
    // at its height.
    first->MoveHeadStaff(0, 1);
    beam = BeamsIn().at(0);
    EXPECT_EQ(beam->GetStartStaffOffset(), 1);
    EXPECT_EQ(beam->GetStartLine() - startLine, static_cast<CRawNote*>(NotesIn().front())->GetHeadLine(0) - oldLine);
    // The second note did not move, so the end of the beam must still belong to the first staff.
    EXPECT_EQ(beam->GetEndStaffOffset(), 0);
}

TEST_F(Beams, DeletingATupletClearsItsMembersAndRebuildsTheVoice)
{
    fixture::AddTrackItems(Score(), 0, 0,
                           { N(0, 4, -3, 0, 3), N(160, 4, -3, 0, 3), N(320, 4, -3, 0, 3), N(480, 4, -3, 0, 3),
                             N(640, 4, -3, 0, 3), N(800, 4, -3, 0, 3) });
    CTrkBar* bar = TrkBar();
    bar->SetContext();
    TupletTemplate a;
    a.startPos = 0;
    // Position 160 is the third note's, time 320 halved. The second tuplet runs from the fourth
    // note at 240 to the sixth at 400, so the two share no member.
    a.endPos = 160;
    TupletTemplate b;
    b.time = 480;
    b.startPos = 240;
    b.endPos = 400;
    ASSERT_TRUE(bar->AddTuplet(a));
    ASSERT_TRUE(bar->AddTuplet(b));
    // Reads the flags from the notes anew on each call, so the same lambda serves before and after
    // the deletion.
    auto inTuplet = [&] {
        std::vector<bool> flags;
        for (CBarItem* n : NotesIn()) {
            flags.push_back((n->Rec()[NoteRecord::kShape] & NoteRecord::kInTuplet) != 0);
        }
        return flags;
    };
    EXPECT_EQ(inTuplet(), (std::vector<bool> { true, true, true, true, true, true }));
    CBarItem* first = nullptr;
    for (CBarItem* item : bar->LiveItems()) {
        if (item->GetType() == kTupletItem && item->GetPos() == 0) {
            first = item;
        }
    }
    ASSERT_NE(first, nullptr);
    bar->SetContext();
    first->Delete();
    EXPECT_TRUE(first->IsRemoved());
    // Only the members of the deleted tuplet lose the flag. The second triplet is in the same
    // voice and must come through the rebuild unchanged.
    EXPECT_EQ(inTuplet(), (std::vector<bool> { false, false, false, true, true, true }));
}

TEST_F(Beams, TupletSpansFromTheirMembers)
{
    fixture::AddTrackItems(Score(), 0, 0, { R(0, 4), R(160, 4), N(320, 4, -2, 0, 0, true), N(480, 5, 2) });
    std::vector<CBarItem*> items = NotesIn();
    TupletTemplate t;
    t.first = 5;
    t.second = 4;
    // No members: nothing is divided and the template keeps its numbers.
    SetupTupletSpan(items.data(), 0, &t);
    EXPECT_EQ(t.unitValue, 0);
    EXPECT_EQ(t.first, 5);
    // Rests only: the first member's line stands in for the missing note.
    TrkBar()->SetContext();
    // The same template is used again, so the numbers 5 and 4 set at the start carry through to
    // the last check.
    SetupTupletSpan(items.data(), 2, &t);
    EXPECT_EQ(t.startLine, items[0]->GetLine());
    EXPECT_EQ(t.endPos, items[1]->GetPos());
    EXPECT_EQ(t.unitValue, 4);
    // Notes give the lines, the side and the members' numbers.
    SetupTupletSpan(items.data(), 4, &t);
    // The first two members are rests, so the line comes from the third, the first real note, and
    // is taken where its stem attaches.
    EXPECT_EQ(t.startLine, static_cast<CNote*>(items[2])->CalcAttachLine(true));
    EXPECT_EQ(t.bracketSide, 1);
    EXPECT_EQ(t.time, 0);
    for (CBarItem* m : items) {
        // The numbers and the flag go onto the rests as well as the notes, because a rest inside a
        // tuplet is shortened just the same.
        EXPECT_EQ(m->Rec()[NoteRecord::kTupletCount], 5);
        EXPECT_EQ(m->Rec()[NoteRecord::kTupletNormal], 4);
        EXPECT_TRUE(m->Rec()[NoteRecord::kShape] & NoteRecord::kInTuplet);
    }
}

// A bracketed triplet of quarters stands on its first note's stem side: over stems pointing down its bracket opens
// upward from below the notes and its number stands under the bracket, clear of the heads; over stems pointing up
// it stands above them.
TEST_F(Beams, ABracketedTupletStandsClearOfItsNotesOnTheirStemSide)
{
    for (const bool up : { false, true }) {
        SCOPED_TRACE(up ? "stems up" : "stems down");
        SetUp();
        // Low notes get stems up and high ones stems down, so in both passes the stems cross the
        // middle of the staff, as in ordinary writing.
        const int line = up ? -4 : 4;
        fixture::AddTrackItems(Score(), 0, 0,
                               { N(0, 3, line, 0, 3, up), N(320, 3, line, 0, 3, up), N(640, 3, line, 0, 3, up) });
        TrkBar()->SetContext();
        std::vector<CBarItem*> members = NotesIn();
        TupletTemplate t;
        t.first = 3;
        t.second = 2;
        SetupTupletSpan(members.data(), static_cast<int>(members.size()), &t);
        // The sign of the height carries the bracket's direction: positive for one above the notes
        // and not positive for one below.
        EXPECT_EQ(t.height > 0, up);
        ASSERT_TRUE(TrkBar()->AddTuplet(t));
        TrkBar()->SetContext();
        Current().artist = &m_artist;
        CTuplet* tuplet = nullptr;
        for (CBarItem* item : TrkBar()->LiveItems()) {
            if (item->GetType() == kTupletItem) {
                tuplet = static_cast<CTuplet*>(item);
            }
        }
        ASSERT_NE(tuplet, nullptr);
        EXPECT_EQ(tuplet->IsUpward() != FALSE, up);
        CRect number;
        tuplet->GetNumberRect(&number);
        ASSERT_FALSE(number.IsRectEmpty());
        for (CBarItem* note : NotesIn()) {
            CRect r;
            note->GetRect(&r);
            // An item's rectangle may come with its edges swapped. Without this step top and
            // bottom could not be compared with those of the number.
            r.NormalizeRect();
            ASSERT_FALSE(r.IsRectEmpty());
            if (up) {
                // Since y grows downward, the number's bottom must not be greater than the note's
                // top; for stems down the test is the other way round. Each member is checked,
                // since a slanted bracket could clear one and cut into another.
                EXPECT_LE(number.bottom, r.top) << "the number stands over the stems";
            } else {
                EXPECT_GE(number.top, r.bottom) << "the number stands under the stems";
            }
        }
    }
}

} // namespace
