#pragma once
// Nudging with the arrow commands: the selected items move a step left, right, up or down. While the arrow key
// that gave the command is held the move repeats every 100 ms, each repetition one step further than the one
// before, so a held key speeds up.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CNudgeTask : public CCruise {
public:
    static constexpr uint32_t kLeftCommand = Cmd::kNudgeLeft;
    static constexpr uint32_t kRightCommand = Cmd::kNudgeRight;
    static constexpr uint32_t kUpCommand = Cmd::kNudgeUp;
    static constexpr uint32_t kDownCommand = Cmd::kNudgeDown;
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
