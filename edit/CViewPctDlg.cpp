/*
 * Run lends the dialog a local copy of the document's zoom, OnItemHit stores the typed number
 * there on OK, and only then does Run hand it to the document.
 */
#include "edit/CViewPctDlg.h"

#include <algorithm>

#include "edit/NoteDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CVesDoc.h"

CViewPctDlg::CViewPctDlg(int16_t& percent) : CStdDlg(kTemplate), m_percent(percent) {}

void CViewPctDlg::InitItems()
{
    SetItemValue(kPercent, 0, m_percent, 10, 800, FALSE);
    FocusItemSelectAll(kPercent);
}

void CViewPctDlg::OnItemHit(int id)
{
    if (id == IDOK) {
        // Unclamped here: the document holds the zoom to its range.
        BOOL ok = FALSE;
        const int percent = GetItemInt(kPercent, &ok, TRUE);
        if (ok) {
            // Clamping comes before the narrowing cast, which would turn 70000 into 4464 instead
            // of 32767.
            m_percent = static_cast<int16_t>(std::clamp(percent, -32768, 32767));
        }
    }
    CStdDlg::OnItemHit(id);
}

BOOL CViewPctDlg::Run(CVesDoc* doc)
{
    if (doc == nullptr || !RegisterNoteDialogs()) {
        return FALSE;
    }
    int16_t percent = doc->GetZoom();
    CViewPctDlg dialog(percent);
    if (dialog.DoModal() != IDOK) {
        return FALSE;
    }
    doc->SetZoom(percent, TRUE);
    return TRUE;
}
