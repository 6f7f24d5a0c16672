#pragma once
// The Beam commands: the selected notes beamed by the meter (Based on Meter and Manually alike), or joined into
// a tremolo of eighths to sixty-fourths across the cursor's voice (and, with all voices, the following ones).

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CAddBeamTask : public CCruise {
public:
    static constexpr uint32_t kMeterCommand = Cmd::kBeamByMeter;
    static constexpr uint32_t kManualCommand = Cmd::kBeamManually;
    static constexpr uint32_t kTremolo8Command = Cmd::kTremolo8ths;
    static constexpr uint32_t kTremolo64Command = Cmd::kTremolo64ths;

    void Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter) override;
    void CruiseSelection() override;
    void ProcessItem() override;
    void EndVoice() override;
    // A tremolo that could not be made (nothing it can join, or a measure that cannot grow) leaves the score as it
    // was and no step: what the walk took away (the notes' old beams) comes back.
    void Execute() override;

    // 0 for the meter, 1-4 for a tremolo of eighths to sixty-fourths.
    int GetTremoloKind() const { return m_tremolo; }

private:
    int m_tremolo { 0 };
    bool m_tremoloFailed { false };
};
