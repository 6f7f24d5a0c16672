/*
 * Checks the key and clef tables against the rules of notation and, where entries depart from
 * those rules, against literal values. Key entries are rebuilt from letter, degree and accidental
 * and compared with the tonic, while clef positions are turned back into letters by their distance
 * from middle C. Clefs left out of the letter check have their positions pinned by number in a
 * separate test. Out-of-range keys, clefs and indexes are read as well, to hold the lookups to
 * their fallback values.
 */
#include <gtest/gtest.h>

#include "items/KeyClefTables.h"

namespace {

// The remainder in C++ takes the sign of the dividend, so -1 % 12 is -1 where pitch arithmetic
// needs 11. Adding b before the second remainder gives a result from 0 to b - 1, for a positive b.
int Mod(int a, int b)
{
    return ((a % b) + b) % b;
}

// Every written accidental of every key spells its semitone: the letter of the semitone's scale degree, altered
// by the written accidental (or the key's own), sounds that semitone.
TEST(KeyTable, WrittenAccidentalsSpellEverySemitone)
{
    for (int key = 0; key < kKeyCount; ++key) {
        const KeyTableEntry& k = GetKeyRecord(key);
        for (int semitone = 0; semitone < 12; ++semitone) {
            const int degree = k.degreeOfSemitone[semitone];
            const int letter = (k.tonicLetter + degree) % 7;
            int accidental = k.writtenAccidental[semitone];
            // No written accidental means the key signature's own one for that degree applies. A
            // written natural is a different code and does not fall back, so it cancels the
            // signature.
            if (accidental == kAccNone)
                accidental = k.degreeAccidental[degree];
            const int sounding = kLetterSemitones[letter] + GetAccidentalAlteration(accidental);
            // Compared within one octave, because the tonic is a pitch around 60 while letters
            // count from their own C.
            EXPECT_EQ(Mod(sounding, 12), Mod(k.tonic + semitone, 12)) << "key " << key << " semitone " << semitone;
        }
    }
}

TEST(KeyTable, SignatureAccidentalsMatchTheCountAndTheFamily)
{
    for (int key = 0; key < kKeyCount; ++key) {
        const KeyTableEntry& k = GetKeyRecord(key);
        int flats = 0;
        int sharps = 0;
        for (int degree = 0; degree < 7; ++degree) {
            flats += k.degreeAccidental[degree] == kAccFlat;
            sharps += k.degreeAccidental[degree] == kAccSharp;
        }
        // Keys 0 to 7 carry as many flats as their number, and 8 to 14 carry 1 to 7 sharps: key 8
        // gives 8 - 7 = 1.
        const int expected = IsSharpKey(key) ? key - 7 : key;
        EXPECT_EQ(GetKeyAccidentalCount(key), expected) << "key " << key;
        EXPECT_EQ(IsSharpKey(key) ? sharps : flats, expected) << "key " << key;
        EXPECT_EQ(IsSharpKey(key) ? flats : sharps, 0) << "key " << key;
        // The tonic's letter with the key's accidental sounds the tonic.
        const int tonicSounds = kLetterSemitones[k.tonicLetter] + GetAccidentalAlteration(k.degreeAccidental[0]);
        // For C flat the letter gives 0 - 1 = -1, which wraps to 11, and the tonic 59 also leaves
        // 11.
        EXPECT_EQ(Mod(tonicSounds, 12), Mod(k.tonic, 12)) << "key " << key;
    }
    EXPECT_EQ(GetKeyTonic(7), 59); // C flat is kept below middle C
    EXPECT_EQ(GetKeyTonic(14), 61);
}

TEST(KeyTable, OutOfRangeKeysReadAsCMajor)
{
    // One below the range, the first number past the last key, and the largest value a byte can
    // hold.
    for (int key : { -1, 15, 255 }) {
        EXPECT_EQ(GetKeyTonic(key), 60) << key;
        EXPECT_EQ(GetKeyAccidentalCount(key), 0) << key;
        EXPECT_FALSE(IsValidKey(key));
    }
}

// The signature positions of the clefs sit on the letters B E A D G C F (flats) and F C G D A E B (sharps),
// except for the entries the table keeps as listed.
TEST(ClefTable, SignaturePositionsSitOnTheirLettersExceptTheKeptEntries)
{
    // Letters are numbered from C = 0 to B = 6.
    const int flatLetters[7] = { 6, 2, 5, 1, 4, 0, 3 };
    const int sharpLetters[7] = { 3, 0, 4, 1, 5, 2, 6 };
    for (int kind = 0; kind < kClefKindCount; ++kind) {
        const int middleC = GetClefMiddleCStep(kind);
        const bool movableC = kind >= 3 && kind <= 6;
        for (int i = 0; i < 7; ++i) {
            // The distance from middle C in staff steps, taken modulo 7, is the letter. With
            // middle C at -6, a flat at position 0 gives 6, which is B.
            const bool flatOnLetter = Mod(GetClefFlatPosition(kind, i) - middleC, 7) == flatLetters[i];
            const bool sharpOnLetter = Mod(GetClefSharpPosition(kind, i) - middleC, 7) == sharpLetters[i];
            // In clef 8 the third sharp is kept at 2 with middle C at -1, so it gives 3, an F,
            // where the rule asks for 4, a G.
            const bool keptSharp = i == 2 && (kind == 8 || kind == 10 || kind == 11 || kind == 12);
            if (!movableC && !(kind >= 11)) {
                EXPECT_TRUE(flatOnLetter) << "clef " << kind << " flat " << i;
                // Works both ways: a kept entry that starts to obey the rule fails here just as a
                // regular one that stops obeying it.
                EXPECT_EQ(sharpOnLetter, !keptSharp) << "clef " << kind << " sharp " << i;
            }
        }
    }
}

// Pins the irregular clefs number by number, including those the letter check skips, so a change
// to the table that only tidies them up is caught here.
TEST(ClefTable, KeptIrregularEntriesHoldTheirListedValues)
{
    struct Case {
        int kind;
        int referenceLine, middleC;
        int flats[7];
        int sharps[7];
    };
    const Case cases[] = {
        { 3, 2, 2, { 1, 4, 0, 3, -1, 2, -2 }, { -2, 2, -1, 3, 0, 4, 1 } },
        { 4, -4, -4, { 3, -1, 2, -2, 1, -3, 0 }, { 0, -3, 1, -2, 2, -1, 3 } },
        { 5, -2, -2, { 3, -1, 2, -2, 1, -3, 0 }, { 0, -3, 1, -2, 2, -1, 3 } },
        { 6, 4, 4, { 3, -1, 2, -2, 1, -3, 0 }, { 0, -3, 1, -2, 2, -1, 3 } },
        { 8, 2, -1, { -2, 1, -3, 0, -4, -1, -5 }, { 2, -1, 2, 0, -3, 1, -2 } },
        { 10, 2, 13, { -2, 1, -3, 0, -4, -1, -5 }, { 2, -1, 2, 0, -3, 1, -2 } },
        { 11, 0, -6, { -2, 1, -3, 0, -4, -1, -5 }, { 2, -1, 2, 0, -3, 1, -2 } },
        { 12, 0, -6, { -2, 1, -3, 0, -4, -1, -5 }, { 2, -1, 2, 0, -3, 1, -2 } },
        { 13, 0, -6, { 0, 3, -1, 2, -2, 1, -3 }, { 4, 1, 5, 2, -1, 3, 0 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetClefStaffLine(c.kind), c.referenceLine) << "clef " << c.kind;
        EXPECT_EQ(GetClefMiddleCStep(c.kind), c.middleC) << "clef " << c.kind;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(GetClefFlatPosition(c.kind, i), c.flats[i]) << "clef " << c.kind << " flat " << i;
            EXPECT_EQ(GetClefSharpPosition(c.kind, i), c.sharps[i]) << "clef " << c.kind << " sharp " << i;
        }
    }
}

TEST(ClefTable, GlyphsMiddleCAndStepShifts)
{
    // Clefs 2 to 6 share glyph 130 and differ only in where middle C lies, as the next table
    // shows.
    const int glyphs[kClefKindCount] = { 128, 129, 130, 130, 130, 130, 130, 133, 135, 134, 136, 131, 132, 137 };
    const int middleC[kClefKindCount] = { -6, 6, 0, 2, -4, -2, 4, -13, -1, 1, 13, -6, -6, -6 };
    for (int kind = 0; kind < kClefKindCount; ++kind) {
        EXPECT_EQ(GetClefGlyph(kind), glyphs[kind]) << "clef " << kind;
        EXPECT_EQ(GetClefMiddleCStep(kind), middleC[kind]) << "clef " << kind;
    }
    // Notes written under a bass clef move 12 steps when a treble clef takes its place.
    EXPECT_EQ(GetClefStepShift(0, 1), -12);
    EXPECT_EQ(GetClefStepShift(1, 0), 12);
    // The shift is the old clef's middle C less the new one's: -13 - (-6) = -7.
    EXPECT_EQ(GetClefStepShift(7, 0), -7);
    // Out-of-range kinds and indexes read safely.
    EXPECT_EQ(GetClefGlyph(14), 128);
    // The seven accidentals have indexes 0 to 6, so 7 and -1 lie just outside and read as 0. A
    // clef kind past the end reads as clef 0.
    EXPECT_EQ(GetClefFlatPosition(0, 7), 0);
    EXPECT_EQ(GetClefSharpPosition(0, -1), 0);
}

TEST(Accidentals, AlterationsAndCodes)
{
    const int alterations[] = { 0, 1, -1, 0, 2, -2, 0, 0 };
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(GetAccidentalAlteration(code), alterations[code]) << code;
    EXPECT_EQ(GetAccidentalForAlteration(-2), kAccDoubleFlat);
    // Several codes leave the pitch unaltered, so going back from 0 has to settle on one, the
    // natural. An alteration of 3 has no accidental and gives none.
    EXPECT_EQ(GetAccidentalForAlteration(0), kAccNatural);
    EXPECT_EQ(GetAccidentalForAlteration(2), kAccDoubleSharp);
    EXPECT_EQ(GetAccidentalForAlteration(3), kAccNone);
}

} // namespace
