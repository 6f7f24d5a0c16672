#include "app/PlayFollow.h"

#include <mutex>

#include "app/CPagePane.h"
#include "foundation/ErrorCode.h"
#include "midi/CScorePlayer.h"
#include "midi/CTapeDeck.h"
#include "midi/IScorePlayer.h"
#include "midi/PlayPosition.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CVesDoc.h"
#include "score/TransportState.h"

bool FollowPlayback(CPagePane& pane)
{
    CVesDoc* doc = pane.GetDocument();
    const int16_t state = GetTransportState();
    if (doc == nullptr || state == kTransportStopped || GetThePlayer().GetScore() != doc->GetScore()) {
        return false;
    }
    CScore* score = doc->GetScore();
    CTapeDeck& deck = GetTapeDeck();
    if (state == kTransportRecording) {
        deck.OnIdleRecord();
    }
    int32_t measure = 0;
    int32_t tick = 0;
    // The position as the player has it: past the last measure it keeps counting.
    ::GetPlayPosition(&measure, &tick);
    if (state == kTransportRecording && measure >= score->GetBarCount() && score->GetBarCount() > 0) {
        // A recording goes on past the end: the score grows under it, or the transport stops when it cannot.
        bool grown = true;
        {
            std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
            while (grown && score->GetBarCount() <= measure) {
                grown = score->AppendBar(FALSE) != nullptr;
            }
        }
        if (!grown) {
            // Only once the lock is let go: stopping waits for the engine's tick, which may be waiting for the lock.
            doc->DoCommand(CTapeDeck::kStop);
            // The score could not grow: out of memory.
            SetErrorCode(kErrOutOfMemory);
            return true;
        }
    }
    const int count = score->GetBarCount();
    if (measure >= count || count == 0) {
        pane.SetTimeMarker(FALSE);
        // Playback has reached its end and stops.
        doc->DoCommand(CTapeDeck::kStop);
        return true;
    }
    if (measure < 0) {
        measure = 0;
    }
    CBar* bar = score->GetBar(measure);
    const int beatLength = bar->GetBeatLength();
    const int16_t beat = static_cast<int16_t>(beatLength > 0 ? tick / beatLength : 0);
    CScoreCursor& cursor = doc->GetCursor();
    if (beat != deck.shownBeat || measure != deck.shownBar) {
        pane.SetTimeMarker(FALSE);
        const bool newBar = measure != deck.shownBar;
        deck.shownBeat = beat;
        deck.shownBar = static_cast<int16_t>(measure);
        if (newBar) {
            doc->SetCursorBar(measure, FALSE);
        }
        cursor.time = static_cast<int16_t>(beat * beatLength);
        cursor.position = static_cast<uint16_t>(bar->TimeToPos(cursor.time));
        if (beat == 0) {
            doc->ScrollToBar(measure, FALSE);
        }
        pane.SetTimeMarker(TRUE);
        pane.ToggleTimeMarker();
    }
    cursor.bar = static_cast<int16_t>(measure);
    cursor.time = static_cast<int16_t>(tick);
    return true;
}
