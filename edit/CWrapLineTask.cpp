/*
 * Changes how many systems a page holds, in one pass from checks through backup to a new layout.
 * The quiet returns all come before the backups; after that, failures raise the memory exception.
 * Any page but the last has its page break moved, while the last gets a new system filled with
 * measures. Both paths then share the steps that update panes, page fit, signatures and layout.
 */
#include "edit/CWrapLineTask.h"

#include <algorithm>

#include "foundation/AppCursor.h"
#include "platform/core/CException.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

void CWrapLineTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr || m_score->GetPageCount() <= 0 || m_score->GetLineCount() <= 0) {
        return;
    }
    const bool increase = m_parameter != 0;
    // Until something is saved there is nothing to undo.
    SetUndoable(false);
    const int page = std::clamp<int>(m_doc->GetCursor().page, 0, m_score->GetPageCount() - 1);
    const bool lastPage = page == m_score->GetPageCount() - 1;
    // Decrease has nothing to give away on the last page, nor on a page of a single system.
    if (!increase && (lastPage || m_score->GetPage(page)->GetLineCount() <= 1)) {
        return;
    }
    // The region takes in every track and measure, with inclusive end indices, because later pages
    // change as well.
    if (!BackupRegion(0, 0, m_score->GetTrackCount() - 1, m_score->GetBarCount() - 1) || !BackupLayout()) {
        AfxThrowMemoryException();
    }
    BackupPageSetup();
    SetUndoable(true);
    SetRedrawAll(true);
    const CPage* shown = m_score->GetPage(page);
    const int firstLine = std::clamp<int>(shown->GetFirstLine(), 0, m_score->GetLineCount() - 1);
    const int16_t bar = m_score->GetLine(firstLine)->GetFirstBar();
    m_doc->GetCursor().page = static_cast<int16_t>(page);
    m_doc->SetCursorBar(bar, TRUE);

    if (!lastPage) {
        bool moved = false;
        {
            CBusyCursorScope busy;
            moved = m_score->MovePageBreak(page, increase);
        }
        if (!moved) {
            AfxThrowMemoryException();
        }
    } else {
        // Only Increase arrives here, as Decrease on the last page has already returned.
        CLine* added = m_score->AddSystem(page, FALSE);
        if (added == nullptr) {
            AfxThrowMemoryException();
        }
        // At least one measure is added even if the page reports 0 per system. The count is read
        // again on each pass, so every measure goes at the end.
        const int perSystem = std::max<int>(m_score->GetPage(page)->GetBarsPerSystem(), 1);
        for (int i = 0; i < perSystem; ++i) {
            if (m_score->AddBar(m_score->GetBarCount()) == nullptr) {
                AfxThrowMemoryException();
            }
        }
    }
    if (!m_doc->UpdatePagePanes()) {
        AfxThrowMemoryException();
    }
    if (!GetPreferences().GetPageOverflowMoves()) {
        m_score->FitPageHeight(false);
    }
    m_score->UpdateSignatures(0, TRUE);
    m_doc->LayoutAllPages(TRUE);
    SetChanged(true);
    m_doc->SetModified();
}
