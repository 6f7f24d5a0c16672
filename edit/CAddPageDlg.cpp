/*
 * Runs the count field and before/after choice of a page dialog; the count is read and tested only
 * when OK is hit, and stored only if it passes.
 */
#include "edit/CAddPageDlg.h"

#include "platform/commdlg/MessageBox.h"

CAddPageDlg::CAddPageDlg(bool insert, int maximum)
    : CStdDlg(insert ? kInsertTemplate : kDeleteTemplate), m_insert(insert), m_maximum(maximum)
{
}

void CAddPageDlg::InitItems()
{
    SetItemValue(kCount, 0, 1, 1, static_cast<int16_t>(m_maximum), FALSE);
    FocusItemSelectAll(kCount);
    if (m_insert) {
        CheckRadioButton(kBefore, kAfter, m_after ? kAfter : kBefore);
    }
}

void CAddPageDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    if (id == kBefore || id == kAfter) {
        m_after = id == kAfter;
        return;
    }
    if (id != IDOK) {
        return;
    }
    BOOL ok = FALSE;
    const int count = GetItemInt(kCount, &ok, TRUE);
    if (!ok || count < 1 || count > m_maximum) {
        MessageBeep(MB_ICONEXCLAMATION);
        FocusItemSelectAll(kCount);
        // Cleared after the base class has handled OK, so the dialog stays open for another try.
        m_resultCode = 0;
        return;
    }
    m_count = count;
}
