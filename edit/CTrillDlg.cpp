/*
 * Translates between three caller-owned settings and the dialog's buttons. InitItems reads the
 * settings into the items; OnItemHit keeps each radio group to one choice and, for IDOK, writes
 * the settings back before passing the hit to the base class. The members are references, so the
 * caller's variables must outlive the dialog.
 */
#include "edit/CTrillDlg.h"

#include "foundation/ProgramResources.h"
#include "platform/commdlg/MessageBox.h"

CTrillDlg::CTrillDlg(int16_t& interval, int16_t& rate, int16_t& auxiliaryFirst, CWnd* parent)
    : CStdDlg(kTemplate, parent), m_interval(interval), m_rate(rate), m_auxiliaryFirst(auxiliaryFirst)
{
}

bool CTrillDlg::RegisterTemplate()
{
    return RegisterDialogFile("trill-dialog.txt", { kTemplate });
}

void CTrillDlg::InitItems()
{
    // Out-of-range values still select a button: below 0 shows as diatonic, above 2 as whole step.
    const int interval = m_interval <= 0 ? kDiatonic : (m_interval == 1 ? kHalfStep : kWholeStep);
    CheckRadioButton(kDiatonic, kWholeStep, interval);
    CheckItem(kAuxiliaryFirst, m_auxiliaryFirst != 0 ? TRUE : FALSE);
    const int rate = m_rate >= 1 && m_rate <= 4 ? kFirstRate + m_rate - 1 : kNoTrill;
    CheckRadioButton(kFirstRate, kNoTrill, rate);
}

void CTrillDlg::OnItemHit(int id)
{
    if (id >= kDiatonic && id <= kWholeStep) {
        CheckRadioButton(kDiatonic, kWholeStep, id);
    } else if (id >= kFirstRate && id <= kNoTrill) {
        // "Don't Trill" stands apart from the rate group's box but excludes the rates all the same.
        CheckRadioButton(kFirstRate, kNoTrill, id);
    }
    if (id == IDOK) {
        m_interval = static_cast<int16_t>(IsItemChecked(kDiatonic) ? 0 : (IsItemChecked(kHalfStep) ? 1 : 2));
        m_auxiliaryFirst = static_cast<int16_t>(IsItemChecked(kAuxiliaryFirst) ? 1 : 0);
        int16_t rate = 0;
        // The loop stops short of kNoTrill, so with that button checked the rate stays 0; item 9
        // gives 9 - 7 + 1 = 3.
        for (int r = kFirstRate; r < kNoTrill; ++r) {
            if (IsItemChecked(r)) {
                rate = static_cast<int16_t>(r - kFirstRate + 1);
                break;
            }
        }
        m_rate = rate;
    }
    CStdDlg::OnItemHit(id);
}
