/*
 * Checks the conversions between sounding pitches, spelled letters with accidentals, staff
 * positions and typed names. The first tests sweep whole ranges and compare the functions with one
 * another, and the tables after them pin fixed answers that such a comparison could not prove.
 * Letters count from 0 for C to 6 for B, pitches run from 0 to 127 with middle C at 60, and staff
 * positions move by one per letter. The tests on names share a fixture, because formatting and
 * parsing depend on global preferences for octave numbers, name style and letter case.
 */
#include <gtest/gtest.h>

#include "foundation/ResString.h"
#include "items/PitchSpelling.h"
#include "score/CPreferences.h"
#include "tests/support/KeyNumbers.h"

namespace {

// The % operator keeps the sign of a negative left operand, so the remainder is shifted and
// reduced again to land in 0 to b - 1. FloorMod(-1, 12) gives -1 + 12 = 11, which is how C flat is
// recognised as the pitch class of B. It needs a positive b.
int FloorMod(int a, int b)
{
    return ((a % b) + b) % b;
}

// Every pitch in every key: the spelling sounds the pitch, the letter is the one GetStepInKey gives, the
// accidental is one the key may write, and in every clef the pitch's staff position and written accidental
// give the pitch back.
TEST(PitchSpelling, EveryPitchInEveryKeyAndClefRoundTrips)
{
    for (int key = 0; key < kKeyCount; ++key) {
        for (int pitch = 0; pitch <= 127; ++pitch) {
            const SpelledNote note = SpellPitchInKey(pitch, key);
            const std::string where = "key " + std::to_string(key) + " pitch " + std::to_string(pitch);
            // These two checks stop the test when they fail, because step is used below as an
            // index into kLetterSemitones.
            ASSERT_GE(note.step, 0) << where;
            ASSERT_LT(note.step, 7) << where;
            EXPECT_EQ(note.step, GetStepInKey(pitch, key)) << where;
            const int keyWrites = GetKeyAccidental(pitch, key);
            // When the key writes no sign, the spelled accidental must be the one the key
            // signature gives the letter. Pitch 70 in B flat major is spelled with a flat although
            // none is written, whereas 65 in G major needs a written natural.
            EXPECT_EQ(note.accidental, keyWrites != kAccNone ? keyWrites : GetDegreeAccidental(note.step, key))
                << where;
            // The sum may leave the octave: 59 in C flat major is C with a flat, 0 - 1 = -1, and
            // 60 in C sharp major is B with a sharp, 11 + 1 = 12. Both sides are therefore
            // compared as pitch classes.
            const int sounds = kLetterSemitones[note.step] + GetAccidentalAlteration(note.accidental);
            EXPECT_EQ(FloorMod(sounds, 12), pitch % 12) << where;

            const int written = GetKeyAccidental(pitch, key);
            for (int clef = 0; clef < kClefKindCount; ++clef) {
                const int position = PitchToStaffPosition(pitch, clef, key);
                const std::string at = where + " clef " + std::to_string(clef);
                // The position carries the spelled letter, within a double accidental of the pitch.
                EXPECT_EQ(FloorMod(position - GetClefMiddleCStep(clef), 7), note.step) << at;
                // The letter check above passes in any octave; this one fixes the octave. A
                // position one octave off would differ by at least 12 - 2 = 10 semitones.
                EXPECT_LE(std::abs(GetNaturalPitchAt(position, clef) - pitch), 2) << at;
                // Takes the written sign and not note.accidental, so kAccNone must make the
                // function fall back on the key signature.
                EXPECT_EQ(WrittenNoteToPitch(position, written, clef, key), pitch) << at;
            }
        }
    }
}

// Every staff position in every clef and key: the pitch is the key's pitch of the position's letter, and the
// position of that pitch is the position again.
TEST(PitchSpelling, EveryStaffPositionInEveryClefAndKeyRoundTrips)
{
    for (int clef = 0; clef < kClefKindCount; ++clef) {
        // Anchors the octave of each clef: its middle C position must sound 60 in C major.
        EXPECT_EQ(StaffPositionToPitch(GetClefMiddleCStep(clef), clef, kC), 60) << "clef " << clef;
        for (int key = 0; key < kKeyCount; ++key) {
            // The range runs past the playable pitches on purpose of the folding checks below. In
            // treble clef, position 40 lies 46 letters above middle C, which is six octaves and a
            // fifth, or 60 + 72 + 7 = 139.
            for (int position = -40; position <= 40; ++position) {
                const std::string at = "clef " + std::to_string(clef) + " key " + std::to_string(key) + " position " +
                                       std::to_string(position);
                int degreeAccidental = -1;
                const int pitch = StaffPositionToPitch(position, clef, key, &degreeAccidental);
                ASSERT_GE(pitch, 0) << at;
                ASSERT_LE(pitch, 127) << at;
                const int letter = FloorMod(position - GetClefMiddleCStep(clef), 7);
                EXPECT_EQ(degreeAccidental, GetDegreeAccidental(letter, key)) << at;
                // This is the pitch before it is brought into range: the natural pitch at the
                // position plus the key's alteration. The returned pitch may differ from it only
                // by whole octaves, so 139 may come back as 127.
                const int unfolded = GetNaturalPitchAt(position, clef) + GetAccidentalAlteration(degreeAccidental);
                EXPECT_EQ(FloorMod(pitch - unfolded, 12), 0) << at;
                // Only a pitch that needed no folding can lead back to its position, since each
                // octave of folding moves the position by seven. A pitch taken from the key's own
                // letter must also need no written sign.
                if (unfolded >= 0 && unfolded <= 127) {
                    EXPECT_EQ(pitch, unfolded) << at;
                    EXPECT_EQ(PitchToStaffPosition(pitch, clef, key), position) << at;
                    EXPECT_EQ(GetKeyAccidental(pitch, key), kAccNone) << at;
                }
                int octave = 0;
                const int degree = GetStaffDegree(position, clef, key, &octave);
                // The degree counts letters from the tonic, so adding the tonic's letter must give
                // the position's letter. For F in G major that is 4 + 6 = 10, and 10 modulo 7 is
                // 3.
                EXPECT_EQ(FloorMod(GetKeyTonicLetter(key) + degree, 7), letter) << at;
            }
        }
    }
}

// Here the expected accidental includes what the key signature supplies, so 66 in G major is F
// with a sharp. Keys with many signs reach the double accidentals: 79 in B major is F double
// sharp, 5 + 2 = 7 and 79 modulo 12 = 7.
TEST(PitchSpelling, ListedSpellings)
{
    struct Case {
        int pitch, key;
        SpelledNote expected;
    };
    const Case cases[] = {
        { 61, kC, { 0, kAccSharp } },       { 61, kF, { 0, kAccSharp } },          { 61, kDFlat, { 1, kAccFlat } },
        { 71, kF, { 6, kAccNatural } },     { 65, kGFlat, { 3, kAccNone } },       { 70, kBFlat, { 6, kAccFlat } },
        { 79, kB, { 3, kAccDoubleSharp } }, { 62, kCFlat, { 2, kAccDoubleFlat } }, { 60, kCSharp, { 6, kAccSharp } },
        { 59, kCFlat, { 0, kAccFlat } },    { 66, kG, { 3, kAccSharp } },          { 65, kG, { 3, kAccNatural } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpellPitchInKey(c.pitch, c.key), c.expected) << "pitch " << c.pitch << " key " << c.key;
}

// Position 0 is the middle line, B4 in treble and D3 in bass, and positions follow the spelled
// letter, not the sound. Pitch 60 in B major is B sharp and so sits at -7, one below middle C,
// while 59 in C flat major is C flat and sits on middle C's -6. The extremes follow from seven
// positions per octave: pitch 0 is five octaves below middle C, -6 - 35 = -41.
TEST(PitchSpelling, StaffPositionsInClefs)
{
    struct Case {
        int pitch, clef, key, position;
    };
    const Case cases[] = {
        { 60, kTreble, kC, -6 },     { 71, kTreble, kC, 0 },  { 67, kTreble, kC, -2 },
        { 50, kBass, kC, 0 },        { 60, kBass, kC, 6 },    { 61, kTreble, kDFlat, -5 },
        { 59, kTreble, kCFlat, -6 }, { 60, kTreble, kB, -7 }, { 0, kTreble, kC, -41 },
        { 127, kTreble, kC, 33 },    { 60, 2, kC, 0 },        { 60, 7, kC, -13 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PitchToStaffPosition(c.pitch, c.clef, c.key), c.position)
            << "pitch " << c.pitch << " clef " << c.clef << " key " << c.key;
}

// A written accidental alters the letter's natural pitch, whatever the key gives that letter.
TEST(PitchSpelling, WrittenAccidentalsAreAbsoluteNotKeyRelative)
{
    // The shift is the distance from the pitch the key gives at that position. F in G major sounds
    // 66 by the key, so a written flat, 64, has shift -2 and a written sharp has shift 0.
    struct Case {
        const char* name;
        int position, accidental, key, pitch, shift;
    };
    // Treble clef: F4 is -3, B4 is 0.
    const Case cases[] = {
        { "F flat in G major", -3, kAccFlat, kG, 64, -2 },
        { "F natural in G major", -3, kAccNatural, kG, 65, -1 },
        { "F sharp in G major", -3, kAccSharp, kG, 66, 0 },
        { "F as the key gives it in G major", -3, kAccNone, kG, 66, 0 },
        { "F double flat in G major", -3, kAccDoubleFlat, kG, 63, -3 },
        { "B sharp in F major", 0, kAccSharp, kF, 72, 2 },
        { "B natural in F major", 0, kAccNatural, kF, 71, 1 },
        { "B flat in F major", 0, kAccFlat, kF, 70, 0 },
        { "B double sharp in F major", 0, kAccDoubleSharp, kF, 73, 3 },
        { "B sharp in C major", 0, kAccSharp, kC, 72, 1 },
        { "F double sharp in F sharp major", -3, kAccDoubleSharp, kFSharp, 67, 1 },
    };
    for (const Case& c : cases) {
        // The shift and the pitch are checked for the same row because they must agree: B at
        // position 0 sounds 70 in F major, and the sharp's shift of 2 gives 72.
        EXPECT_EQ(GetAccidentalShift(c.position, c.accidental, kTreble, c.key), c.shift) << c.name;
        EXPECT_EQ(WrittenNoteToPitch(c.position, c.accidental, kTreble, c.key), c.pitch) << c.name;
    }
}

// The second argument is the alteration wanted against the natural letter, and the result is the
// sign that has to be written in that key. When the key already supplies the alteration, the
// result is kAccNone.
TEST(PitchSpelling, WrittenAccidentalForAnAlteration)
{
    // Treble F4 (-3) in G major: the key gives the sharp.
    EXPECT_EQ(GetWrittenAccidental(-3, 1, kTreble, kG), kAccNone);
    // An unaltered F needs a natural here, because leaving the sign out would sound F sharp.
    EXPECT_EQ(GetWrittenAccidental(-3, 0, kTreble, kG), kAccNatural);
    EXPECT_EQ(GetWrittenAccidental(-3, -1, kTreble, kG), kAccFlat);
    EXPECT_EQ(GetWrittenAccidental(-3, 2, kTreble, kG), kAccDoubleSharp);
    // No accidental raises a letter by three semitones, so the answer is -1, which is distinct
    // from kAccNone.
    EXPECT_EQ(GetWrittenAccidental(-3, 3, kTreble, kG), -1);
    // G major leaves G unaltered, so alteration 0 needs no sign, unlike the F above.
    EXPECT_EQ(GetWrittenAccidental(-2, 0, kTreble, kG), kAccNone);
}

// Moves by 0 or by 12 semitones keep the spelling of the key, so G flat and F sharp do not turn
// into each other. Other moves choose one spelling of the new tonic: C up 6 is G flat, but G up 6
// is C sharp. Key 20 comes back unchanged even when it is moved by 3.
TEST(PitchSpelling, TransposeKey)
{
    struct Case {
        int key, semitones, expected;
    };
    const Case cases[] = {
        { kC, 6, kGFlat },      { kC, 0, kC },           { kC, 12, kC },
        { kC, -12, kC },        { kC, 7, kG },           { kC, 2, kD },
        { kF, 2, kG },          { kBFlat, 2, kC },       { kG, -2, kF },
        { kD, 6, 4 },           { kF, 6, kB },           { kFSharp, 1, kG },
        { kGFlat, 0, kGFlat },  { kFSharp, 0, kFSharp }, { kCFlat, 0, kCFlat },
        { kCFlat, 12, kCFlat }, { kCFlat, 1, kC },       { kCSharp, -1, kC },
        { kG, 6, kCSharp },     { kEFlat, 6, 10 },       { 20, 3, 20 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransposeKey(c.key, c.semitones), c.expected) << "key " << c.key << " by " << c.semitones;
}

// Direction 0 keeps the sounding pitch and changes only its notation, so the returned shift is 0.
// C sharp in C major sounds 61, which D flat major writes as a plain D one position higher. F flat
// in G major sounds 64, which C major writes as a plain E.
TEST(PitchSpelling, RespellInKeyKeepsThePitchWithoutDirection)
{
    struct Case {
        const char* name;
        int position, accidental, oldKey, newKey;
        int newPosition, newAccidental;
    };
    // Treble clef positions: C4 -6, D4 -5, E4 -4, F4 -3, G4 -2, A4 -1, B4 0.
    const Case cases[] = {
        { "F sharp from C to G loses its sign", -3, kAccSharp, kC, kG, -3, kAccNone },
        { "F from G to C is F sharp", -3, kAccNone, kG, kC, -3, kAccSharp },
        { "B flat from C to F loses its sign", 0, kAccFlat, kC, kF, 0, kAccNone },
        { "B natural from F to C loses its sign", 0, kAccNatural, kF, kC, 0, kAccNone },
        { "F flat in G major sounds E", -3, kAccFlat, kG, kC, -4, kAccNone },
        { "C sharp from C to D flat becomes D", -6, kAccSharp, kC, kDFlat, -5, kAccNone },
        { "G sharp from C to E flat becomes A flat", -2, kAccSharp, kC, kEFlat, -1, kAccNone },
    };
    for (const Case& c : cases) {
        // Position and accidental are both input and output of the call, so they are copied out of
        // the constant row first.
        int position = c.position;
        int accidental = c.accidental;
        EXPECT_EQ(RespellInKey(position, accidental, kTreble, c.oldKey, c.newKey, 0), 0) << c.name;
        EXPECT_EQ(position, c.newPosition) << c.name;
        EXPECT_EQ(accidental, c.newAccidental) << c.name;
    }
}

// With a direction, the note moves by the interval between the two tonics, in letters as well as
// in semitones, and the returned shift is the semitones. G up to F sharp is six letters and 11
// semitones, so E sharp at -4, pitch 65, lands at position 2 with pitch 76. The letter there is D,
// 74, hence the double sharp. Tonics that sound alike, F sharp and G flat, give shift 0 even with
// direction 1.
TEST(PitchSpelling, RespellInKeyMovesByTheTonicInterval)
{
    struct Case {
        const char* name;
        int position, accidental, oldKey, newKey, direction;
        int shift, newPosition, newAccidental;
    };
    const Case cases[] = {
        { "C to D up: E becomes F sharp", -4, kAccNone, kC, kD, 1, 2, -3, kAccNone },
        { "C to D down: E becomes F sharp an octave lower", -4, kAccNone, kC, kD, -1, -10, -10, kAccNone },
        { "C to B flat down: F sharp becomes E natural", -3, kAccSharp, kC, kBFlat, -1, -2, -4, kAccNatural },
        { "C to B flat up: C becomes B flat", -6, kAccNone, kC, kBFlat, 1, 10, 0, kAccNone },
        { "D to C up: C sharp becomes B natural", -6, kAccNone, kD, kC, 1, 10, 0, kAccNone },
        { "G to F sharp up: E sharp becomes D double sharp", -4, kAccSharp, kG, kFSharp, 1, 11, 2, kAccDoubleSharp },
        { "F sharp to G flat: F sharp becomes G flat", -3, kAccNone, kFSharp, kGFlat, 1, 0, -2, kAccNone },
        { "C to E up: G sharp becomes B sharp", -2, kAccSharp, kC, 11, 1, 4, 0, kAccSharp },
    };
    for (const Case& c : cases) {
        int position = c.position;
        int accidental = c.accidental;
        EXPECT_EQ(RespellInKey(position, accidental, kTreble, c.oldKey, c.newKey, c.direction), c.shift) << c.name;
        EXPECT_EQ(position, c.newPosition) << c.name;
        EXPECT_EQ(accidental, c.newAccidental) << c.name;
    }
}

// The interval is a numbered kind, not a count of semitones, and a negative number moves down. It
// fixes both the letter and the pitch: from C, 10 is an augmented fourth and 11 a diminished
// fifth. Both sound 66, but the first is F sharp at -3 and the second G flat at -2. If the letter
// would need more than a double accidental, the key's spelling is used: C double sharp raised once
// more sounds 63 and becomes E flat.
TEST(PitchSpelling, TransposeWrittenNoteByInterval)
{
    struct Case {
        const char* name;
        WrittenNote note;
        int key, interval;
        WrittenNote expected;
    };
    // Treble clef: C4 -6, E4 -4, F4 -3, G4 -2, A4 -1, B4 0, C5 1.
    const Case cases[] = {
        { "C up a major third is E", { -6, 60, 0 }, kC, 7, { -4, 64, kAccNone } },
        { "C up a minor third is E flat", { -6, 60, 0 }, kC, 6, { -4, 63, kAccFlat } },
        { "C up an augmented fourth is F sharp", { -6, 60, 0 }, kC, 10, { -3, 66, kAccSharp } },
        { "C up a diminished fifth is G flat", { -6, 60, 0 }, kC, 11, { -2, 66, kAccFlat } },
        { "C down a minor second is B", { -6, 60, 0 }, kC, -3, { -7, 59, kAccNone } },
        { "E in G major up a minor second is F natural", { -4, 64, 0 }, kG, 3, { -3, 65, kAccNatural } },
        { "D in G major up a major third is F sharp", { -5, 62, 0 }, kG, 7, { -3, 66, kAccNone } },
        { "E in F major up a fourth is A", { -4, 64, 0 }, kF, 9, { -1, 69, kAccNone } },
        { "A in F major up a fourth is D", { -1, 69, 0 }, kF, 9, { 2, 74, kAccNone } },
        { "F in F major up an augmented fourth is B natural", { -3, 65, 0 }, kF, 10, { 0, 71, kAccNatural } },
        { "an octave up", { -6, 60, 0 }, kC, 19, { 1, 72, kAccNone } },
        { "unison keeps the note", { -3, 66, kAccSharp }, kC, 0, { -3, 66, kAccSharp } },
        { "C double sharp up an augmented unison is spelled as the key does",
          { -6, 62, kAccDoubleSharp },
          kC,
          1,
          { -4, 63, kAccFlat } },
        { "interval beyond the table leaves the note", { -6, 60, 0 }, kC, 20, { -6, 60, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransposeWrittenNote(c.note, kTreble, c.key, c.interval), c.expected) << c.name;
}

// The note is exchanged for the same pitch on a neighbouring letter, and the return value tells
// whether such a spelling was found. D stays because C and E are both two semitones away and would
// need double accidentals. In the table, E double sharp and C double flat stay as well.
TEST(PitchSpelling, RespellWrittenNote)
{
    struct Case {
        const char* name;
        WrittenNote note;
        int key;
        bool moves;
        int line, accidental;
    };
    // Treble clef: C4 -6, D4 -5, E4 -4, F4 -3, G4 -2, A4 -1, B4 0.
    const Case cases[] = {
        { "E sharp in C is F", { -4, 65, kAccSharp }, kC, true, -3, kAccNone },
        { "C natural in C is B sharp", { -6, 60, kAccNatural }, kC, true, -7, kAccSharp },
        { "C in C is B sharp", { -6, 60, kAccNone }, kC, true, -7, kAccSharp },
        { "C sharp is D flat", { -6, 61, kAccSharp }, kC, true, -5, kAccFlat },
        { "C flat is B", { -6, 59, kAccFlat }, kC, true, -7, kAccNone },
        { "C double sharp is D", { -6, 62, kAccDoubleSharp }, kC, true, -5, kAccNone },
        { "D sharp is E flat", { -5, 63, kAccSharp }, kC, true, -4, kAccFlat },
        { "D flat is C sharp", { -5, 61, kAccFlat }, kC, true, -6, kAccSharp },
        { "D double flat is C", { -5, 60, kAccDoubleFlat }, kC, true, -6, kAccNone },
        { "E is F flat", { -4, 64, kAccNone }, kC, true, -3, kAccFlat },
        { "E flat is D sharp", { -4, 63, kAccFlat }, kC, true, -5, kAccSharp },
        { "D stays", { -5, 62, kAccNone }, kC, false, -5, kAccNone },
        { "E double sharp stays", { -4, 66, kAccDoubleSharp }, kC, false, -4, kAccDoubleSharp },
        { "C double flat stays", { -6, 58, kAccDoubleFlat }, kC, false, -6, kAccDoubleFlat },
        // In other keys the neighbour keeps the sounding pitch.
        { "B flat in F major is A sharp", { 0, 70, kAccNone }, kF, true, -1, kAccSharp },
        { "B natural in F major is C flat", { 0, 71, kAccNatural }, kF, true, 1, kAccFlat },
        { "A sharp in F major is B flat", { -1, 70, kAccSharp }, kF, true, 0, kAccNone },
        { "F sharp in G major is G flat", { -3, 66, kAccNone }, kG, true, -2, kAccFlat },
        { "G flat in G major is F sharp", { -2, 66, kAccFlat }, kG, true, -3, kAccNone },
    };
    for (const Case& c : cases) {
        WrittenNote respelled;
        // The return value is settled first, since for rows that stay the output note is not
        // examined and their line and accidental only document the case.
        ASSERT_EQ(RespellWrittenNote(c.note, kTreble, c.key, respelled), c.moves) << c.name;
        if (!c.moves)
            continue;
        EXPECT_EQ(respelled.line, c.line) << c.name;
        EXPECT_EQ(respelled.accidental, c.accidental) << c.name;
        EXPECT_EQ(respelled.pitch, c.note.pitch) << c.name;
        // The stored pitch was checked above; this works the pitch out again from the new line and
        // sign, so notation and stored value cannot drift apart.
        EXPECT_EQ(WrittenNoteToPitch(respelled.line, respelled.accidental, kTreble, c.key), c.note.pitch) << c.name;
    }
}

// The preferences are shared by the whole process, so each test starts from the defaults and puts
// them back afterwards. Without the reset in TearDown, a name style, octave offset or case option
// chosen by one test would reach the next.
class PitchNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        GetPreferences().SetDefaults();
        // Comes after SetDefaults, which could otherwise replace the offset. The octave numbers
        // expected below count from offset 0.
        GetPreferences().SetOctaveOffset(0);
    }
    void TearDown() override { GetPreferences().SetDefaults(); }
};

// Style 0 uses letters, style 1 German names and style 2 solfege. In German style B flat is the
// single name B with no accidental text, and the natural B is H. A natural sign adds no text in
// the styles listed with it.
TEST_F(PitchNames, SpelledNamesInEveryStyle)
{
    struct Case {
        int step, accidental, style;
        const char* name;
        const char* accidental2;
    };
    const Case cases[] = {
        { 0, kAccNone, 0, "C", "" },    { 0, kAccSharp, 0, "C", "#" },       { 6, kAccFlat, 0, "B", "b" },
        { 6, kAccFlat, 1, "B", "" },    { 6, kAccNone, 1, "H", "" },         { 6, kAccSharp, 1, "H", "#" },
        { 6, kAccNatural, 1, "H", "" }, { 3, kAccDoubleSharp, 0, "F", "x" }, { 2, kAccDoubleFlat, 0, "E", "bb" },
        { 4, kAccNone, 2, "sol", "" },  { 6, kAccFlat, 2, "si", "b" },       { 0, kAccNatural, 0, "C", "" },
    };
    for (const Case& c : cases) {
        std::string name;
        std::string accidental;
        FormatSpelledName(c.step, c.accidental, c.style, name, &accidental);
        EXPECT_EQ(name, c.name) << c.step << "/" << c.accidental << "/" << c.style;
        EXPECT_EQ(accidental, c.accidental2) << c.step << "/" << c.accidental << "/" << c.style;
        // Without the last argument the accidental is appended to the name instead of being
        // returned separately.
        FormatSpelledName(c.step, c.accidental, c.style, name);
        EXPECT_EQ(name, std::string(c.name) + c.accidental2);
    }
    // The string starts non-empty to show that a step past 6 clears it and does not leave the old
    // text.
    std::string name = "x";
    FormatSpelledName(7, 0, 0, name);
    EXPECT_EQ(name, "");
}

// The octave number is the pitch divided by 12, less 2, plus the offset. Pitch 60 gives 5 - 2 = 3,
// and 127 with offset 2 gives 10 - 2 + 2 = 10.
TEST_F(PitchNames, PitchNamesWithOctaves)
{
    struct Case {
        int pitch, key, style, offset;
        const char* text;
    };
    const Case cases[] = {
        { 60, kC, 0, 0, "C3" }, { 61, kC, 0, 0, "C#3" }, { 61, kDFlat, 0, 0, "Db3" },
        { 60, kC, 0, 1, "C4" }, { 0, kC, 0, 0, "C-2" },  { 127, kC, 0, 2, "G10" },
        { 70, kF, 1, 0, "B3" }, { 71, kC, 1, 0, "H3" },  { 67, kC, 2, 0, "sol3" },
    };
    for (const Case& c : cases) {
        GetPreferences().SetOctaveOffset(c.offset);
        std::string text;
        FormatPitchWithOctave(c.pitch, c.key, c.style, text);
        EXPECT_EQ(text, c.text) << "pitch " << c.pitch;
    }
}

// Root names take no key, so each black key listed has one fixed spelling: 70 is B flat and 61 is
// C sharp. The style comes from the preferences instead of an argument.
TEST_F(PitchNames, RootNamesFollowTheGermanOption)
{
    std::string name;
    std::string accidental;
    FormatRootName(70, name, accidental);
    EXPECT_EQ(name, "B");
    EXPECT_EQ(accidental, "b");
    FormatRootName(61, name, accidental);
    EXPECT_EQ(name, "C");
    EXPECT_EQ(accidental, "#");
    GetPreferences().SetNameStyle(CPreferences::kGermanNames);
    FormatRootName(70, name, accidental);
    EXPECT_EQ(name, "B");
    // The string still held the sharp from the call before, so this also shows that the accidental
    // is cleared.
    EXPECT_EQ(accidental, "");
    FormatRootName(11, name, accidental);
    EXPECT_EQ(name, "H");
    // Solfege names are not used for chord roots.
    GetPreferences().SetNameStyle(CPreferences::kSolfegeNames);
    FormatRootName(67, name, accidental);
    EXPECT_EQ(name, "G");
}

// With an octave the accidental may cross into the next one: Cb3 is 60 - 1 = 59. Without an octave
// the result is a pitch class and wraps, so Cb is 11 and B# is 0. Plain numbers are accepted up to
// 127, and spaces only around the text. In German style B3 and BB3 are both 70, but a B before a
// sharp counts as the natural, so B#3 is 60 + 11 + 1 = 72.
TEST_F(PitchNames, ParsesTypedPitches)
{
    struct Case {
        const char* text;
        int style, offset;
        int pitch;
    };
    const Case cases[] = {
        { "C3", 0, 0, 60 },  { "C#3", 0, 0, 61 }, { "c#3", 0, 0, 61 },  { "Cb3", 0, 0, 59 }, { "60", 0, 0, 60 },
        { "C", 0, 0, 0 },    { "Cb", 0, 0, 11 },  { "B#", 0, 0, 0 },    { "C4", 0, 1, 60 },  { "C-2", 0, 0, 0 },
        { "G8", 0, 0, 127 }, { "G#8", 0, 0, -1 }, { "C-3", 0, 0, -1 },  { "128", 0, 0, -1 }, { "", 0, 0, -1 },
        { "   ", 0, 0, -1 }, { "X3", 0, 0, -1 },  { "C3x", 0, 0, -1 },  { "C 3", 0, 0, -1 }, { " D3 ", 0, 0, 62 },
        { "H3", 1, 0, 71 },  { "B3", 1, 0, 70 },  { "B", 1, 0, 10 },    { "BB3", 1, 0, 70 }, { "B#3", 1, 0, 72 },
        { "H", 1, 0, 11 },   { "B3", 0, 0, 71 },  { "sol3", 2, 0, 67 }, { "SI", 2, 0, 11 },  { "do#3", 2, 0, 61 },
        { "G3", 2, 0, -1 },  { "-5", 0, 0, -1 },
    };
    // The offset is set before parsing because it decides which octave a number means: C4 with
    // offset 1 is the same 60 as C3 with offset 0.
    for (const Case& c : cases) {
        GetPreferences().SetOctaveOffset(c.offset);
        EXPECT_EQ(ParsePitchName(c.text, c.style), c.pitch) << "\"" << c.text << "\" style " << c.style;
    }
    // A null text is reported like unreadable text, with -1, which cannot be mistaken for a pitch
    // because pitches start at 0.
    EXPECT_EQ(ParsePitchName(nullptr, 0), -1);
}

// With this option on, letter names must be upper case and solfege names lower case. The flat sign
// in Cb3 is still read as a lower-case b.
TEST_F(PitchNames, CaseOptionReadsNamesAsTyped)
{
    GetPreferences().SetKeepNameCase(true);
    EXPECT_EQ(ParsePitchName("C3", 0), 60);
    EXPECT_EQ(ParsePitchName("c3", 0), -1);
    EXPECT_EQ(ParsePitchName("Cb3", 0), 59);
    EXPECT_EQ(ParsePitchName("sol3", 2), 67);
    EXPECT_EQ(ParsePitchName("SOL3", 2), -1);
}

// The parser is given no key, so the text must spell out even the accidentals that the signature
// supplies.
TEST_F(PitchNames, NamesAndParsingRoundTrip)
{
    for (int style = 0; style <= 2; ++style) {
        for (int offset = 0; offset <= 2; ++offset) {
            GetPreferences().SetOctaveOffset(offset);
            for (int key = 0; key < kKeyCount; ++key) {
                for (int pitch = 0; pitch <= 127; ++pitch) {
                    std::string text;
                    FormatPitchWithOctave(pitch, key, style, text);
                    const SpelledNote note = SpellPitchInKey(pitch, key);
                    // Double accidentals and letters whose octave number differs from the pitch's are not typed.
                    if (note.accidental == kAccDoubleSharp || note.accidental == kAccDoubleFlat)
                        continue;
                    // The sum leaves 0 to 11 for C flat (-1) and B sharp (12), where the letter
                    // belongs to a neighbouring octave, and those pitches are skipped.
                    const int natural = kLetterSemitones[note.step] + GetAccidentalAlteration(note.accidental);
                    if (natural < 0 || natural > 11)
                        continue;
                    EXPECT_EQ(ParsePitchName(text.c_str(), style), pitch)
                        << text << " style " << style << " key " << key;
                }
            }
        }
    }
}

} // namespace
