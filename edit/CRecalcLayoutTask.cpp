#include "edit/CRecalcLayoutTask.h"

#include "foundation/AppCursor.h"
#include "platform/core/CException.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

void CRecalcLayoutTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr || m_score->GetLineCount() <= 0) {
        return;
    }
    if (!BackupLayout()) {
        AfxThrowMemoryException();
    }
    // A page that overflows may be made taller: Undo gives the paper back too.
    BackupPageSetup();
    SetRedrawAll(true);
    {
        CBusyCursorScope busy;
        if (!m_score->RecalcLayout()) {
            AfxThrowMemoryException();
        }
    }
    m_doc->LayoutAllPages(TRUE);
    m_doc->RedrawPanes();
    SetChanged(true);
    m_doc->SetModified();
}
