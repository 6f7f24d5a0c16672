#pragma once
// Spelling of chord-symbol roots and basses: enharmonic respelling and the transpositions of a chord symbol
// (by interval, diatonically in a key, by semitones in a key, and from one key to another). A chord symbol
// names absolute pitches: its letters are written with a sharp, a flat or nothing, never a double accidental.

#include "items/PitchSpelling.h"

// The root and optional bass of a chord symbol.
struct ChordSpelling {
    SpelledNote root;
    SpelledNote bass;
    bool hasBass { false };
    bool operator==(const ChordSpelling&) const = default;
};

// Transposition modes of a chord symbol.
enum ChordTransposeMode : int {
    kChordByInterval = 0,  // amount is an interval index, negative = down
    kChordDiatonic = 1,    // amount is letter steps in the key
    kChordBySemitones = 2, // amount is semitones, spelled in the key
};

// Pitch class 0-11 of a chord letter with its accidental.
int GetChordPitchClass(const SpelledNote& note);
// A letter altered by any number of semitones, written as a chord symbol writes it: a double sharp moves to
// the next letter (with a sharp after E and B), a double flat to the previous one (with a flat before F and C).
SpelledNote SpellChordAlteration(int step, int alteration);
// The next enharmonic spelling of a chord letter: C sharp and D flat, E and F flat, B sharp and C.
SpelledNote RespellChordNote(const SpelledNote& note);
// Moves a chord letter by an interval index of the transposition table (negative = down).
SpelledNote TransposeChordNoteByInterval(const SpelledNote& note, int intervalIndex);
// Moves a chord letter from one key to the same degree of another key.
SpelledNote TransposeChordNoteToKey(const SpelledNote& note, int oldKey, int newKey);

/// Whole chord symbols
void RespellChord(ChordSpelling& chord);
// Transposes root and bass in a mode with the key in effect at the symbol; afterwards a bass whose letter
// distance from the root disagrees with the interval between them is respelled once.
void TransposeChord(ChordSpelling& chord, int amount, int mode, int key);
// Moves root and bass to the new key's degrees (nothing when semitones is 0).
void TransposeChordSemitones(ChordSpelling& chord, int oldKey, int newKey, int semitones);
