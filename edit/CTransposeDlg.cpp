/*
 * Lets the user pick the kind, direction and interval of a transposition. Each dialog works on its
 * own copy of the settings, which OnItemHit updates as controls are clicked. Choose starts that
 * copy from the last confirmed choices and writes it back only on OK.
 */
#include "edit/CTransposeDlg.h"

#include <algorithm>

#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"

namespace {
constexpr UINT kDiatonicNames = 3100;
constexpr UINT kChromaticNames = 3110;
} // namespace

CTransposeDlg::CTransposeDlg(const TransposeSettings& settings) : CStdDlg(kTemplate), m_settings(settings) {}

TransposeSettings& CTransposeDlg::LastConfirmed()
{
    // One instance lives until the program ends; the returned reference lets Choose assign to it.
    static TransposeSettings settings;
    return settings;
}

bool CTransposeDlg::Choose(TransposeSettings& chosen)
{
    CTransposeDlg dialog(LastConfirmed());
    if (dialog.DoModal() != IDOK) {
        return false;
    }
    LastConfirmed() = dialog.GetSettings();
    chosen = dialog.GetSettings();
    return true;
}

void CTransposeDlg::FillIntervals()
{
    // CurrentIndex follows m_settings.diatonic, so the kind must be set before this runs.
    ClearCombo(kInterval);
    const bool diatonic = m_settings.diatonic != 0;
    const int count = diatonic ? CTransposeTask::kDiatonicCount : CTransposeTask::kChromaticCount;
    const UINT first = diatonic ? kDiatonicNames : kChromaticNames;
    for (int i = 0; i < count; ++i) {
        char name[64] = {};
        LoadResString(first + static_cast<UINT>(i), name, sizeof name);
        AddComboString(kInterval, name);
    }
    // An index outside the list is pulled in and stored: 25 in the chromatic list of 19 becomes
    // 18.
    CurrentIndex() = static_cast<int16_t>(std::clamp<int>(CurrentIndex(), 0, count - 1));
    SetComboSel(kInterval, CurrentIndex());
}

void CTransposeDlg::InitItems()
{
    CheckRadioButton(kDiatonic, kChromatic, m_settings.diatonic != 0 ? kDiatonic : kChromatic);
    CheckRadioButton(kUp, kDown, m_settings.up != 0 ? kUp : kDown);
    FillIntervals();
}

void CTransposeDlg::OnItemHit(int id)
{
    switch (id) {
    case kDiatonic:
    case kChromatic: {
        const BYTE diatonic = id == kDiatonic ? 1 : 0;
        // A click on the kind already chosen skips the refill.
        if (diatonic != m_settings.diatonic) {
            m_settings.diatonic = diatonic;
            FillIntervals();
        }
        break;
    }
    case kUp:
    case kDown:
        m_settings.up = id == kUp ? 1 : 0;
        break;
    case kInterval: {
        const int sel = GetComboSel(kInterval);
        // A negative selection means no row is chosen, so the remembered interval stays.
        if (sel >= 0) {
            CurrentIndex() = static_cast<int16_t>(sel);
        }
        break;
    }
    default:
        break;
    }
    CStdDlg::OnItemHit(id);
}
