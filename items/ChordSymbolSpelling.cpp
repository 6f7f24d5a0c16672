/*
 * Works out new letters and accidentals for chord roots and basses when a chord is respelled or
 * transposed. The transpositions count in semitones or key degrees and mostly finish in
 * SpellChordAlteration, which leaves at most one sharp or flat. TransposeChord then checks the
 * bass letter against its interval from the root. Nothing is kept between calls.
 */
#include "items/ChordSymbolSpelling.h"

#include <cstdlib>

namespace {

// C++ division truncates toward zero, so a remainder with mixed signs takes one off: -1 / 7 gives
// -1, and FloorMod then gives 6, the B below C. b must not be 0.
int ChordSymbolSpellingFloorDiv(int a, int b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
int FloorMod(int a, int b)
{
    return a - ChordSymbolSpellingFloorDiv(a, b) * b;
}

// Semitones of a letter counted on from C of the reference octave, for letter steps beyond 0-6.
int NaturalSemitones(int step)
{
    return 12 * ChordSymbolSpellingFloorDiv(step, 7) + kLetterSemitones[FloorMod(step, 7)];
}

// Chord symbols write sharps and flats only; a natural is written as nothing.
int ChordAlteration(int accidental)
{
    return GetAccidentalAlteration(accidental);
}

SpelledNote MakeNote(int step, int accidental)
{
    return SpelledNote { FloorMod(step, 7), accidental };
}

} // namespace

int GetChordPitchClass(const SpelledNote& note)
{
    return FloorMod(kLetterSemitones[FloorMod(note.step, 7)] + ChordAlteration(note.accidental), 12);
}

SpelledNote SpellChordAlteration(int step, int alteration)
{
    // Each pass trades alteration for one letter: E with 2 moves to F, a semitone up, and keeps 1,
    // so F sharp; D with 2 becomes plain E. Neighbours are at most 2 semitones apart, so this
    // never overshoots below 0.
    while (alteration >= 2) {
        alteration -= NaturalSemitones(step + 1) - NaturalSemitones(step);
        ++step;
    }
    while (alteration <= -2) {
        alteration += NaturalSemitones(step) - NaturalSemitones(step - 1);
        --step;
    }
    return MakeNote(step, alteration > 0 ? kAccSharp : alteration < 0 ? kAccFlat : kAccNone);
}

SpelledNote RespellChordNote(const SpelledNote& note)
{
    const int step = FloorMod(note.step, 7);
    const bool sharp = note.accidental == kAccSharp;
    const bool flat = note.accidental == kAccFlat;
    const bool natural = note.accidental == kAccNone || note.accidental == kAccNatural;
    switch (step) {
    case 0: // C and F: a semitone above their lower neighbour
    case 3:
        if (sharp)
            return MakeNote(step + 1, kAccFlat);
        if (flat)
            return MakeNote(step - 1, kAccNone);
        if (natural)
            return MakeNote(step - 1, kAccSharp);
        break;
    case 2: // E and B: a semitone below their upper neighbour
    case 6:
        if (sharp)
            return MakeNote(step + 1, kAccNone);
        if (flat)
            return MakeNote(step - 1, kAccSharp);
        if (natural)
            return MakeNote(step + 1, kAccFlat);
        break;
    default: // D, G and A keep their natural spelling
        if (sharp)
            return MakeNote(step + 1, kAccFlat);
        if (flat)
            return MakeNote(step - 1, kAccSharp);
        break;
    }
    return note;
}

SpelledNote TransposeChordNoteByInterval(const SpelledNote& note, int intervalIndex)
{
    Interval interval;
    if (!GetIntervalByIndex(std::abs(intervalIndex), interval))
        return note;
    const int sign = intervalIndex < 0 ? -1 : 1;
    const int from = FloorMod(note.step, 7);
    int step = from + sign * interval.steps;
    // The target counts from C of the reference octave and step stays unwrapped, so octaves agree:
    // B moved up 2 steps and 4 semitones has target 15 against 14 for step 8, giving D sharp.
    const int target = kLetterSemitones[from] + ChordAlteration(note.accidental) + sign * interval.semitones;
    int difference = target - NaturalSemitones(step);
    if (difference >= 3)
        ++step;
    else if (difference < -2)
        --step;
    difference = target - NaturalSemitones(step);
    return SpellChordAlteration(step, difference);
}

SpelledNote TransposeChordNoteToKey(const SpelledNote& note, int oldKey, int newKey)
{
    const int degree = FloorMod(note.step - GetKeyTonicLetter(oldKey), 7);
    const int step = degree + GetKeyTonicLetter(newKey);
    // Only the departure from the old key's own accidental carries over: B flat belongs to F
    // major, so in G major it becomes plain C, -1 + 1 + 0.
    const int alteration = ChordAlteration(note.accidental) -
                           GetAccidentalAlteration(GetDegreeAccidental(note.step, oldKey)) +
                           GetAccidentalAlteration(GetDegreeAccidental(step, newKey));
    // A double sharp on E or B is the next letter's sharp, not its natural (and likewise for double flats).
    return SpellChordAlteration(step, alteration);
}

void RespellChord(ChordSpelling& chord)
{
    chord.root = RespellChordNote(chord.root);
    if (chord.hasBass)
        chord.bass = RespellChordNote(chord.bass);
}

namespace {

// A pitch class spelled in a key, as a chord symbol writes it.
SpelledNote SpellChordPitchInKey(int pitchClass, int key)
{
    const int pitch = 60 + FloorMod(pitchClass, 12);
    const int step = GetStepInKey(pitch, key);
    // Wraps the difference into -6 to 5 so that the octave seam drops out: pitch 71 written on C
    // gives 77 mod 12 = 5, less 6 is -1, a C flat.
    return SpellChordAlteration(step, FloorMod(pitch - kLetterSemitones[step] + 6, 12) - 6);
}

} // namespace

void TransposeChord(ChordSpelling& chord, int amount, int mode, int key)
{
    switch (mode) {
    case kChordByInterval:
        chord.root = TransposeChordNoteByInterval(chord.root, amount);
        if (chord.hasBass)
            chord.bass = TransposeChordNoteByInterval(chord.bass, amount);
        break;
    case kChordDiatonic: {
        // Taken before the root is overwritten, because the bass moves by the root's change in
        // semitones, not by letter steps.
        const int oldRoot = GetChordPitchClass(chord.root);
        const int step = FloorMod(chord.root.step + amount, 7);
        chord.root = MakeNote(step, GetDegreeAccidental(step, key));
        if (chord.hasBass)
            chord.bass =
                SpellChordPitchInKey(GetChordPitchClass(chord.bass) + GetChordPitchClass(chord.root) - oldRoot, key);
        break;
    }
    case kChordBySemitones:
        chord.root = SpellChordPitchInKey(GetChordPitchClass(chord.root) + amount, key);
        if (chord.hasBass)
            chord.bass = SpellChordPitchInKey(GetChordPitchClass(chord.bass) + amount, key);
        break;
    default:
        // An unknown mode leaves the chord unchanged and skips the bass check.
        return;
    }
    if (!chord.hasBass)
        return;
    // The bass is spelled against the root as C major spells the interval between them.
    const int interval = FloorMod(GetChordPitchClass(chord.bass) - GetChordPitchClass(chord.root), 12);
    const int expected = GetStepInKey(60 + interval, 0);
    // Over a C root an F flat bass lies 3 letters away while its 4 semitones call for 2, so it
    // becomes E. The new spelling is not checked again.
    if (FloorMod(chord.bass.step - chord.root.step, 7) != expected)
        chord.bass = RespellChordNote(chord.bass);
}

void TransposeChordSemitones(ChordSpelling& chord, int oldKey, int newKey, int semitones)
{
    // The count only decides whether to act; the distance moved comes from the two keys.
    if (semitones == 0)
        return;
    chord.root = TransposeChordNoteToKey(chord.root, oldKey, newKey);
    if (chord.hasBass)
        chord.bass = TransposeChordNoteToKey(chord.bass, oldKey, newKey);
}
