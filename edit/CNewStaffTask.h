#pragma once
// Display on Prev Staff and Display on Next Staff: the selected heads and rests are drawn one staff up or down,
// at most two staves from their own track and never past the score's first or last track.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CNewStaffTask : public CCruise {
public:
    static constexpr uint32_t kPrevCommand = Cmd::kDisplayOnPrevStaff;
    static constexpr uint32_t kNextCommand = Cmd::kDisplayOnNextStaff;
    // How far a head or rest may be drawn from its own track.
    static constexpr int kMaxOffset = 2;

    void ProcessItem() override;
    void EndVoice() override;

private:
    bool m_moved { false };
};
