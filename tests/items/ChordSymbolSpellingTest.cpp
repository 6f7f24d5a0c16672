/*
 * Checks chord note spelling through text: N() turns "Db" into a spelled note, the function under
 * test respells or transposes it, and Name() turns the result back into text to compare.
 * Respelling, alterations, intervals and key changes are tried on single notes, then root and bass
 * move together as a chord. The tables pair awkward input, such as double sharps and steps that
 * wrap from B to C, with the expected spelling, and some tests also compare pitch classes.
 */
#include <gtest/gtest.h>

#include <string>

#include "items/ChordSymbolSpelling.h"
#include "tests/support/KeyNumbers.h"

namespace {

// "C", "C#", "Db", "Cn" (natural), "Cx" (double sharp), "Cbb" as spelled notes; N() is no note.
SpelledNote N()
{
    return {};
}
// The step is the letter's index from C, so "Gb" gives step 4 and a flat. The text needs at least
// its letter, as substr(1) throws on an empty string; an accidental not listed leaves kAccNone.
SpelledNote N(const std::string& text)
{
    const std::string letters = "CDEFGAB";
    SpelledNote note { static_cast<int>(letters.find(text[0])), kAccNone };
    const std::string acc = text.substr(1);
    if (acc == "#")
        note.accidental = kAccSharp;
    else if (acc == "b")
        note.accidental = kAccFlat;
    else if (acc == "n")
        note.accidental = kAccNatural;
    else if (acc == "x")
        note.accidental = kAccDoubleSharp;
    else if (acc == "bb")
        note.accidental = kAccDoubleFlat;
    return note;
}

// The accidental value is the index into the table, so its order must follow the kAcc constants. A
// value outside 0 to 5 prints "?", which fails the comparison instead of reading past the table.
// The step is not checked and must be 0 to 6.
std::string Name(const SpelledNote& note)
{
    const char* acc[] = { "", "#", "b", "n", "x", "bb" };
    std::string text(1, "CDEFGAB"[note.step]);
    return text + (note.accidental >= 0 && note.accidental <= 5 ? acc[note.accidental] : "?");
}

TEST(ChordSymbolSpelling, RespellCyclesThroughEnharmonicSpellings)
{
    struct Case {
        const char* from;
        const char* to;
    };
    // Pairs such as C sharp and D flat are listed both ways round. D, G natural and the double
    // accidentals come back as they were, while C natural respells just as plain C does.
    const Case cases[] = {
        { "C#", "Db" }, { "Db", "C#" }, { "E", "Fb" },  { "Fb", "E" },  { "B#", "C" },
        { "C", "B#" },  { "Cb", "B" },  { "F", "E#" },  { "E#", "F" },  { "Eb", "D#" },
        { "D#", "Eb" }, { "G#", "Ab" }, { "Ab", "G#" }, { "Bb", "A#" }, { "A#", "Bb" },
        { "D", "D" },   { "Gn", "Gn" }, { "Cn", "B#" }, { "Cx", "Cx" }, { "Ebb", "Ebb" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name(RespellChordNote(N(c.from))), c.to) << c.from;
    // Respelling never changes the pitch class.
    for (const Case& c : cases)
        EXPECT_EQ(GetChordPitchClass(RespellChordNote(N(c.from))), GetChordPitchClass(N(c.from))) << c.from;
}

TEST(ChordSymbolSpelling, AlterationsBeyondOneMoveToTheNeighbourLetter)
{
    struct Case {
        int step, alteration;
        const char* expected;
    };
    // B raised by two wraps to C sharp. E raised by three passes F, which would still need two,
    // and ends on G; D lowered by three is C flat, one letter down with one flat.
    const Case cases[] = {
        { 0, 0, "C" }, { 0, 1, "C#" },  { 0, -1, "Cb" }, { 0, 2, "D" },  { 2, 2, "F#" }, { 6, 2, "C#" },
        { 3, 2, "G" }, { 3, -2, "Eb" }, { 0, -2, "Bb" }, { 4, -2, "F" }, { 2, 3, "G" },  { 1, -3, "Cb" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name(SpellChordAlteration(c.step, c.alteration)), c.expected) << c.step << " " << c.alteration;
}

TEST(ChordSymbolSpelling, TransposeByInterval)
{
    // A negative index moves down by the same interval. E double sharp up an augmented second is
    // pitch class 6 + 3 = 9, written A; C up a diminished second is D double flat, written C.
    struct Case {
        const char* from;
        int interval;
        const char* to;
    };
    // Interval indexes: 1 augmented unison, 2 diminished second, 3 minor second, 4 major second, 5 augmented
    // second, 7 major third, 9 fourth, 12 fifth, 19 octave.
    const Case cases[] = {
        { "C", 4, "D" },   { "B", 4, "C#" },  { "C", -3, "B" },   { "E", 1, "E#" },  { "E#", 4, "G" },
        { "B#", 4, "D" },  { "D#", 4, "E#" }, { "A#", 4, "B#" },  { "D#", 5, "F#" }, { "Gb", -4, "Fb" },
        { "Cb", -4, "A" }, { "Fb", -4, "D" }, { "Gb", -5, "Eb" }, { "C", 2, "C" },   { "Ex", 5, "A" },
        { "G", 12, "D" },  { "A", 7, "C#" },  { "Bb", 9, "Eb" },  { "F", 19, "F" },  { "B", 3, "C" },
        { "C", 20, "C" },
    };
    for (const Case& c : cases) {
        const SpelledNote moved = TransposeChordNoteByInterval(N(c.from), c.interval);
        EXPECT_EQ(Name(moved), c.to) << c.from << " by " << c.interval;
        // The step must wrap into the seven letters: B is step 6, and a major second up it becomes
        // C sharp on step 0.
        EXPECT_GE(moved.step, 0);
        EXPECT_LE(moved.step, 6);
    }
}

// Moving to another key keeps the degree and the alteration against the key; a double alteration is written
// on the neighbour letter as the interval transposition writes it (E double sharp is F sharp, not F).
TEST(ChordSymbolSpelling, TransposeToAnotherKey)
{
    struct Case {
        const char* from;
        int oldKey, newKey;
        const char* to;
    };
    // F sharp in C is the raised fourth; the fourth of B flat is E flat, and raising it gives E. B
    // flat in C is the lowered seventh, which in D lowers C sharp to C.
    const Case cases[] = {
        { "C", kC, kD, "D" },      { "F", kC, kD, "G" },       { "Bb", kC, kD, "C" },  { "B", kF, kG, "C#" },
        { "F#", kC, kBFlat, "E" }, { "C", kG, kF, "Bb" },      { "B#", kF, kB, "F#" }, { "Fb", kG, kDFlat, "Bb" },
        { "E", kC, kB, "D#" },     { "Bb", kF, kBFlat, "Eb" },
    };
    for (const Case& c : cases) {
        const SpelledNote moved = TransposeChordNoteToKey(N(c.from), c.oldKey, c.newKey);
        EXPECT_EQ(Name(moved), c.to) << c.from << " from key " << c.oldKey << " to " << c.newKey;
        const int shift = GetKeyTonic(c.newKey) - GetKeyTonic(c.oldKey);
        // In C++ the remainder of a negative sum is negative, so 12 is added before the second
        // remainder to compare within 0 to 11.
        EXPECT_EQ(GetChordPitchClass(moved), ((GetChordPitchClass(N(c.from)) + shift) % 12 + 12) % 12) << c.from;
    }

    ChordSpelling chord { N("C"), N("E"), true };
    TransposeChordSemitones(chord, kC, kD, 0);
    EXPECT_EQ(chord, (ChordSpelling { N("C"), N("E"), true }));
    TransposeChordSemitones(chord, kC, kD, 2);
    EXPECT_EQ(chord, (ChordSpelling { N("D"), N("F#"), true }));
    // Without hasBass the stored bass is left alone: it stays E where the chord above got F sharp.
    ChordSpelling noBass { N("C"), N("E"), false };
    TransposeChordSemitones(noBass, kC, kD, 2);
    EXPECT_EQ(Name(noBass.bass), "E");
}

TEST(ChordSymbolSpelling, TransposeWholeChordsInEveryMode)
{
    struct Case {
        const char* name;
        ChordSpelling chord;
        // The mode decides what the amount counts: interval indexes, scale steps of the key, or
        // semitones. Negative amounts move down.
        int amount, mode, key;
        ChordSpelling expected;
    };
    const Case cases[] = {
        { "C/E up a minor second", { N("C"), N("E"), true }, 3, kChordByInterval, kC, { N("Db"), N("F"), true } },
        { "A/C# up a major second", { N("A"), N("C#"), true }, 4, kChordByInterval, kC, { N("B"), N("D#"), true } },
        { "C/G down a fourth", { N("C"), N("G"), true }, -9, kChordByInterval, kC, { N("G"), N("D"), true } },
        { "D/F# one step up in C", { N("D"), N("F#"), true }, 1, kChordDiatonic, kC, { N("E"), N("G#"), true } },
        { "C three steps up in F", { N("C"), N(), false }, 3, kChordDiatonic, kF, { N("F"), N(), false } },
        { "F three steps up in F", { N("F"), N(), false }, 3, kChordDiatonic, kF, { N("Bb"), N(), false } },
        { "C three steps up in G", { N("C"), N(), false }, 3, kChordDiatonic, kG, { N("F#"), N(), false } },
        { "C one step down in C", { N("C"), N(), false }, -1, kChordDiatonic, kC, { N("B"), N(), false } },
        // C major writes the new root C sharp and the bass F; the bass follows the root as E sharp.
        { "C/E a semitone up in C", { N("C"), N("E"), true }, 1, kChordBySemitones, kC, { N("C#"), N("E#"), true } },
        { "C a semitone up in B flat", { N("C"), N(), false }, 1, kChordBySemitones, kBFlat, { N("Db"), N(), false } },
        // B major would write G as F double sharp; a chord symbol writes G.
        { "G by an octave in B", { N("G"), N(), false }, 12, kChordBySemitones, kB, { N("G"), N(), false } },
        { "E/G# down a semitone in C",
          { N("E"), N("G#"), true },
          -1,
          kChordBySemitones,
          kC,
          { N("Eb"), N("G"), true } },
        { "C/Ab a semitone down is B/G",
          { N("C"), N("Ab"), true },
          -1,
          kChordBySemitones,
          kC,
          { N("B"), N("G"), true } },
        { "D/Gb diatonic zero steps in C",
          { N("D"), N("Gb"), true },
          0,
          kChordDiatonic,
          kC,
          { N("D"), N("F#"), true } },
    };
    for (const Case& c : cases) {
        ChordSpelling chord = c.chord;
        TransposeChord(chord, c.amount, c.mode, c.key);
        EXPECT_EQ(Name(chord.root), Name(c.expected.root)) << c.name;
        if (c.chord.hasBass)
            EXPECT_EQ(Name(chord.bass), Name(c.expected.bass)) << c.name;
        else
            EXPECT_EQ(chord.bass, c.chord.bass) << c.name;
    }
    // Mode 7 is none of the three modes used above, and the chord comes back unchanged.
    ChordSpelling unknownMode { N("C"), N("E"), true };
    TransposeChord(unknownMode, 1, 7, kC);
    EXPECT_EQ(unknownMode, (ChordSpelling { N("C"), N("E"), true }));
}

TEST(ChordSymbolSpelling, RespellWholeChord)
{
    ChordSpelling chord { N("C#"), N("E#"), true };
    RespellChord(chord);
    EXPECT_EQ(Name(chord.root), "Db");
    EXPECT_EQ(Name(chord.bass), "F");
    // E would respell as F flat on its own, but without hasBass only the root changes.
    ChordSpelling rootOnly { N("B"), N("E"), false };
    RespellChord(rootOnly);
    EXPECT_EQ(Name(rootOnly.root), "Cb");
    EXPECT_EQ(Name(rootOnly.bass), "E");
}

} // namespace
