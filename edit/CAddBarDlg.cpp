/*
 * Runs the count field and before/after choice of a measure dialog: one range test sets the OK
 * button when the dialog opens and after each hit, and the count is stored only when OK passes it.
 */
#include "edit/CAddBarDlg.h"

#include "platform/commdlg/MessageBox.h"

CAddBarDlg::CAddBarDlg(bool insert, int maximum)
    : CStdDlg(insert ? kInsertTemplate : kDeleteTemplate), m_insert(insert), m_maximum(maximum)
{
}

void CAddBarDlg::InitItems()
{
    SetItemValue(kCount, 0, 1, 1, static_cast<int16_t>(m_maximum), FALSE);
    FocusItemSelectAll(kCount);
    if (m_insert) {
        CheckRadioButton(kBefore, kAfter, m_after ? kAfter : kBefore);
    }
    EnableItem(IDOK, CountInRange() ? TRUE : FALSE);
}

bool CAddBarDlg::CountInRange() const
{
    // The typed text, not the field's clamped value: a count beyond the range must not pass as the maximum.
    BOOL ok = FALSE;
    const int count = GetItemInt(kCount, &ok, TRUE);
    return ok && count >= 1 && count <= m_maximum;
}

void CAddBarDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    if (id == kBefore || id == kAfter) {
        m_after = id == kAfter;
    }
    const bool inRange = CountInRange();
    EnableItem(IDOK, inRange ? TRUE : FALSE);
    if (id == IDOK) {
        // OK is tested again here; clearing m_resultCode after the base class has handled the hit
        // keeps the dialog open.
        if (!inRange) {
            m_resultCode = 0;
            return;
        }
        BOOL ok = FALSE;
        m_count = GetItemInt(kCount, &ok, TRUE);
    }
}
