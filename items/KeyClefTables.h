#pragma once
// The program's two constant tables of musical knowledge: the 15 keys (tonic, signature, how each semitone
// above the tonic is spelled) and the 14 clefs (glyph, reference line, middle C, signature positions).
// Pitch spelling, clefs, key signatures and chord symbols all read them through the accessors below.

#include <cstdint>

#include "platform/core/WinTypes.h"

// Accidental codes as notes, key tables and chord symbols store them.
enum AccidentalCode : int {
    kAccNone = 0, // the key decides
    kAccSharp = 1,
    kAccFlat = 2,
    kAccNatural = 3,
    kAccDoubleSharp = 4,
    kAccDoubleFlat = 5,
};

// Letter steps: 0 C, 1 D, 2 E, 3 F, 4 G, 5 A, 6 B.
constexpr int kLetterCount = 7;
// Semitones of each letter above C.
constexpr int kLetterSemitones[kLetterCount] = { 0, 2, 4, 5, 7, 9, 11 };

// Keys 0-7 are the flat keys by number of flats (0 is C), 8-14 the sharp keys by number of sharps.
constexpr int kKeyCount = 15;
constexpr int kFirstSharpKey = 8;
constexpr int kClefKindCount = 14;

// One key: 34 signed bytes, as the table lists them.
struct KeyTableEntry {
    int8_t tonic;                 // tonic pitch (59-71); C flat is kept as 59
    int8_t accidentalCount;       // accidentals in the signature
    int8_t tonicLetter;           // letter step of the tonic
    int8_t degreeAccidental[7];   // 0, sharp or flat on each scale degree
    int8_t degreeOfSemitone[12];  // scale degree of each semitone above the tonic
    int8_t writtenAccidental[12]; // accidental written for each semitone above the tonic (0 = the key's own)
};
static_assert(sizeof(KeyTableEntry) == 34);

// One clef: 20 bytes, as the table lists them.
struct ClefTableEntry {
    uint16_t glyph;       // music-font character
    int8_t referenceLine; // staff position of the clef's reference line
    int8_t middleC;       // staff position of middle C
    int8_t flats[8];      // signature flats in the order B E A D G C F, then a pad byte
    int8_t sharps[8];     // signature sharps in the order F C G D A E B, then a pad byte
};
static_assert(sizeof(ClefTableEntry) == 20);

// The table entries. A key or clef number outside the table reads as C major or the treble clef, so a damaged
// record can never index past the tables.
const KeyTableEntry& GetKeyRecord(int key);
const ClefTableEntry& GetClefRecord(int kind);
bool IsValidKey(int key);
bool IsValidClefKind(int kind);
bool IsSharpKey(int key);

// Alteration in semitones of an accidental code: 0, +1, -1, 0, +2, -2 (0 for unknown codes).
int GetAccidentalAlteration(int code);
// The code that writes an alteration of -2..2 explicitly (0 gives the natural); 0 outside that range.
int GetAccidentalForAlteration(int alteration);

/// Key record fields
int GetKeyAccidentalCount(int key);
int GetKeyTonic(int key);
int GetKeyTonicLetter(int key);

/// Clef record fields
int GetClefGlyph(int kind);
int GetClefStaffLine(int kind);
int GetClefMiddleCStep(int kind);
// Staff position of signature flat i (0-6, in the order B E A D G C F) and sharp i (F C G D A E B).
int GetClefFlatPosition(int kind, int i);
int GetClefSharpPosition(int kind, int i);
// Steps a note moves when clef b is replaced by clef a: middle C of a minus middle C of b.
int GetClefStepShift(int a, int b);
