#pragma once
// The pen commands on the selected graphic figures: line style, line width, filled or not and the arrows. Other
// items are left alone and the selection stays.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CPenTask : public CCruise {
public:
    static constexpr uint32_t kFirstCommand = Cmd::kPenLineStyle;
    static constexpr uint32_t kLastCommand = Cmd::kPenLast;

    void ProcessItem() override;
};
