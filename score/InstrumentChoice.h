#pragma once
// What applying a library instrument to a track takes from the library's entry, and the pop-up choice that picks
// an entry at a screen point. The instrument library supplies the choice; until one is installed nothing is picked.

#include <cstdint>
#include <functional>

#include "platform/core/WinTypes.h"

struct InstrumentChoice {
    BYTE staffKind { 0 }; // 0 normal, 1 percussion, 2 tablature
    char name[32] {};
    char shortName[16] {};
    BYTE clef { 0 };
    BYTE transposedClef { 0 };
    int16_t transposition { 0 };
    BYTE rangeLow { 0 };
    BYTE rangeHigh { 127 };
    int voiceCount { 1 };
    int16_t voiceTransposition { 0 };
    int16_t program { -1 }; // -1: the full patch is used
    int32_t patch { -1 };
    int16_t device { 0 };
    int16_t channel { 0 };
    int16_t gmProgram { -1 }; // the General MIDI equivalent 0-127, -1 none
    // A percussion instrument's map, entry by entry as the track keeps it; a pitch of 0 leaves the entry unused.
    struct DrumEntry {
        signed char staffPos { 0 };
        BYTE head { 0 };
        BYTE pitch { 0 };
        BYTE voice { 0 };
    };
    DrumEntry drums[16] {};
};

// Answers the chosen entry for a track's name at a screen point; false when nothing was picked.
using InstrumentChooser = std::function<bool(int x, int y, const char* trackName, InstrumentChoice* choice)>;
void SetInstrumentChooser(InstrumentChooser chooser);
bool ChooseInstrument(int x, int y, const char* trackName, InstrumentChoice* choice);

class CTrack;
// The look a staff of a newly chosen kind takes: when the kind changed, display bits 0-4 on and flat beams off;
// a tablature staff six lines, no key or time signature, 125 %, its clefs hidden on the staves; any other kind
// five lines.
void TakeStaffKindLook(CTrack& track, BYTE kind, bool kindChanged);
// Takes a percussion instrument's 16 drum notes as the track's map entries.
void TakeDrumEntries(CTrack& track, const InstrumentChoice& instrument);
