#pragma once
// Score > Insert Page and Score > Delete Page: pages inserted before or after the cursor's page (each a copy of a
// neighbour's systems with empty measures), or the cursor's page and the next ones deleted with their measures and
// the page texts that belong to them alone.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CAddPageTask : public CCruise {
public:
    static constexpr UINT kInsertCommand = Cmd::kInsertPage;
    static constexpr UINT kDeleteCommand = Cmd::kDeletePage;
    static constexpr int kMaxInsert = 100;

    CAddPageTask() = default;

    // The options (parameter 1 inserts, 0 deletes) from the dialog; FALSE when it is cancelled.
    BOOL DoDialog() override;
    // Raises the memory exception when a copy, a page or the page panes cannot be had.
    void Execute() override;
    // The systems and pages stand as the person laid them out: printing keeps them.
    bool LeavesLayoutFresh() const override { return true; }

    void SetChoices(bool insert, bool after, int page, int count)
    {
        m_insert = insert;
        m_after = after;
        m_pageIndex = static_cast<int16_t>(page);
        m_count = static_cast<int16_t>(count);
    }

private:
    void DeletePages();
    void InsertPages();

    bool m_insert { false };
    bool m_after { true };
    int16_t m_pageIndex { 0 };
    int16_t m_count { 1 };
};
