/*
 * Fills the items from one static Settings shared by every instance and writes them back on OK
 * alone, so cancelling leaves the settings as InitItems showed them.
 */
#include "edit/CPageLayoutDlg.h"

#include "platform/commdlg/MessageBox.h"
#include "score/CVesDoc.h"

CPageLayoutDlg::Settings& CPageLayoutDlg::Current()
{
    static Settings settings;
    return settings;
}

CPageLayoutDlg::CPageLayoutDlg(const CVesDoc* doc) : CStdDlg(kTemplate), m_doc(doc) {}

void CPageLayoutDlg::InitItems()
{
    Settings& s = Current();
    // Zero systems marks settings not yet filled in: the field's range starts at 1, so a confirmed
    // value cannot be 0 and does not bring the defaults back.
    if (s.systems == 0 && m_doc != nullptr) {
        s.systemsOn = s.barsOn = s.allRemaining = true;
        s.systems = m_doc->GetPageSetting(1);
        s.bars = m_doc->GetPageSetting(0);
    }
    CheckItem(kSystemsCheck, s.systemsOn ? TRUE : FALSE);
    CheckItem(kBarsCheck, s.barsOn ? TRUE : FALSE);
    CheckItem(kAllRemaining, s.allRemaining ? TRUE : FALSE);
    SetItemValue(kSystems, 0, s.systems, 1, kMaxSystems, FALSE);
    SetItemValue(kBars, 0, s.bars, 1, kMaxBars, FALSE);
    FocusItemSelectAll(kSystems);
}

void CPageLayoutDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    // Ticking a check changes only the item on screen; the shared settings wait for OK.
    if (id == kSystemsCheck || id == kBarsCheck || id == kAllRemaining) {
        ToggleItemCheck(id);
        return;
    }
    if (id != IDOK) {
        return;
    }
    Settings& s = Current();
    s.systemsOn = IsItemChecked(kSystemsCheck) != FALSE;
    s.barsOn = IsItemChecked(kBarsCheck) != FALSE;
    s.allRemaining = IsItemChecked(kAllRemaining) != FALSE;
    // A value typed outside its range is taken at the nearest end of the range.
    s.systems = GetItemValue(kSystems);
    s.bars = GetItemValue(kBars);
}
