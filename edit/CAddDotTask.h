#pragma once
// Add Dot: each selected note or rest takes one more dot (three go back to none); the voice is then re-timed,
// beamed again when automatic beaming is on, and its accidentals worked out again.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CAddDotTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kAddDot;

    void ProcessItem() override;
    void EndVoice() override;

private:
    bool m_changed { false };
};
