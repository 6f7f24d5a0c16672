#pragma once
// Measures > Set Meter: the meter of the cursor's measure and of the measures after it that had the same meter,
// with its display, pulses and beam groups, and the measure marked as a pickup on request.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"
#include "score/MeterRecord.h"

class CAddMeterTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kSetMeter;

    CAddMeterTask() = default;

    // The cursor measure's meter and pickup flag through the dialog; FALSE when it is cancelled.
    BOOL DoDialog() override;
    // Raises the memory exception when a copy cannot be made.
    void Execute() override;

    // The meter to set and the pickup choice, for a run without the dialog.
    void SetChoices(const BYTE* meter, bool pickup);

private:
    BYTE m_meter[MeterRecord::kSize] {};
    int m_pickup { 0 };
};
