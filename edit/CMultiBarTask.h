#pragma once
// Measures > Multi-measure Rest: the empty measures of a run from the cursor's measure combined into multi-measure
// rests drawn like the dialog's prototype, or, with a count of 1, the rest at the cursor dissolved and the systems
// after it filled again. Edit Multi-Rest gives the rest at the cursor's track measure the look chosen in the same
// dialog and changes nothing else.

#include <cstdint>
#include <vector>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CBarItem;

class CMultiBarTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kMultiMeasureRest;
    static constexpr UINT kEditCommand = Cmd::kEditMultiRest;

    CMultiBarTask() = default;

    // The count from the dialog; FALSE when it is cancelled.
    BOOL DoDialog() override;
    // Raises the memory exception when the copies or the re-wrap cannot be had.
    void Execute() override;

    void SetCount(int count) { m_count = static_cast<int16_t>(count); }

private:
    bool IsEditing() const { return m_parameter == static_cast<int32_t>(kEditCommand); }
    // The multi-measure rest of the cursor's track measure (a selected one first); null when there is none.
    CBarItem* FindCursorRest() const;
    void Dissolve(int bar);
    void ExecuteEdit();

    int16_t m_count { 1 };
    // The rest record new rests are made from, or the copy of the edited rest (a memory-form record).
    std::vector<uint64_t> m_prototype;
};
