#pragma once
// The chord tool places a chord symbol of the chord the chord palette has chosen.

#include <cstdint>

#include "edit/CEditTool.h"

class CBarItem;

// The chord the chord palette has chosen: library entry, root and bass letter steps (0-6) with their accidental
// codes, whether a bass is given, and the palette's further option. Until the palette sets it, a C major chord.
struct ChordChoice {
    // The chord code the library looks the suffix up by: the plain major triad until one is chosen.
    int16_t entry { 0x0091 };
    BYTE rootStep { 0 };
    BYTE bassStep { 0 };
    BYTE rootAccidental { 0 };
    BYTE bassAccidental { 0 };
    bool hasBass { false };
    bool option { false };
};
ChordChoice& CurrentChordChoice();
// Writes the choice into a chord symbol's record, at no vertical offset.
void StoreChordChoice(CBarItem* chord, const ChordChoice& choice);

class CChordTool : public CEditTool {
public:
    void PrepareItem() override;
};
