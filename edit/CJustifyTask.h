#pragma once
// Measures > Justify: the beat charts of the selected measures are rebuilt from their notes and rests, and every
// track is positioned again; without a selection the cursor's measure over all tracks. One undo step.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CJustifyTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kJustify;
    void Execute() override;
};
