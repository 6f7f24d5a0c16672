#pragma once
// Scale Item and Scale Staff: the selected items, or the marked staves of the cursor's page, take a size percent
// (25 to 250) chosen in the "Set Scale Factor" dialog.

#include <cstdint>

#include "edit/CStdDlg.h"
#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CPctTask : public CCruise {
public:
    static constexpr uint32_t kScaleItemCommand = Cmd::kScaleItem;
    static constexpr uint32_t kScaleStaffCommand = Cmd::kScaleStaff;
    static constexpr int16_t kMin = 25;
    static constexpr int16_t kMax = 250;

    BOOL DoDialog() override;
    void Execute() override;
    void ProcessItem() override;
    void EndVoice() override;

    void SetPercent(int16_t percent) { m_percent = percent; }
    int16_t GetPercent() const { return m_percent; }
    // The percent the dialog opens with: the first selected item's size when it has one, else 100.
    int16_t StartPercent() const;

private:
    int16_t m_percent { 100 };
};

// "Set Scale Factor": OK with a percent outside 25..250 keeps the dialog open.
class CPctDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 265;
    static constexpr int kPercent = 3;

    explicit CPctDlg(int16_t& percent);

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    int16_t& m_percent;
};
