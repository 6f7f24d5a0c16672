/*
 * Checks how a chord is laid out and what is derived from it: head order, sides of the stem, dots,
 * accidental columns, stem length and direction, attach lines, tie sides and the exact stored
 * bytes. Cases are described as a NoteSpec, turned into a record, wrapped in an ItemFixture and
 * queried through CNote. Layout rewrites the record in place, so the tests that need sorted heads
 * call it first, while others write their heads in the order they need. Layout also depends on
 * shared engraving settings and on a flag that keeps accidental offsets, which the NoteLayout
 * fixture resets around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/KeyClefTables.h"
#include "score/CPreferences.h"
#include "score/CTrkBar.h"
#include "tests/support/ItemBuilders.h"

namespace {

using fixture::HeadSpec;
using fixture::ItemFixture;
using fixture::NoteSpec;

// The accidental gap of the default engraving settings.
constexpr int kGap = 1;

// The side is -1 for a head moved left of its normal place, 1 for one moved right and 0 for one
// left there. The dot offset counts staff steps from the head's own line.
struct HeadResult {
    int line, side, dotOffset, accDistance;
};

NoteSpec Chord(std::vector<int> lines, bool stemUp, BYTE value = 3)
{
    NoteSpec spec;
    spec.stemUp = stemUp;
    spec.value = value;
    // The chord must hold just the given lines, so whatever heads a new spec starts with are
    // dropped.
    spec.heads.clear();
    for (int line : lines)
        spec.heads.push_back(HeadSpec { .line = static_cast<int8_t>(line) });
    return spec;
}

// Makes a head whose accidental is shown. A case that needs a hidden accidental fills in a
// HeadSpec itself and leaves accShown alone.
HeadSpec Acc(int line, int code, bool parens = false)
{
    return HeadSpec { .line = static_cast<int8_t>(line), .accidental = code, .accShown = true, .accParens = parens };
}

std::vector<HeadResult> HeadsOf(CNote* note)
{
    std::vector<HeadResult> r;
    for (int h = 0; h < note->GetHeadCount(); ++h)
        r.push_back(
            { note->GetHeadLine(h), note->GetHeadSide(h), note->GetHeadDotOffset(h), note->GetHeadAccDistance(h) });
    return r;
}

void ExpectHeads(CNote* note, const std::vector<HeadResult>& expected, const std::string& name)
{
    const std::vector<HeadResult> got = HeadsOf(note);
    // A failed ASSERT leaves this helper alone, not the test that called it. It stops the loop
    // below from indexing past the end of the expected heads.
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t h = 0; h < got.size(); ++h) {
        EXPECT_EQ(got[h].line, expected[h].line) << name << " head " << h;
        EXPECT_EQ(got[h].side, expected[h].side) << name << " head " << h;
        EXPECT_EQ(got[h].dotOffset, expected[h].dotOffset) << name << " head " << h;
        EXPECT_EQ(got[h].accDistance, expected[h].accDistance) << name << " head " << h;
    }
}

// Reads the stored bit that says some head stands right of the stem, so the tests can compare it
// with the sides Layout gave to the heads.
bool RightSide(CNote* note)
{
    return (LoadU8(note->Rec() + NoteRecord::kShape) & NoteRecord::kRightSide) != 0;
}

// Layout reads settings shared by the whole program. Each test starts from the defaults, and the
// keep flag is cleared at the end too, so that a test which sets it does not change the layout in
// later ones.
class NoteLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetPreferences().SetDefaults();
        SetCurrentEngraving(nullptr);
        g_keepAccidentalOffsets = false;
    }
    void TearDown() override { g_keepAccidentalOffsets = false; }
};

// Head order, sides of the stem and dot offsets for chords of seconds and unisons.
TEST_F(NoteLayout, SecondsAndDotsOnEitherSideOfTheStem)
{
    struct Case {
        const char* name;
        NoteSpec spec;
        std::vector<HeadResult> heads; // after layout, head 0 first
        bool rightSide;
    };
    // Layout puts head 0 at the top for a down stem and at the bottom for an up stem. In the
    // cluster 3, 2, 1 the head on 2 steps aside from 3, and 1 stays because its neighbour has
    // already moved. A dot on a line goes to the space above, but for 3 over 2 that space is
    // taken, so the dot of 2 goes down to space 1. Without accidentals, a single head still gets
    // the gap as its distance while the heads of a chord get 0.
    const std::vector<Case> cases = {
        { "single head on a line", Chord({ 0 }, false), { { 0, 0, 1, kGap } }, false },
        { "single head in a space", Chord({ 1 }, true), { { 1, 0, 0, kGap } }, false },
        { "second, stem down: lower head left", Chord({ 2, 3 }, false), { { 3, 0, 0, 0 }, { 2, -1, -1, 0 } }, false },
        { "second, stem up: upper head right", Chord({ 3, 2 }, true), { { 2, 0, -1, 0 }, { 3, 1, 0, 0 } }, true },
        { "cluster, stem down",
          Chord({ 1, 3, 2 }, false),
          { { 3, 0, 0, 0 }, { 2, -1, -1, 0 }, { 1, 0, 0, 0 } },
          false },
        { "cluster, stem up", Chord({ 3, 1, 2 }, true), { { 1, 0, 0, 0 }, { 2, 1, 1, 0 }, { 3, 0, 0, 0 } }, true },
        { "unison, stem down", Chord({ 4, 4 }, false), { { 4, 0, 1, 0 }, { 4, -1, -1, 0 } }, false },
        { "run of four steps alternates",
          Chord({ -1, 0, 1, 2 }, false),
          { { 2, 0, 1, 0 }, { 1, -1, 0, 0 }, { 0, 0, 1, 0 }, { -1, -1, 0, 0 } },
          false },
        { "a third keeps both heads in place", Chord({ 0, 2 }, true), { { 0, 0, 1, 0 }, { 2, 0, 1, 0 } }, false },
    };
    for (const Case& c : cases) {
        ItemFixture item(fixture::Note(c.spec));
        CNote* note = item.As<CNote>();
        note->Layout();
        ExpectHeads(note, c.heads, c.name);
        EXPECT_EQ(RightSide(note), c.rightSide) << c.name;
    }
}

// Heads on one line and staff compare equal: sorting moves the others around them and keeps their own order.
TEST_F(NoteLayout, HeadsOnOneLineKeepTheirOrderWhileTheOthersMove)
{
    for (const bool up : { false, true }) {
        NoteSpec spec = Chord({}, up);
        spec.heads = { HeadSpec { .line = 4, .key = 71 }, HeadSpec { .line = 4, .key = 70 },
                       HeadSpec { .line = static_cast<int8_t>(up ? 2 : 6), .key = 60 },
                       HeadSpec { .line = 4, .key = 72 } };
        ItemFixture item(fixture::Note(spec));
        CNote* note = item.As<CNote>();
        note->Layout();
        std::vector<int> keys;
        for (int h = 0; h < note->GetHeadCount(); ++h)
            keys.push_back(note->GetHeadKey(h));
        EXPECT_EQ(keys, (std::vector<int> { 60, 71, 70, 72 })) << (up ? "stem up" : "stem down");
    }
}

TEST_F(NoteLayout, HeadsOnOtherStavesAndHiddenHeadsSortApart)
{
    NoteSpec spec = Chord({}, false);
    // The hidden head comes first in the record and lies on the highest line, so neither its place
    // nor its line can explain why it ends up last.
    spec.heads = { HeadSpec { .line = 2, .shapeBits = HeadRecord::kHidden }, HeadSpec { .line = -2, .staffOffset = 1 },
                   HeadSpec { .line = 0 }, HeadSpec { .line = 1, .staffOffset = 1 } };
    ItemFixture item(fixture::Note(spec));
    CNote* note = item.As<CNote>();
    note->Layout();
    // Down stem: the top staff first (offset ascending), highest line first; the hidden head last.
    EXPECT_EQ(note->GetHeadLine(0), 0);
    EXPECT_EQ(note->GetHeadStaffOffset(1), 1);
    EXPECT_EQ(note->GetHeadLine(1), 1);
    EXPECT_EQ(note->GetHeadLine(2), -2);
    EXPECT_TRUE(note->IsHeadHidden(3));
    // Lines 0 and 1 are a second on different staves: no head moves.
    for (int h = 0; h < 4; ++h)
        EXPECT_EQ(note->GetHeadSide(h), 0) << h;

    // The same record is sorted a second time, now from the order the first layout left. Both
    // staff and line order turn round, but the hidden head stays at the end.
    note->SetStemUp(true);
    note->Layout();
    // Up stem: the bottom staff first, lowest line first.
    EXPECT_EQ(note->GetHeadStaffOffset(0), 1);
    EXPECT_EQ(note->GetHeadLine(0), -2);
    EXPECT_EQ(note->GetHeadLine(1), 1);
    EXPECT_EQ(note->GetHeadLine(2), 0);
    EXPECT_TRUE(note->IsHeadHidden(3));
}

TEST_F(NoteLayout, AccidentalColumns)
{
    const int sharp = kAccSharp, flat = kAccFlat, natural = kAccNatural;
    struct Case {
        const char* name;
        bool stemUp;
        std::vector<HeadSpec> heads;
        std::vector<int> distances; // by line, top-down after layout
    };
    // Distances are measured leftwards from the heads. Column 0 lies at the gap, and each further
    // column adds 24, so with a gap of 1 the columns are at 1, 25 and 49. Three sharps on 0, 2 and
    // 4 are placed top first, then bottom, then middle, which gives 1, 49, 25 from the top down. A
    // natural a sixth above the bottom head lets the lower two move in by 24. Parentheses on the
    // upper of two sharps turn 1 and 25 into 4 and 49.
    const std::vector<Case> cases = {
        { "one accidental", true, { Acc(0, sharp) }, { kGap } },
        { "a single head keeps the gap alone", true, { Acc(0, sharp, true) }, { kGap } },
        { "one accidental in parentheses in a chord",
          true,
          { Acc(0, sharp, true), HeadSpec { .line = 4 } },
          { 0, 12 + kGap } },
        { "a third apart: columns 0 and 1", false, { Acc(0, sharp), Acc(2, sharp) }, { kGap, 24 + kGap } },
        { "an octave apart share column 0", false, { Acc(0, flat), Acc(7, sharp) }, { kGap, kGap } },
        { "a natural a sixth above a flat: both in column 0",
          false,
          { Acc(0, flat), Acc(5, natural) },
          { kGap, kGap } },
        { "a natural a fifth above a flat: half a column",
          false,
          { Acc(0, flat), Acc(4, natural) },
          { kGap, 12 + kGap } },
        { "a natural a fifth above a sharp: no change",
          false,
          { Acc(0, sharp), Acc(4, natural) },
          { kGap, 24 + kGap } },
        { "three: top, bottom, then middle",
          true,
          { Acc(0, sharp), Acc(2, sharp), Acc(4, sharp) },
          { kGap, 48 + kGap, 24 + kGap } },
        { "three with a natural a sixth above the bottom",
          true,
          { Acc(0, flat), Acc(3, sharp), Acc(5, natural) },
          { kGap, 48 + kGap - 24, 24 + kGap - 24 } },
        { "parentheses push the accidentals beside them left",
          false,
          { Acc(0, sharp), Acc(2, sharp, true) },
          { kGap + 3, 48 + kGap } },
        { "a head left of the stem fills column 0",
          false,
          { Acc(3, sharp), HeadSpec { .line = 2 }, Acc(-3, flat) },
          { 24 + kGap, 0, kGap } },
        { "one accidental beside a head left of the stem",
          false,
          { Acc(3, sharp), HeadSpec { .line = 2 } },
          { 24 + kGap, 0 } },
        { "one accidental on a head left of the stem",
          false,
          { HeadSpec { .line = 3 }, Acc(2, flat) },
          { 0, 24 + kGap } },
        { "an accidental not shown takes no column",
          false,
          { Acc(0, sharp), HeadSpec { .line = 2, .accidental = sharp } },
          { 0, kGap } },
    };
    for (const Case& c : cases) {
        NoteSpec spec = Chord({}, c.stemUp);
        spec.heads = c.heads;
        ItemFixture item(fixture::Note(spec));
        CNote* note = item.As<CNote>();
        note->Layout();
        ASSERT_EQ(note->GetHeadCount(), static_cast<int>(c.distances.size())) << c.name;
        for (int k = 0; k < note->GetHeadCount(); ++k) {
            // The expected distances run from the top down, but an up stem puts the lowest head
            // first. With three heads, k = 0 then reads head 2.
            const int h = c.stemUp ? note->GetHeadCount() - 1 - k : k; // top-down
            EXPECT_EQ(note->GetHeadAccDistance(h), c.distances[k]) << c.name << " head from the top " << k;
        }
    }
}

TEST_F(NoteLayout, AccidentalGapAndKeepOffsets)
{
    BYTE engraving[EngravingRecord::kSize] = {};
    // Everything else in this engraving record is zero, so the gap is its one setting that differs
    // from zero.
    StoreI16(engraving + EngravingRecord::kAccidentalGap, 4);
    SetCurrentEngraving(engraving);
    NoteSpec spec = Chord({}, false);
    spec.heads = { Acc(0, kAccSharp), Acc(2, kAccSharp) };
    ItemFixture item(fixture::Note(spec));
    CNote* note = item.As<CNote>();
    note->Layout();
    EXPECT_EQ(note->GetHeadAccDistance(0), 4);
    // The gap is added to the column and does not scale it: column 1 stays 24 wide, and 24 + 4 is
    // 28.
    EXPECT_EQ(note->GetHeadAccDistance(1), 28);
    SetCurrentEngraving(nullptr);

    // With keep-offsets set, layout leaves the distances as they are.
    note->SetHeadAccDistance(0, 77);
    note->SetHeadAccDistance(1, 5);
    g_keepAccidentalOffsets = true;
    note->Layout();
    EXPECT_EQ(note->GetHeadAccDistance(0), 77);
    EXPECT_EQ(note->GetHeadAccDistance(1), 5);
}

TEST_F(NoteLayout, ExtraSideStepOnlyWhileBeamedAndFlagsItSets)
{
    NoteSpec spec = Chord({}, false);
    spec.beamed = true;
    spec.state = NoteRecord::kNeedsLayout;
    spec.rightSide = true;
    spec.heads = { HeadSpec { .line = 0, .tieBits = HeadRecord::kExtraShift },
                   HeadSpec { .line = -5, .shapeCode = 35 } };
    ItemFixture item(fixture::Note(spec));
    CNote* note = item.As<CNote>();
    note->Layout();
    EXPECT_EQ(note->GetHeadSide(0), -1);
    EXPECT_EQ(note->GetHeadSide(1), 0);
    EXPECT_EQ(LoadU8(note->Rec() + BarItemRecord::kKindByte) & NoteRecord::kNeedsLayout, 0);
    EXPECT_FALSE(RightSide(note));
    // The shape code of the second head is what makes Layout raise this flag on the whole note;
    // the spec did not set it.
    EXPECT_NE(note->GetNoteFlags() & NoteRecord::kFretHeads, 0);

    // Without a beam the extra shift has no meaning, so Layout drops the bit itself as well as the
    // step. Beaming the note again would not bring it back.
    note->SetBeamed(FALSE);
    note->Layout();
    EXPECT_EQ(note->GetHeadSide(0), 0);
    EXPECT_EQ(LoadU8(note->GetHead(0) + HeadRecord::kTies) & HeadRecord::kExtraShift, 0);
}

TEST_F(NoteLayout, StemLengths)
{
    struct Case {
        const char* name;
        NoteSpec spec;
        int length;
    };
    // Takes the spec by value and hands back the changed copy, so a table row can set a field that
    // Chord has no argument for.
    auto with = [](NoteSpec s, auto change) {
        change(s);
        return s;
    };
    const std::vector<Case> cases = {
        { "quarter on the middle line", Chord({ 0 }, true), 14 },
        { "eighth", Chord({ 0 }, true, 4), 14 },
        { "32nd adds 2", Chord({ 0 }, true, 6), 16 },
        { "64th adds 4", Chord({ 0 }, false, 7), 18 },
        { "128th adds 6", Chord({ 0 }, true, 8), 20 },
        { "stem down chord spans its heads", Chord({ 3, 0 }, false), 20 },
        { "stem up chord spans its heads", Chord({ -2, 3 }, true), 24 },
        { "two ledger lines above, stem down: ends on the middle line", Chord({ 8 }, false), 16 },
        { "far above with a 32nd: no extra length", Chord({ 9 }, false, 6), 18 },
        { "far below, stem up", Chord({ -10 }, true, 8), 20 },
        // A wide chord's stem runs from the near head past the far one, whichever side of the staff each lies.
        { "wide chord, stem up, the far head high above", Chord({ -10, 9 }, true), 52 },
        { "wide chord, stem down, the far head low below", Chord({ 10, -9 }, false), 52 },
        { "wide chord, both heads far below, stem up", Chord({ -12, -8 }, true), 24 },
        { "a grace note is not clamped", with(Chord({ 9 }, false, 6), [](NoteSpec& s) { s.grace = true; }), 16 },
        { "the stored adjustment is added", with(Chord({ 0 }, true), [](NoteSpec& s) { s.stemAdjust = -4; }), 10 },
        { "a fixed-line note",
          with(Chord({ 6, 0 }, true, 8),
               [](NoteSpec& s) {
                   s.fixedLine = true;
                   s.stemAdjust = 3;
               }),
          17 },
        { "the last visible head is the far end",
          with(Chord({}, false),
               [](NoteSpec& s) {
                   s.heads = { HeadSpec { .line = 4 }, HeadSpec { .line = 2 },
                               HeadSpec { .line = -6, .shapeBits = HeadRecord::kHidden } };
               }),
          18 },
    };
    for (const Case& c : cases) {
        ItemFixture item(fixture::Note(c.spec));
        // Layout is not called, so the chords whose span counts are already written in its order:
        // top head first for a down stem, bottom head first for an up stem.
        EXPECT_EQ(item.As<CNote>()->CalcStemLength(), c.length) << c.name;
    }
    // A stem length adjustment keeps the direction.
    ItemFixture item(fixture::Note(Chord({ 0 }, true)));
    CNote* note = item.As<CNote>();
    // The argument is an adjustment, not a total length, and is stored with its sign.
    note->SetStemLength(-3);
    EXPECT_TRUE(note->IsStemUp());
    EXPECT_EQ(note->GetStemAdjustment(), -3);
    note->SetStemLength(63);
    EXPECT_EQ(note->GetStemAdjustment(), 63);
}

TEST_F(NoteLayout, StemDirections)
{
    struct Case {
        const char* name;
        std::vector<int> lines;
        int mode;
        bool fixedLine;
        bool up;
    };
    // Automatic direction compares the highest and the lowest head. For -1, -2 and 8 the head on 8
    // is farther from the middle, so the stem goes down although two heads lie below. If both are
    // equally far, the side with more heads decides: -4, -2 and 4 turn the stem up. With equal
    // counts, or a head on the middle line, it goes down.
    const std::vector<Case> cases = {
        { "mode 1 is up whatever the heads", { 6 }, 1, false, true },
        { "mode 2 is down whatever the heads", { -6 }, 2, false, false },
        { "automatic: above the middle line", { 2 }, 0, false, false },
        { "automatic: below the middle line", { -3 }, 0, false, true },
        { "automatic: on the middle line", { 0 }, 0, false, false },
        { "the farthest head decides", { -1, -2, 8 }, 0, false, false },
        { "balanced: down", { -4, 4 }, 0, false, false },
        { "balanced farthest heads: the counts decide", { -4, -2, 4 }, 0, false, true },
        { "the voice's setting without a track is automatic", { -3 }, 3, false, true },
        { "a fixed-line note keeps its stem", { -3 }, 1, true, false },
    };
    for (const Case& c : cases) {
        // The notes here start with the stem down, so a case that expects it up shows a real
        // change, and the fixed-line note shows that mode 1 left it alone.
        NoteSpec spec = Chord(c.lines, false);
        spec.fixedLine = c.fixedLine;
        ItemFixture item(fixture::Note(spec));
        CNote* note = item.As<CNote>();
        note->SetStemDirection(static_cast<int16_t>(c.mode), FALSE);
        EXPECT_EQ(note->IsStemUp(), c.up) << c.name;
    }
    // Turning the stem lays the chord out again: head 0 is the near end.
    ItemFixture item(fixture::Note(Chord({ 4, 0 }, false)));
    CNote* note = item.As<CNote>();
    note->SetStemDirection(1, FALSE);
    EXPECT_EQ(note->GetHeadLine(0), 0);
}

TEST_F(NoteLayout, AttachLines)
{
    struct Case {
        const char* name;
        NoteSpec spec;
        int above, below;
    };
    auto with = [](NoteSpec s, auto change) {
        change(s);
        return s;
    };
    // Attach lines are in staff steps, and a stem length of 14 is 7 steps. On the stem side the
    // result lies 1 step past the stem's end: 0 + 7 + 1 = 8. On the other side it lies 2 steps
    // past the outer head. The chord -2, 1 has a stem of 20, so it ends at -2 + 10 = 8 and
    // attaches at 9. At half size 7 steps become 3, giving 4, but the distance of 2 below the head
    // does not shrink. Notes without a stem use 2 on both sides.
    const std::vector<Case> cases = {
        { "quarter, stem up", Chord({ 0 }, true), 8, -2 },
        { "quarter, stem down", Chord({ 1 }, false), 3, -7 },
        { "chord, stem up: the stem end above", Chord({ -2, 1 }, true), 9, -4 },
        { "whole note chord: outside the heads", Chord({ 4, 0 }, false, 1), 6, -2 },
        { "half size note", with(Chord({ 0 }, true), [](NoteSpec& s) { s.sizePercent = 50; }), 4, -2 },
        { "fret note without stems", with(Chord({ 2 }, true), [](NoteSpec& s) { s.noteFlags = 0x82; }), 4, 0 },
    };
    for (const Case& c : cases) {
        ItemFixture item(fixture::Note(c.spec));
        CNote* note = item.As<CNote>();
        EXPECT_EQ(note->CalcAttachLine(true), c.above) << c.name;
        EXPECT_EQ(note->CalcAttachLine(false), c.below) << c.name;
    }
}

// A laid-out chord with marks, written out, is exactly the record built by hand.
TEST_F(NoteLayout, LaidOutChordRecordIsByteExact)
{
    NoteSpec spec = Chord({}, false);
    spec.time = 480;
    spec.pos = 256;
    spec.voice = 1;
    spec.dots = 1;
    // The heads are given as 2, 3, -1, and the expected bytes hold them as 3, 2, -1. Key, velocity
    // and play length must therefore travel with their head when Layout sorts.
    spec.heads = { HeadSpec { .line = 2, .key = 71, .playLength = 700 },
                   HeadSpec { .line = 3, .key = 72, .accidental = kAccSharp, .accShown = true, .velocity = 90 },
                   HeadSpec { .line = -1, .key = 67 } };
    spec.marks = { { 24, 12 }, { 3, 8 } };
    ItemFixture item(fixture::Note(spec));
    CNote* note = item.As<CNote>();
    note->Layout();
    // In memory the record is larger than its stored form by the object word, which Stored leaves
    // out. The stored part is 18 bytes of header, 3 heads of 16, and marks of 12 and 8: 18 + 48 +
    // 20 = 86.
    EXPECT_EQ(note->CalcSize(), 86 + ItemRecord::kObjectWord);
    // Marks follow the last head, so the first one begins at 18 + 3 * 16 = 66. Adding or removing
    // a head shifts them.
    EXPECT_EQ(note->GetMark(0) - note->Rec(), 66);

    // Numbers of two bytes are stored low byte first: time 480 is 0x01E0, and the play length 700
    // is 0x02BC.
    const fixture::Bytes expected = {
        86,
        0,
        144,
        0,
        0,
        0x20,
        0xE0,
        0x01,
        0x00,
        0x01, // size 86, note, voice 1, time 480, position 256
        0,
        0,
        0x40,
        0x34,
        0,
        0,
        0,
        3, // one dot, quarter with two marks, stem down, 3 heads
        // head 0: line 3, key 72, sharp shown, in a space, distance 24 + gap (the head below is left of it)
        0,
        0,
        0,
        0x24,
        25,
        3,
        0,
        72,
        90,
        0,
        0xE0,
        0x01,
        0,
        0,
        0,
        0,
        // head 1: line 2 left of the stem, dot below (-1)
        0,
        0x30,
        0,
        0x03,
        0,
        2,
        0,
        71,
        100,
        0,
        0xBC,
        0x02,
        0,
        0,
        0,
        0,
        // head 2: line -1, in a space
        0,
        0,
        0,
        0x00,
        0,
        0xFF,
        0,
        67,
        100,
        0,
        0xE0,
        0x01,
        0,
        0,
        0,
        0,
        // marks: code 24 of 12 bytes, code 3 of 8 bytes
        12,
        0,
        24,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        8,
        0,
        3,
        0,
        0,
        0,
        0,
        0,
    };
    EXPECT_EQ(item.Stored(), expected);
}

TEST_F(NoteLayout, RestRecordWithMarksIsByteExact)
{
    NoteSpec spec;
    spec.type = kRestItem;
    spec.time = 960;
    spec.pos = 512;
    spec.value = 2;
    spec.restLine = -2;
    spec.link = 0x02 | 0x20; // a slur starts here; drawn one staff down
    spec.marks = { { 30, 6 }, { 31, 6 } };
    ItemFixture item(fixture::Note(spec));
    CRest* rest = item.As<CRest>();
    EXPECT_EQ(rest->GetLine(), -2);
    EXPECT_EQ(rest->GetStartStaffOffset(), 1);
    EXPECT_TRUE(rest->HasSlurStartMark());
    EXPECT_EQ(rest->GetMarkCount(), 2);
    // A rest has no heads, so its marks start right after 16 bytes, and the second one follows the
    // 6 bytes of the first: 16 + 6 = 22.
    EXPECT_EQ(rest->GetMark(1) - rest->Rec(), 22);
    // The line -2 is stored as the signed byte 0xFE, and the link byte holds both bits as 0x22.
    // The size is 16 + 2 * 6 = 28.
    const fixture::Bytes expected = {
        28, 0, 128, 0, 0, 0, 0xC0, 0x03, 0x00, 0x02, 0, 0, 0, 0x24, 0xFE, 0x22, 6, 0, 30, 0, 0, 0, 6, 0, 31, 0, 0, 0,
    };
    EXPECT_EQ(item.Stored(), expected);
}

} // namespace

namespace {

TEST_F(NoteLayout, TieSides)
{
    struct Case {
        const char* name;
        std::vector<HeadSpec> heads;
        bool stemUp;
        std::vector<int> tied; // heads in the order their ties were found
        int voiceStem;
        std::vector<bool> over;
    };
    const std::vector<Case> cases = {
        { "one head, stem down: over", { { .line = 0 } }, false, { 0 }, 0, { true } },
        { "one head, stem up: under", { { .line = 0 } }, true, { 0 }, 0, { false } },
        { "outer heads: over at the top, under at the bottom",
          { { .line = 4 }, { .line = 0 } },
          false,
          { 0, 1 },
          0,
          { true, false } },
        { "inner heads by their line",
          { { .line = 6 }, { .line = 2 }, { .line = -2 }, { .line = -6 } },
          false,
          { 0, 1, 2, 3 },
          0,
          { true, true, false, false } },
        { "a left head above the middle goes under and takes the next inner heads with it",
          { { .line = 6 }, { .line = 3, .side = -1 }, { .line = 2 }, { .line = -6 } },
          false,
          { 2, 1, 0, 3 },
          0,
          { false, false, true, false } },
        { "a right head on the middle line goes over and takes the next inner heads with it",
          { { .line = -6 }, { .line = -1 }, { .line = 0, .side = 1 }, { .line = 6 } },
          true,
          { 1, 2, 0, 3 },
          0,
          { true, true, false, true } },
        { "a forced voice stem decides for chords",
          { { .line = 4 }, { .line = 0 } },
          false,
          { 0, 1 },
          2,
          { false, false } },
        { "but not for one head", { { .line = 4 } }, false, { 0 }, 1, { true } },
    };
    for (const Case& c : cases) {
        NoteSpec spec = Chord({}, c.stemUp);
        spec.heads = c.heads;
        ItemFixture item(fixture::Note(spec));
        // Layout is not run first: the cases set the sides of the heads by hand, and it would work
        // them out anew.
        EXPECT_EQ(item.As<CNote>()->DecideTieSides(c.tied, c.voiceStem), c.over) << c.name;
    }
}

TEST_F(NoteLayout, TiesOfTheTrackMeasureMarkTheirHeads)
{
    NoteSpec spec = Chord({}, false);
    spec.pos = 100;
    // The start bit is on the wrong head at first: 71 has it without a tie of its own voice, and
    // 67 lacks it although a tie names it.
    spec.heads = { { .line = 2, .key = 71, .tieBits = HeadRecord::kTieStarts }, { .line = 0, .key = 67 } };
    fixture::Bytes tie = fixture::Span({ .type = kTieItem, .pos = 100, .startLine = 0, .endLine = 0, .pairId = 67 });
    // Same position and a key the chord contains, but in voice 1. This tie must not keep the bit
    // of head 71 alive.
    fixture::Bytes otherVoice =
        fixture::Span({ .type = kTieItem, .pos = 100, .voice = 1, .startLine = 2, .endLine = 2, .pairId = 71 });
    fixture::TrkBarFixture bar({ fixture::Note(spec), tie, otherVoice });
    // SetTieDirections takes no arguments, so the measure whose ties it searches has to be made
    // current first.
    bar->SetContext();
    CNote* note = static_cast<CNote*>(fixture::Records(bar.Bar())[0]);
    note->SetTieDirections();
    // The bits are rebuilt from the ties found: the leftover one is cleared and the missing one is
    // set. Nothing has sorted the heads, so head 0 is still the one with key 71.
    EXPECT_EQ(LoadU8(note->GetHead(0) + HeadRecord::kTies) & HeadRecord::kTieStarts, 0);
    EXPECT_NE(LoadU8(note->GetHead(1) + HeadRecord::kTies) & HeadRecord::kTieStarts, 0);
    // The context is shared, so it is emptied before the measure it was set from goes away with
    // this test.
    Current() = CurrentContext {};
}

} // namespace
