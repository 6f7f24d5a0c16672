#pragma once
// The exchange of two tracks as one undoable step: the layout's arrays are saved as for any task; the two tracks'
// track-measure lists are only exchanged, which is its own undo.

#include "edit/CScoreTask.h"

class CSwapTracksTask : public CScoreTask {
public:
    static constexpr uint32_t kCommand = 4905;

    CSwapTracksTask(int first, int second) : m_first(first), m_second(second) {}

    // Saves the layout and exchanges the tracks; FALSE (nothing changed) when the copies cannot be made.
    BOOL Swap();
    void Undo() override;

private:
    int m_first;
    int m_second;
};
