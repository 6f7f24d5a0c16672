#pragma once
// Score > Recalc Layout: the measures' natural widths worked out again and the score broken into systems and pages
// anew. One undo step.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CRecalcLayoutTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kRecalcLayout;

    CRecalcLayoutTask() = default;

    BOOL DoDialog() override { return TRUE; }
    // Raises the memory exception when the layout cannot be saved or laid out.
    void Execute() override;
};
