#pragma once
// Edit Repeat: how many times the repeat of the cursor's measure is played (its selected one first). The count is
// written after the measure is saved, so Undo gives the old count back.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CJumper;

class CRepeatTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kEditRepeat;

    CRepeatTask() = default;

    // FALSE when the cursor's measure holds no repeat or the dialog is cancelled.
    BOOL DoDialog() override;
    // Raises the memory exception when the measure cannot be saved.
    void Execute() override;

    // The repeat of the cursor's measure the task works on: a selected one first, else the first; null for none.
    static CJumper* FindRepeat(CVesDoc* doc, CScore* score);

private:
    int m_count { 1 };
};
