#pragma once
// Score > Increase Systems and Score > Decrease Systems: the cursor's page holds one system more or fewer and the
// later pages are filled again. On the last page Increase appends a system of new empty measures and Decrease does
// nothing.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CWrapLineTask : public CCruise {
public:
    static constexpr UINT kIncreaseCommand = Cmd::kIncreaseSystems;
    static constexpr UINT kDecreaseCommand = Cmd::kDecreaseSystems;

    CWrapLineTask() = default;

    // Parameter 1 increases, 0 decreases. Raises the memory exception when a copy, a system, a measure or a page
    // cannot be had.
    void Execute() override;
    // The systems and pages stand as the person laid them out: printing keeps them.
    bool LeavesLayoutFresh() const override { return true; }
};
