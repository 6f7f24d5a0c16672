#pragma once
// Measures > Wrap Left and Measures > Wrap Right: the cursor's system gains (left) or gives up (right) one measure,
// and the change ripples through the later systems; a multi-measure rest is never split by a system break.

#include <cstdint>
#include <vector>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CWrapBarTask : public CCruise {
public:
    static constexpr UINT kWrapLeftCommand = Cmd::kWrapLeft;
    static constexpr UINT kWrapRightCommand = Cmd::kWrapRight;

    CWrapBarTask() = default;

    // Parameter 1 pulls a measure onto the cursor's system, 0 pushes one off. Does nothing, and leaves no undo step,
    // on the last system, on a system without measures, or when pushing off a system's only visible measure.
    // Raises the memory exception when the copies, a new system or the re-wrap cannot be had.
    void Execute() override;
    // The systems and pages stand as the person laid them out: printing keeps them.
    bool LeavesLayoutFresh() const override { return true; }

    // The new measure counts of the systems from the cursor's system to the last (one more entry when a system
    // must be appended), from their counts now and the multi-measure-rest span of each of their measures.
    static std::vector<int> PlanCounts(const std::vector<int>& counts, const std::vector<int>& spans, bool left);
};
