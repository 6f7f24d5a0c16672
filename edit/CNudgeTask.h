#pragma once
// Nudging with the arrow commands: the selected items move a step left, right, up or down. While the arrow key
// that gave the command is held the move repeats every 100 ms, each repetition one step further than the one
// before, so a held key speeds up.

#include <cstdint>

#include "score/CCruise.h"

class CNudgeTask : public CCruise {
public:
    static constexpr uint32_t kLeftCommand = 1530;
    static constexpr uint32_t kRightCommand = 1531;
    static constexpr uint32_t kUpCommand = 1532;
    static constexpr uint32_t kDownCommand = 1533;
    // Sixtieths of a second from the start of one repetition to the next.
    static constexpr DWORD kRepeatTicks = 6;

    void CruiseSelection() override;
    void ProcessItem() override;
    void EndVoice() override;

    // Repetitions the last run made.
    int GetRepetitions() const { return m_step - 1; }

private:
    bool m_nudging { false };
    int16_t m_step { 1 };
};
