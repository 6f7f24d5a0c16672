#pragma once
// Score > Hide/Show Staves: which staves the cursor's system and the systems after it show, as the user ticks them
// or, with AutoHide, from each system's own music; then the systems are spaced and spread over the pages again.

#include <array>
#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CLine;
class CScore;

class COptimizeTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kHideShowStaves;

    COptimizeTask() = default;

    // The choices from the dialog; on OK the layout is saved (FALSE, with the memory error, when it cannot be).
    BOOL DoDialog() override;
    void Execute() override;
    // The systems and pages stand as the person laid them out: printing keeps them.
    bool LeavesLayoutFresh() const override { return true; }

    void SetChoices(int count, bool autoHide, const std::array<BYTE, 64>& visible)
    {
        m_count = static_cast<int16_t>(count);
        m_autoHide = autoHide ? 1 : 0;
        m_visible = visible;
    }

    // Shows the staves of the tracks with music in the system's measures (MIDI data is not music; a braced pair
    // shows both staves when either has music; the first staff when none has).
    static void AutoHide(CScore& score, CLine& line);

private:
    int16_t m_count { 1 };
    int16_t m_autoHide { 0 };
    std::array<BYTE, 64> m_visible {};
};
