/*
 * Fills the list from the caller's entries at set-up and stores the selection on item 1 alone, so
 * cancelling leaves m_value unchanged.
 */
#include "app/CBankDlg.h"

#include "edit/PaletteResources.h"

CBankDlg::CBankDlg() : CStdDlg(kTemplate)
{
    EnsurePaletteResources();
}

void CBankDlg::InitItems()
{
    ClearCombo(kList);
    for (const std::string& entry : m_entries)
        AddComboString(kList, entry.c_str());
    SetComboSel(kList, m_value);
}

void CBankDlg::OnItemHit(int id)
{
    if (id == 1) // OK
        m_value = GetComboSel(kList);
    CStdDlg::OnItemHit(id);
}
