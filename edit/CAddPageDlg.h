#pragma once
// The Insert Page and Delete Page dialogs: how many pages and, when inserting, before or after the cursor's page.
// OK with a count outside 1..maximum beeps and leaves the dialog open on the field.

#include "edit/CStdDlg.h"

class CAddPageDlg : public CStdDlg {
public:
    static constexpr UINT kInsertTemplate = 233;
    static constexpr UINT kDeleteTemplate = 235;
    static constexpr int kCount = 3;
    static constexpr int kBefore = 4;
    static constexpr int kAfter = 5;

    CAddPageDlg(bool insert, int maximum);

    void InitItems() override;
    void OnItemHit(int id) override;

    int GetCount() const { return m_count; }
    bool IsAfter() const { return m_after; }

private:
    bool m_insert;
    int m_maximum;
    int m_count { 1 };
    bool m_after { true };
};
