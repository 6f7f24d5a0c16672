#include "edit/CRecalcLayoutTask.h"

#include "foundation/AppCursor.h"
#include "platform/core/CException.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

std::unique_ptr<CRecalcLayoutTask> CRecalcLayoutTask::WholeScore()
{
    auto task = std::make_unique<CRecalcLayoutTask>();
    task->m_wholeScore = true;
    return task;
}

void CRecalcLayoutTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr || m_score->GetLineCount() <= 0) {
        return;
    }
    // The new systems rewrite what the track measures keep of them (signatures, places): every one is saved.
    if (!BackupLayout() || !BackupTracks(0, m_score->GetTrackCount() - 1)) {
        AfxThrowMemoryException();
    }
    // A page that overflows may be made taller: Undo gives the paper back too.
    BackupPageSetup();
    SetRedrawAll(true);
    {
        CBusyCursorScope busy;
        m_fromFirst = m_wholeScore || m_doc->GetCursor().line <= 0;
        if (!(m_fromFirst ? m_score->RecalcLayout(0) : m_score->RecalcLayout())) {
            AfxThrowMemoryException();
        }
    }
    m_doc->LayoutAllPages(TRUE);
    m_doc->RedrawPanes();
    SetChanged(true);
    m_doc->SetModified();
}
