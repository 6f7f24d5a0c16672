/*
 * Moves the barre settings into the dialog's controls and back. InitItems limits each stored
 * number to what the controls can show, and OnItemHit checks the fret after every hit but writes
 * the settings only on OK, all together.
 */
#include "edit/CBarreDlg.h"

#include <algorithm>

#include "edit/CAddSlurTask.h"
#include "foundation/ProgramResources.h"
#include "platform/commdlg/MessageBox.h"

namespace {

constexpr const char* kBarreDlgResourceName = "insert-dialogs.txt";

bool RegisterInsertDialogs(UINT id)
{
    return RegisterDialogFile(kBarreDlgResourceName, { id });
}

} // namespace

CBarreDlg::CBarreDlg(CBarreSettings* settings, CWnd* parent) : CStdDlg(kTemplate, parent), m_settings(settings) {}

bool CBarreDlg::Run()
{
    // If the template cannot be registered, the dialog is not opened and the result is false, the
    // same as for Cancel.
    return RegisterInsertDialogs(kTemplate) && DoModal() == IDOK;
}

void CBarreDlg::InitItems()
{
    // A type beyond the last button selects the third: 7 is cut to 2, which gives button 5.
    CheckRadioButton(kTypeFirst, kTypeFirst + 2, kTypeFirst + std::min<int>(m_settings->type, 2));
    CheckItem(kBrackets, m_settings->brackets != 0);
    CheckRadioButton(kSolid, kDotted, kSolid + std::min<int>(m_settings->lineStyle, 2));
    CheckRadioButton(kAmountFirst, kAmountLast, kAmountFirst + std::min<int>(m_settings->amount, 5));
    SetItemInt(kFret, std::clamp<int>(m_settings->fret, 1, 31));
}

void CBarreDlg::OnItemHit(int id)
{
    // The base handler runs first, so it cannot overwrite the -1 stored below for a bad fret.
    CStdDlg::OnItemHit(id);
    BOOL ok = FALSE;
    const int fret = GetItemInt(kFret, &ok, FALSE);
    const bool fretValid = ok && fret >= 1 && fret <= 31;
    if (id == kFret) {
        EnableItem(IDOK, fretValid);
        return;
    }
    if (id != IDOK) {
        return;
    }
    if (!fretValid) {
        // A fret outside the range never reaches the settings.
        m_resultCode = -1;
        return;
    }
    // With no button checked the call returns 0, and 0 - 3 would be -3; the max turns that into
    // type 0.
    m_settings->type =
        static_cast<uint16_t>(std::max(GetCheckedRadioButton(kTypeFirst, kTypeFirst + 2) - kTypeFirst, 0));
    m_settings->brackets = IsItemChecked(kBrackets) ? 1 : 0;
    m_settings->lineStyle = static_cast<uint16_t>(std::max(GetCheckedRadioButton(kSolid, kDotted) - kSolid, 0));
    m_settings->amount =
        static_cast<uint16_t>(std::max(GetCheckedRadioButton(kAmountFirst, kAmountLast) - kAmountFirst, 0));
    m_settings->fret = static_cast<uint16_t>(fret);
}
