#pragma once
// Hide Stem, Show Stem, Set Stem Height and Reset Stem Height on the selected notes. The height is kept in quarter
// spaces while the program runs; 14 (3.5 spaces) is the default stem, stored as no adjustment.

#include <cstdint>

#include "edit/CStdDlg.h"
#include "foundation/CommandIds.h"
#include "score/CCruise.h"

// The stem height Set and Reset Stem Height give, in quarter spaces.
int16_t& StemHeightSetting();

class CStemTask : public CCruise {
public:
    static constexpr uint32_t kHideCommand = Cmd::kHideStem;
    static constexpr uint32_t kShowCommand = Cmd::kShowStem;
    static constexpr uint32_t kSetHeightCommand = Cmd::kSetStemHeight;
    static constexpr uint32_t kResetHeightCommand = Cmd::kResetStemHeight;
    static constexpr int16_t kDefaultHeight = 14;

    BOOL DoDialog() override;
    // The walk; notes that already had the stem asked for make no Undo step.
    void Execute() override;
    void ProcessItem() override;
    void EndVoice() override;

private:
    bool m_beamChanged { false };
};

// "Set Stem Height": the height in spaces with two decimals, 0.00 to 12.00.
class CStemDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 245;
    static constexpr int kHeight = 3;

    explicit CStemDlg(int16_t& quarterSpaces);

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    int16_t& m_quarterSpaces;
};
