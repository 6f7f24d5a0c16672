/*
 * Shows the stored count in a field and checks its text again at every item hit, so the OK button
 * and the accepted count go by the same test.
 */
#include "edit/CRepeatDlg.h"

#include <algorithm>
#include <cstdlib>

#include "platform/commdlg/MessageBox.h"

CRepeatDlg::CRepeatDlg(int count) : CStdDlg(kTemplate), m_count(std::clamp(count, 1, kMax)) {}

void CRepeatDlg::InitItems()
{
    SetItemValue(kCount, 0, static_cast<int16_t>(m_count), 1, kMax, FALSE);
    FocusItemSelectAll(kCount);
}

bool CRepeatDlg::Typed(int* count) const
{
    char text[16] = {};
    GetItemText(kCount, text, sizeof text - 1);
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    *count = static_cast<int>(std::clamp<long>(value, -1, 1000));
    return end != text && value >= 1 && value <= kMax;
}

void CRepeatDlg::OnItemHit(int id)
{
    int count = 0;
    const bool valid = Typed(&count);
    if (id == kCount) {
        EnableItem(IDOK, valid ? 1 : 0);
    } else if (id == IDOK) {
        // Code 0 makes CStdDlg::OnCommand keep the dialog open, and m_count stays as it was.
        if (!valid) {
            m_resultCode = 0;
            return;
        }
        m_count = std::clamp(count, 1, kMax);
    }
    CStdDlg::OnItemHit(id);
}
