#include "midi/PlayPosition.h"

#include <atomic>
#include <mutex>

#include "midi/CMidi.h"
#include "midi/IScorePlayer.h"
#include "score/TransportState.h"

namespace {
int32_t g_measure = 0;
int32_t g_tick = 0;
// The position last read from the playing player, for a reader that finds the player rendering.
std::atomic<int32_t> g_playingMeasure { 0 };
std::atomic<int32_t> g_playingTick { 0 };
} // namespace

void SetPlayPosition(int32_t measure, int32_t tick)
{
    g_measure = measure;
    g_tick = tick;
}

void GetPlayPosition(int32_t* measure, int32_t* tick)
{
    int32_t m = g_measure;
    int32_t t = g_tick;
    IScorePlayer* player = GetScorePlayer();
    CMidi* midi = GetMidi();
    if (player != nullptr && midi != nullptr && GetTransportState() != kTransportStopped) {
        // The timer thread moves the player's position on under the render lock. A reader never waits for it (the
        // page follows from the GUI thread, which Stop must not find blocked): while it renders, the position
        // read last stands.
        std::unique_lock<std::recursive_mutex> lock(ScoreRenderLock(), std::try_to_lock);
        if (lock.owns_lock()) {
            int16_t bar = 0;
            int32_t time = midi->GetSongTime();
            player->GetPlayPosition(&bar, &time);
            g_playingMeasure = bar;
            g_playingTick = time;
        }
        m = g_playingMeasure;
        t = g_playingTick;
    }
    if (measure != nullptr) {
        *measure = m;
    }
    if (tick != nullptr) {
        *tick = t;
    }
}
