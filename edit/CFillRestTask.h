#pragma once
// Measures > Fill in Rests: the gaps of the cursor's track measure are filled with rests, in the cursor's voice (or
// every voice while all voices are shown), each voice only when it holds a note. One undo step.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CFillRestTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kFillInRests;
    void Execute() override;
};
