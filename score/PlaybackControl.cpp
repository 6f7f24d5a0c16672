/*
 * Hands playback requests to the installed functions; where an entry is empty the answer is
 * position 0, no score, or no action.
 */
#include "score/PlaybackControl.h"

#include <utility>

namespace {
PlaybackControlHook g_playbackControlHook;
} // namespace

void SetPlaybackControlHook(PlaybackControlHook hook)
{
    g_playbackControlHook = std::move(hook);
}

void GetPlaybackPosition(int32_t* measure, int32_t* tick)
{
    // An installed function gets both pointers as they are, null included; the null tests below
    // cover the fallback alone.
    if (g_playbackControlHook.position) {
        g_playbackControlHook.position(measure, tick);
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
    return g_playbackControlHook.playingScore ? g_playbackControlHook.playingScore() : nullptr;
}

void SoundPlayingTrack(int16_t track, bool sounds)
{
    if (g_playbackControlHook.soundTrack) {
        g_playbackControlHook.soundTrack(track, sounds);
    }
}
