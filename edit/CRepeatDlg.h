#pragma once
// The Repeat Setting dialog: how many times a repeat is played, 1 to 99; OK is available only for such a count.

#include "edit/CStdDlg.h"

class CRepeatDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 214;
    static constexpr int kCount = 3;
    static constexpr int kMax = 99;

    explicit CRepeatDlg(int count);

    void InitItems() override;
    void OnItemHit(int id) override;

    int GetCount() const { return m_count; }

private:
    bool Typed(int* count) const;

    int m_count;
};
