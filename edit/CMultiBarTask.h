#pragma once
// Measures > Multi-measure Rest: the empty measures of a run from the cursor's measure combined into multi-measure
// rests, or, with a count of 1, the rest at the cursor dissolved and the systems after it filled again.

#include "edit/CCruise.h"

class CMultiBarTask : public CCruise {
public:
    static constexpr UINT kCommand = 34010;

    CMultiBarTask() = default;

    // The count from the dialog; FALSE when it is cancelled.
    BOOL DoDialog() override;
    // Raises the memory exception when the copies or the re-wrap cannot be had.
    void Execute() override;

    void SetCount(int count) { m_count = static_cast<int16_t>(count); }

private:
    void Dissolve(int bar);

    int16_t m_count { 1 };
};
