/*
 * Installs the callbacks through which the score side reads the play position and the playing
 * score and switches a track's sound.
 */
#include "midi/PlaybackControlLink.h"

#include "midi/CScorePlayer.h"
#include "midi/PlayPosition.h"
#include "score/PlaybackControl.h"

void ConnectPlaybackControl()
{
    // The player is fetched when a callback runs, so connecting does not need it yet.
    SetPlaybackControlHook({
        .position = [](int32_t* measure, int32_t* tick) { ::GetPlayPosition(measure, tick); },
        .playingScore = [] { return GetThePlayer().GetScore(); },
        .soundTrack =
            [](int16_t track, bool sounds) {
                CScorePlayer& player = GetThePlayer();
                if (sounds) {
                    player.EnableTrack(track);
                } else {
                    player.DisableTrack(track);
                }
            },
    });
}
