#pragma once
// Measures > Insert and Measures > Delete: a count of measures inserted before or after the cursor's measure, or
// deleted from it on. Items of earlier measures that reach into the changed measures are cut back or, for slurs,
// ties and the rest of their family, deleted; the systems are wrapped again from the cursor's page.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CAddBarTask : public CCruise {
public:
    static constexpr UINT kInsertCommand = Cmd::kInsertMeasures;
    static constexpr UINT kDeleteCommand = Cmd::kDeleteMeasures;
    static constexpr int kMaxInsert = 100;

    CAddBarTask() = default;

    // The options (parameter 1 inserts, 0 deletes) from the dialog; FALSE when it is cancelled.
    BOOL DoDialog() override;
    // Raises the memory exception when a copy, a new measure or the re-wrap cannot be had.
    void Execute() override;

    // The largest count the dialog accepts at a measure: 100 inserting; deleting, the measures from it to the
    // end, one fewer from the first measure so that one always stays.
    static int MaxCount(bool insert, int bar, int barCount);

    // The task's choices, for a run without the dialog.
    void SetChoices(bool insert, int bar, int count)
    {
        m_insert = insert;
        m_barIndex = static_cast<int16_t>(bar);
        m_count = static_cast<int16_t>(count);
    }
    bool IsInsert() const { return m_insert; }
    int GetBarIndex() const { return m_barIndex; }
    int GetCount() const { return m_count; }

    // Cuts or deletes the items of measures before `barIndex` that reach into the `count` measures inserted or
    // deleted there, each measure saved in the task before it changes. Delete Page uses it too.
    static void CutSpanningItems(CScoreTask& task, int barIndex, int count, bool insert);

private:

    bool m_insert { false };
    int16_t m_barIndex { 0 };
    int16_t m_count { 1 };
};
