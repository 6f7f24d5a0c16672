#pragma once
// What the model asks of playback: where it stands, which score the player plays, and a track's sound switched on or
// off while it plays. The MIDI side installs them; until it does playback stands at the start of the score and
// plays no score.

#include <cstdint>
#include <functional>

class CScore;

struct PlaybackControlHook {
    std::function<void(int32_t* measure, int32_t* tick)> position;
    std::function<CScore*()> playingScore;
    std::function<void(int16_t track, bool sounds)> soundTrack;
};
void SetPlaybackControlHook(PlaybackControlHook hook);

// The measure index and the tick within it that sound now (0 and 0 without playback).
void GetPlaybackPosition(int32_t* measure, int32_t* tick);
// The score the player holds; null when none.
CScore* GetPlayingScore();
// The player's track (its index in the score) sounds again or falls silent at the next tick.
void SoundPlayingTrack(int16_t track, bool sounds);
