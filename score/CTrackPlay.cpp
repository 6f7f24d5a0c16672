// Sounding a track's notes while they are entered or dragged.

#include "score/CTrack.h"

void CTrack::PlayNote(int, int, int, bool)
{
    // The MIDI engine's output devices come with the engine; until one is open there is nowhere to send to.
}
