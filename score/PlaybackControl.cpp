#include "score/PlaybackControl.h"

#include <utility>

namespace {
PlaybackControlHook g_hook;
} // namespace

void SetPlaybackControlHook(PlaybackControlHook hook)
{
    g_hook = std::move(hook);
}

void GetPlaybackPosition(int32_t* measure, int32_t* tick)
{
    if (g_hook.position) {
        g_hook.position(measure, tick);
        return;
    }
    if (measure != nullptr) {
        *measure = 0;
    }
    if (tick != nullptr) {
        *tick = 0;
    }
}

CScore* GetPlayingScore()
{
    return g_hook.playingScore ? g_hook.playingScore() : nullptr;
}

void SoundPlayingTrack(int16_t track, bool sounds)
{
    if (g_hook.soundTrack) {
        g_hook.soundTrack(track, sounds);
    }
}
