#pragma once
// Measures > Set Tempo: a tempo mark added to the cursor's measure, or the mark already there edited: the one
// found under the mouse when it belongs to that measure, else one standing where the cursor's notes end.

#include <array>
#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CBar;
class CTempo;

class CAddTempoTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kSetTempo;
    static constexpr int kBufferSize = 256;

    CAddTempoTask() = default;

    // Builds the mark to edit (a new one, or a copy of the mark found) and runs the dialog on it; FALSE when it
    // is cancelled or the cursor is outside the score.
    BOOL DoDialog() override;
    // Raises the memory exception when a copy cannot be made or the new mark cannot be inserted.
    void Execute() override;

    // Prepares the mark as DoDialog does, without the dialog; FALSE when the cursor is outside the score.
    BOOL PrepareMark();
    // The mark being built or edited (in the task's buffer).
    CTempo* GetMark();
    // The index of the edited mark in the measure's item list, -1 for a new mark.
    int GetEditedIndex() const { return m_edited; }

private:
    // The measure's own tempo mark at an index; null when there is none (or it is another kind of item).
    CTempo* TempoAt(CBar* bar, int index) const;

    alignas(8) std::array<BYTE, kBufferSize> m_buffer {};
    int m_edited { -1 };
};
