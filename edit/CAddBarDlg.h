#pragma once
// The Insert Measure and Delete Measure dialogs: how many measures and, when inserting, before or after the
// cursor's measure. OK stays disabled while the count is outside 1..maximum.

#include "edit/CStdDlg.h"

class CAddBarDlg : public CStdDlg {
public:
    static constexpr UINT kInsertTemplate = 237;
    static constexpr UINT kDeleteTemplate = 236;
    static constexpr int kCount = 3;
    static constexpr int kBefore = 4;
    static constexpr int kAfter = 5;

    // insert picks the dialog; maximum is the largest count OK accepts.
    CAddBarDlg(bool insert, int maximum);

    void InitItems() override;
    void OnItemHit(int id) override;

    int GetCount() const { return m_count; }
    bool IsAfter() const { return m_after; }
    int GetMaximum() const { return m_maximum; }

private:
    bool CountInRange() const;

    bool m_insert;
    int m_maximum;
    int m_count { 1 };
    bool m_after { false };
};
