#pragma once
// The exchange of two tracks, or the move of one track to another place, as one undoable step: the layout's arrays
// are saved as for any task; the tracks' track-measure lists are only exchanged, which is undone by exchanging
// them back.

#include "foundation/CommandIds.h"
#include "score/CScoreTask.h"

class CSwapTracksTask : public CScoreTask {
public:
    static constexpr uint32_t kCommand = Cmd::kSwapTracks;

    // With move, `first` goes to `second`'s place and the tracks between move one place toward `first`.
    CSwapTracksTask(int first, int second, bool move = false) : m_first(first), m_second(second), m_move(move) {}

    // Saves the layout and exchanges (or moves) the tracks; FALSE (nothing changed) when the copies cannot be made.
    BOOL Swap();
    void Undo() override;

private:
    // The track-measure lists of the tracks the step reaches, exchanged forward (done) or back (undone).
    void ExchangeTrackMeasures(bool forward);

    int m_first;
    int m_second;
    bool m_move;
    bool m_done { false };
};
