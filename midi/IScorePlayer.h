#pragma once
// What the engine's tick loop needs of the score player: one tick played at a time, rendering ahead, rewinding at
// stop, and the tempo, measure and position it stands at. The score player fills it; while none is installed the
// engine plays no score (the clock, the metronome and input run all the same).

#include <cstdint>
#include <mutex>

#include "platform/core/WinTypes.h"
#include "score/TransportState.h"

class IScorePlayer {
public:
    virtual ~IScorePlayer() = default;
    // Plays the events due at this tick; FALSE when a send failed (the tick is played again at the next timer tick).
    virtual BOOL PlayTick() = 0;
    // Renders further measures when its look-ahead needs them; `time` is the engine's current tick.
    virtual void RenderAhead(int32_t time) = 0;
    // After a stop: silences notes and resets channels and controllers.
    virtual void Rewind() = 0;
    // The measure and the position within it that sound at `time` (absolute ticks in, ticks into the measure out).
    virtual void GetPlayPosition(int16_t* measure, int32_t* time) = 0;

    int16_t tempo { 120 }; // beats per minute
    int16_t playBar { 0 }; // the measure being played
    int16_t barTime { 0 }; // ticks since the start of playBar
};

// The one player, or null while none is installed. Set only while the clock stands.
IScorePlayer* GetScorePlayer();
void SetScorePlayer(IScorePlayer* player);

