#pragma once
// Score > Recalc Layout: the measures' natural widths worked out again and the score broken into systems and pages
// anew. One undo step.

#include <memory>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CRecalcLayoutTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kRecalcLayout;

    CRecalcLayoutTask() = default;
    // The relayout printing runs before it prints a stale layout: from the first system, whatever the cursor.
    static std::unique_ptr<CRecalcLayoutTask> WholeScore();

    BOOL DoDialog() override { return TRUE; }
    // Raises the memory exception when the layout cannot be saved or laid out.
    void Execute() override;
    bool LeavesLayoutFresh() const override { return m_fromFirst; }

private:
    bool m_wholeScore { false };
    // Laid out from the first system: nothing an earlier edit left stands.
    bool m_fromFirst { false };
};
