/*
 * Brackets the paper dialog with copies for Undo before it and a new layout of every page after
 * it.
 */
#include "edit/CPageSizeTask.h"

#include "edit/CPageSizeDlg.h"
#include "edit/MeasureDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

BOOL CPageSizeTask::DoDialog()
{
    if (m_doc == nullptr || m_score == nullptr || !RegisterMeasureDialogs()) {
        return FALSE;
    }
    // Without its copies the step could not be undone: the command ends here, telling the user.
    if (!BackupLayout()) {
        AfxThrowMemoryException();
    }
    // Taken before the dialog opens, since its OK changes the paper before Execute runs.
    BackupPageSetup();
    CPageSizeDlg dialog(m_doc);
    return dialog.DoModal() == IDOK ? TRUE : FALSE;
}

void CPageSizeTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    m_layoutChanged = true;
    // The page rectangles are worked out again first, so that the layout does not start from the
    // old ones.
    m_doc->RecalcPageRects();
    m_doc->LayoutAllPages(TRUE);
    SetRedrawAll(true);
    SetChanged(true);
    m_doc->SetModified();
}
