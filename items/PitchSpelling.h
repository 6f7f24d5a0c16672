#pragma once
// Pitch spelling over the key and clef tables: a MIDI pitch as a letter and accidental in a key, staff positions
// and pitches in a clef and key, note names in letters, German or solfege, typed pitch names, key transposition
// and the interval arithmetic that transposes and respells written notes.

#include <string>

#include "items/KeyClefTables.h"

// A letter step (0 C .. 6 B) with an accidental code.
struct SpelledNote {
    int step { 0 };
    int accidental { kAccNone };
    bool operator==(const SpelledNote&) const = default;
};

// A written note on a staff: its staff position, its sounding pitch and its accidental code.
struct WrittenNote {
    int line { 0 };
    int pitch { 0 };
    int accidental { kAccNone };
    bool operator==(const WrittenNote&) const = default;
};

// An interval as letter steps and semitones.
struct Interval {
    int steps { 0 };
    int semitones { 0 };
};

/// Spelling a pitch in a key
// Accidental code the key writes for the pitch (0 = the key's own accidental of that degree).
int GetKeyAccidental(int pitch, int key);
// Letter step of the pitch in the key; carry is 1, or 2 when the letter passed B counting up from the tonic.
int GetStepInKey(int pitch, int key, int* carry = nullptr);
// Letter and accidental; where the key writes none, the key's own accidental of that letter.
SpelledNote SpellPitchInKey(int pitch, int key);
// The key's own accidental (0, sharp or flat) on a letter.
int GetDegreeAccidental(int letter, int key);

/// Staff positions
int PitchToStaffPosition(int pitch, int clef, int key);
// Pitch of the position in the key (the key's own accidental applied), moved by octaves into 0-127;
// degreeAccidental receives that accidental.
int StaffPositionToPitch(int position, int clef, int key, int* degreeAccidental = nullptr);
// Octave and scale degree (0-6, 0 the tonic) of a staff position in a key.
int GetStaffDegree(int position, int clef, int key, int* octave = nullptr);
// Pitch of the natural letter at a staff position (no octave folding).
int GetNaturalPitchAt(int position, int clef);
// Semitones a written accidental moves the key's pitch of the position. A written accidental is absolute:
// a flat on F in G major is F flat, a sharp on B in F major is B sharp.
int GetAccidentalShift(int position, int accidental, int clef, int key);
// Sounding pitch of a written note (position and accidental code), moved by octaves into 0-127.
int WrittenNoteToPitch(int position, int accidental, int clef, int key);
// The code to write for an alteration of a staff position's natural letter in a key: 0 where the key already
// gives it, the natural or an accidental otherwise; -1 when the alteration is beyond a double accidental.
int GetWrittenAccidental(int position, int alteration, int clef, int key);

/// Keys
// The key reached by moving the tonic n semitones, preferring the key's own family (flats or sharps).
int TransposeKey(int key, int n);
// Re-spells a written note for a key change. Direction 0 keeps the sounding pitch; +1 and -1 move the note by
// the interval between the tonics, upward or downward. Answers the semitones the note moved.
int RespellInKey(int& position, int& accidental, int clef, int oldKey, int newKey, int direction);

/// Intervals
constexpr int kIntervalCount = 20;
// Interval index 0-19: unison, augmented unison, diminished second ... perfect octave. False outside the table.
bool GetIntervalByIndex(int index, Interval& interval);
// Moves a written note by an interval index (negative = down) and writes it against the key.
WrittenNote TransposeWrittenNote(const WrittenNote& note, int clef, int key, int intervalIndex);
// Moves a written note to its enharmonic neighbour line (the respelling of a note). False when the note has
// no such spelling (a diatonic note on a degree that keeps its letter, a double accidental away from it).
bool RespellWrittenNote(const WrittenNote& note, int clef, int key, WrittenNote& respelled);

/// Note names
// Name of a letter step with an accidental in a naming style (letters, German, solfege); the accidental text is
// appended to the name, or written to accidentalText when it is given.
void FormatSpelledName(int step, int accidental, int style, std::string& name, std::string* accidentalText = nullptr);
void FormatPitchName(int pitch, int key, int style, std::string& name);
// The name followed by its octave number (middle C is C3 plus the preferences' octave offset).
void FormatPitchWithOctave(int pitch, int key, int style, std::string& name);
// A chord root or bass pitch class spelled in C, in letters or German names as the preferences choose.
void FormatRootName(int pitch, std::string& name, std::string& accidentalText);
// Reads a typed pitch: a note name alone gives its pitch class 0-11, a name with an octave number or a plain
// number gives a MIDI pitch. -1 when the text is no pitch (empty, unreadable, or outside 0-127).
int ParsePitchName(const char* text, int style);
