#pragma once
// "Set Trill": a note's trill interval (diatonic, half step, whole step), its rate (none, eighths to
// sixty-fourths) and whether it starts on the auxiliary note. Works on the caller's values; Cancel leaves them.

#include <cstdint>

#include "app/CStdDlg.h"

class CTrillDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 244;
    static constexpr int kDiatonic = 3;
    static constexpr int kHalfStep = 4;
    static constexpr int kWholeStep = 5;
    static constexpr int kAuxiliaryFirst = 6;
    static constexpr int kFirstRate = 7; // eighths; rate r is control r + 6
    static constexpr int kNoTrill = 11;

    CTrillDlg(int16_t& interval, int16_t& rate, int16_t& auxiliaryFirst);

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    int16_t& m_interval;
    int16_t& m_rate;
    int16_t& m_auxiliaryFirst;
};
