#include "items/KeyClefTables.h"

namespace {

// Every key shares the scale degree of each semitone above its tonic.
#define BREVANO_DEGREES                                                                                                \
    {                                                                                                                  \
        0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6                                                                             \
    }

const KeyTableEntry kKeys[kKeyCount] = {
    { 60, 0, 0, { 0, 0, 0, 0, 0, 0, 0 }, BREVANO_DEGREES, { 0, 1, 0, 2, 0, 0, 1, 0, 1, 0, 2, 0 } }, // C
    { 65, 1, 3, { 0, 0, 0, 2, 0, 0, 0 }, BREVANO_DEGREES, { 0, 1, 0, 2, 0, 0, 3, 0, 1, 0, 2, 0 } }, // F
    { 70, 2, 6, { 2, 0, 0, 2, 0, 0, 0 }, BREVANO_DEGREES, { 0, 3, 0, 2, 0, 0, 3, 0, 1, 0, 2, 0 } }, // B flat
    { 63, 3, 2, { 2, 0, 0, 2, 2, 0, 0 }, BREVANO_DEGREES, { 0, 3, 0, 2, 0, 0, 3, 0, 3, 0, 2, 0 } }, // E flat
    { 68, 4, 5, { 2, 2, 0, 2, 2, 0, 0 }, BREVANO_DEGREES, { 0, 3, 0, 2, 0, 0, 3, 0, 3, 0, 2, 0 } }, // A flat
    { 61, 5, 1, { 2, 2, 0, 2, 2, 2, 0 }, BREVANO_DEGREES, { 0, 3, 0, 2, 0, 0, 3, 0, 3, 0, 2, 0 } }, // D flat
    { 66, 6, 4, { 2, 2, 2, 2, 2, 2, 0 }, BREVANO_DEGREES, { 0, 3, 0, 5, 0, 0, 3, 0, 3, 0, 2, 0 } }, // G flat
    { 59, 7, 0, { 2, 2, 2, 2, 2, 2, 2 }, BREVANO_DEGREES, { 0, 3, 0, 5, 0, 0, 3, 0, 3, 0, 5, 0 } }, // C flat
    { 67, 1, 4, { 0, 0, 0, 0, 0, 0, 1 }, BREVANO_DEGREES, { 0, 1, 0, 2, 0, 0, 1, 0, 1, 0, 3, 0 } }, // G
    { 62, 2, 1, { 0, 0, 1, 0, 0, 0, 1 }, BREVANO_DEGREES, { 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 3, 0 } }, // D
    { 69, 3, 5, { 0, 0, 1, 0, 0, 1, 1 }, BREVANO_DEGREES, { 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 3, 0 } }, // A
    { 64, 4, 2, { 0, 1, 1, 0, 0, 1, 1 }, BREVANO_DEGREES, { 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 3, 0 } }, // E
    { 71, 5, 6, { 0, 1, 1, 0, 1, 1, 1 }, BREVANO_DEGREES, { 0, 1, 0, 3, 0, 0, 1, 0, 4, 0, 3, 0 } }, // B
    { 66, 6, 3, { 1, 1, 1, 0, 1, 1, 1 }, BREVANO_DEGREES, { 0, 4, 0, 3, 0, 0, 1, 0, 4, 0, 3, 0 } }, // F sharp
    { 61, 7, 0, { 1, 1, 1, 1, 1, 1, 1 }, BREVANO_DEGREES, { 0, 4, 0, 3, 0, 0, 4, 0, 4, 0, 3, 0 } }, // C sharp
};

#undef BREVANO_DEGREES

// The movable C clefs (kinds 3-6) and the third sharp of kinds 8, 10, 11 and 12 do not follow the pattern of
// their neighbours; stored scores were drawn with exactly these values, so they are kept.
const ClefTableEntry kClefs[kClefKindCount] = {
    { 128, -2, -6, { 0, 3, -1, 2, -2, 1, -3, 0 }, { 4, 1, 5, 2, -1, 3, 0, 0 } },    // treble
    { 129, 2, 6, { -2, 1, -3, 0, -4, -1, -5, 0 }, { 2, -1, 3, 0, -3, 1, -2, 0 } },  // bass
    { 130, 0, 0, { -1, 2, -2, 1, -3, 0, -4, 0 }, { 3, 0, 4, 1, -2, 2, -1, 0 } },    // C clef
    { 130, 2, 2, { 1, 4, 0, 3, -1, 2, -2, 0 }, { -2, 2, -1, 3, 0, 4, 1, 0 } },      // C clef
    { 130, -4, -4, { 3, -1, 2, -2, 1, -3, 0, 0 }, { 0, -3, 1, -2, 2, -1, 3, 0 } },  // C clef
    { 130, -2, -2, { 3, -1, 2, -2, 1, -3, 0, 0 }, { 0, -3, 1, -2, 2, -1, 3, 0 } },  // C clef
    { 130, 4, 4, { 3, -1, 2, -2, 1, -3, 0, 0 }, { 0, -3, 1, -2, 2, -1, 3, 0 } },    // C clef
    { 133, -2, -13, { 0, 3, -1, 2, -2, 1, -3, 0 }, { 4, 1, 5, 2, -1, 3, 0, 0 } },   // treble an octave up
    { 135, 2, -1, { -2, 1, -3, 0, -4, -1, -5, 0 }, { 2, -1, 2, 0, -3, 1, -2, 0 } }, // bass an octave up
    { 134, -2, 1, { 0, 3, -1, 2, -2, 1, -3, 0 }, { 4, 1, 5, 2, -1, 3, 0, 0 } },     // treble an octave down
    { 136, 2, 13, { -2, 1, -3, 0, -4, -1, -5, 0 }, { 2, -1, 2, 0, -3, 1, -2, 0 } }, // bass an octave down
    { 131, 0, -6, { -2, 1, -3, 0, -4, -1, -5, 0 }, { 2, -1, 2, 0, -3, 1, -2, 0 } }, // treble placement
    { 132, 0, -6, { -2, 1, -3, 0, -4, -1, -5, 0 }, { 2, -1, 2, 0, -3, 1, -2, 0 } }, // treble placement
    { 137, 0, -6, { 0, 3, -1, 2, -2, 1, -3, 0 }, { 4, 1, 5, 2, -1, 3, 0, 0 } },     // treble placement
};

} // namespace

