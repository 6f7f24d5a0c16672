#include "edit/CTrillDlg.h"

#include "platform/commdlg/MessageBox.h"

CTrillDlg::CTrillDlg(int16_t& interval, int16_t& rate, int16_t& auxiliaryFirst)
    : CStdDlg(kTemplate), m_interval(interval), m_rate(rate), m_auxiliaryFirst(auxiliaryFirst)
{
}

void CTrillDlg::InitItems()
{
    const int interval = m_interval <= 0 ? kDiatonic : m_interval == 1 ? kHalfStep : kWholeStep;
    CheckRadioButton(kDiatonic, kWholeStep, interval);
    CheckItem(kAuxiliaryFirst, m_auxiliaryFirst != 0 ? TRUE : FALSE);
    const int rate = m_rate >= 1 && m_rate <= 4 ? m_rate + kFirstRate - 1 : kNoTrill;
    CheckRadioButton(kFirstRate, kNoTrill, rate);
}

void CTrillDlg::OnItemHit(int id)
{
    if (id >= kDiatonic && id <= kWholeStep) {
        CheckRadioButton(kDiatonic, kWholeStep, id);
    } else if (id >= kFirstRate && id <= kNoTrill) {
        CheckRadioButton(kFirstRate, kNoTrill, id);
    } else if (id == IDOK) {
        m_interval = IsItemChecked(kDiatonic) ? 0 : IsItemChecked(kHalfStep) ? 1 : 2;
        m_auxiliaryFirst = IsItemChecked(kAuxiliaryFirst) ? 1 : 0;
        int16_t rate = 0;
        for (int c = kFirstRate; c < kNoTrill; ++c) {
            if (IsItemChecked(c)) {
                rate = static_cast<int16_t>(c - kFirstRate + 1);
                break;
            }
        }
        m_rate = rate;
    }
    CStdDlg::OnItemHit(id);
}
