#pragma once
// The Set Multi-measure Rest dialog: how many measures from the cursor's are combined (1 dissolves the rest
// there) and how the rest looks (slanted bar, number as a range or below the staff, the style of its ends), with a
// picture of the rest. Editing an existing rest hides the count: only the look changes.

#include <cstdint>

#include "edit/CStdDlg.h"
#include "items/MultiRestRecord.h"

class CMultiBarDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 283;
    static constexpr int kPreview = 4;
    static constexpr int kCount = 3;
    static constexpr int kMaxCount = 999;
    static constexpr int kSlanted = 20;
    static constexpr int kRange = 21;
    static constexpr int kBelow = 22;
    // The end styles thin, thick and none, in the order of the record's style values.
    static constexpr int kFirstEnds = 23;
    static constexpr int kCombineLabel = 12;
    static constexpr int kCountLabel = 13;

    // The count shown first, the cursor's measure (for the numbers of a range), the most measures there are from it
    // to the end, the rest's style byte and whether an existing rest is edited.
    CMultiBarDlg(int count, int bar, int largest, BYTE style, bool editing = false);

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;

    // The rest's end inset and number distance, which the picture follows.
    void SetGeometry(int16_t inset, int16_t distance)
    {
        m_inset = inset;
        m_distance = distance;
    }

    int GetCount() const { return m_count; }
    // The style byte as the controls left it; the bits the dialog does not show are kept.
    BYTE GetStyle() const { return m_style; }

private:
    void TakeStyle();

    int m_count;
    int m_bar;
    int m_largest;
    BYTE m_style;
    bool m_editing;
    int16_t m_inset { MultiRestRecord::kDefaultInset };
    int16_t m_distance { 0 };
};
