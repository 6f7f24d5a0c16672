#include "midi/PlayPosition.h"

#include "midi/CMidi.h"
#include "midi/IScorePlayer.h"
#include "score/TransportState.h"

namespace {
int32_t g_measure = 0;
int32_t g_tick = 0;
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
        int16_t bar = 0;
        int32_t time = midi->GetSongTime();
        player->GetPlayPosition(&bar, &time);
        m = bar;
        t = time;
    }
    if (measure != nullptr) {
        *measure = m;
    }
    if (tick != nullptr) {
        *tick = t;
    }
}
