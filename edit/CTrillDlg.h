#pragma once
// The Set Trill dialog: a note's trill interval (diatonic, half step, whole step), whether it starts on the
// auxiliary note, and its rate (1/8 to 1/64, or no trill). It edits the caller's three settings on OK only.

#include <cstdint>

#include "edit/CStdDlg.h"

class CTrillDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 244;
    static constexpr int kDiatonic = 3;
    static constexpr int kHalfStep = 4;
    static constexpr int kWholeStep = 5;
    static constexpr int kAuxiliaryFirst = 6;
    static constexpr int kFirstRate = 7; // 1/8; rate r is kFirstRate + r - 1
    static constexpr int kNoTrill = 11;

    CTrillDlg(int16_t& interval, int16_t& rate, int16_t& auxiliaryFirst, CWnd* parent = nullptr);

    // Registers the dialog's template from the program's resources, once; false when it is missing or faulty.
    static bool RegisterTemplate();

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    int16_t& m_interval;
    int16_t& m_rate;
    int16_t& m_auxiliaryFirst;
};
