#pragma once
// The Set Multi-measure Rest dialog: how many measures from the cursor's are combined (1 dissolves the rest
// there), with a picture of the rest the count gives.

#include <cstdint>

#include "app/CStdDlg.h"

class CMultiBarDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 283;
    static constexpr int kPreview = 4;
    static constexpr int kCount = 3;
    static constexpr int kMaxCount = 999;

    // The count shown first, the cursor's measure (for the numbers of a range) and the most measures there are
    // from it to the end.
    CMultiBarDlg(int count, int bar, int largest, BYTE style);

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;

    int GetCount() const { return m_count; }

private:
    int m_count;
    int m_bar;
    int m_largest;
    BYTE m_style;
};