bool IsValidKey(int key)
{
    return key >= 0 && key < kKeyCount;
}
bool IsValidClefKind(int kind)
{
    return kind >= 0 && kind < kClefKindCount;
}
bool IsSharpKey(int key)
{
    return key >= kFirstSharpKey && key < kKeyCount;
}

const KeyTableEntry& GetKeyRecord(int key)
{
    return kKeys[IsValidKey(key) ? key : 0];
}
const ClefTableEntry& GetClefRecord(int kind)
{
    return kClefs[IsValidClefKind(kind) ? kind : 0];
}

int GetAccidentalAlteration(int code)
{
    switch (code) {
    case kAccSharp:
        return 1;
    case kAccFlat:
        return -1;
    case kAccDoubleSharp:
        return 2;
    case kAccDoubleFlat:
        return -2;
    default:
        return 0;
    }
}

int GetAccidentalForAlteration(int alteration)
{
    switch (alteration) {
    case -2:
        return kAccDoubleFlat;
    case -1:
        return kAccFlat;
    case 0:
        return kAccNatural;
    case 1:
        return kAccSharp;
    case 2:
        return kAccDoubleSharp;
    default:
        return kAccNone;
    }
}

int GetKeyAccidentalCount(int key)
{
    return GetKeyRecord(key).accidentalCount;
}
int GetKeyTonic(int key)
{
    return GetKeyRecord(key).tonic;
}
int GetKeyTonicLetter(int key)
{
    return GetKeyRecord(key).tonicLetter;
}

int GetClefGlyph(int kind)
{
    return GetClefRecord(kind).glyph;
}
int GetClefStaffLine(int kind)
{
    return GetClefRecord(kind).referenceLine;
}
int GetClefMiddleCStep(int kind)
{
    return GetClefRecord(kind).middleC;
}

int GetClefFlatPosition(int kind, int i)
{
    return (i >= 0 && i < 7) ? GetClefRecord(kind).flats[i] : 0;
}
int GetClefSharpPosition(int kind, int i)
{
    return (i >= 0 && i < 7) ? GetClefRecord(kind).sharps[i] : 0;
}

int GetClefStepShift(int a, int b)
{
    return GetClefMiddleCStep(a) - GetClefMiddleCStep(b);
}
