#include "app/PlayFollow.h"

#include "app/CPagePane.h"
#include "midi/CScorePlayer.h"
#include "midi/CTapeDeck.h"
#include "midi/PlayPosition.h"
#include "midi/TransportState.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CVesDoc.h"

bool FollowPlayback(CPagePane& pane)
{
    CVesDoc* doc = pane.GetDocument();
    const int16_t state = GetTransportState();
    if (doc == nullptr || state == kTransportStopped || GetThePlayer().GetScore() != doc->GetScore()) {
        return false;
    }
    CScore* score = doc->GetScore();
    const int count = score->GetBarCount();
    int32_t measure = 0;
    int32_t tick = 0;
    // The position as the player has it: past the last measure it keeps counting.
    ::GetPlayPosition(&measure, &tick);
    if (measure >= count || count == 0) {
        pane.SetTimeMarker(FALSE);
        // Recording would append measures here; playback has reached its end and stops.
        if (state != kTransportRecording) {
            doc->DoCommand(CTapeDeck::kStop);
        }
        return true;
    }
    if (measure < 0) {
        measure = 0;
    }
    CBar* bar = score->GetBar(measure);
    const int beatLength = bar->GetBeatLength();
    const int16_t beat = static_cast<int16_t>(beatLength > 0 ? tick / beatLength : 0);
    CTapeDeck& deck = GetTapeDeck();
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
