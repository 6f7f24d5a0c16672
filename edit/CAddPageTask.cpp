#include "edit/CAddPageTask.h"

#include <algorithm>

#include "edit/CAddBarTask.h"
#include "edit/CAddPageDlg.h"
#include "edit/MeasureDialogs.h"
#include "items/CPageText.h"
#include "items/TextRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CVesDoc.h"

BOOL CAddPageTask::DoDialog()
{
    if (m_doc == nullptr || m_score == nullptr || !RegisterMeasureDialogs()) {
        return FALSE;
    }
    m_insert = m_parameter != 0;
    m_after = true;
    m_count = 1;
    m_pageIndex = m_doc->GetCursor().page;
    const int maximum = m_insert ? kMaxInsert : m_score->GetPageCount() - m_pageIndex;
    if (maximum < 1) {
        return FALSE;
    }
    CAddPageDlg dialog(m_insert, maximum);
    if (dialog.DoModal() != IDOK) {
        return FALSE;
    }
    m_count = static_cast<int16_t>(dialog.GetCount());
    m_after = dialog.IsAfter();
    return TRUE;
}

void CAddPageTask::DeletePages()
{
    const int first = std::clamp<int>(m_pageIndex, 0, m_score->GetPageCount());
    const int last = std::min<int>(first + m_count, m_score->GetPageCount()) - 1;
    // Only the measures on the pages' own systems go: a page without systems holds none, and must not take
    // the measures of the page after it.
    int firstBar = -1;
    int bars = 0;
    for (int p = first; p <= last; ++p) {
        const CPage* page = m_score->GetPage(p);
        for (int s = 0; s < page->GetLineCount(); ++s) {
            const int line = page->GetFirstLine() + s;
            if (line < 0 || line >= m_score->GetLineCount()) {
                continue;
            }
            const CLine* system = m_score->GetLine(line);
            if (firstBar < 0 && system->GetBarCount() > 0) {
                firstBar = system->GetFirstBar();
            }
            bars += std::max<int>(system->GetBarCount(), 0);
        }
    }
    // Items of earlier measures that reach into the measures going are cut back or go, as Delete Measures does:
    // left, they would run past their score's end or into other measures.
    const int barCount = m_score->GetBarCount();
    const int going = firstBar >= 0 ? std::min({ bars, barCount - firstBar, barCount - 1 }) : 0;
    if (firstBar > 0 && going > 0) {
        CAddBarTask::CutSpanningItems(*this, firstBar, going, false);
    }
    for (int i = 0; i < bars && firstBar >= 0; ++i) {
        if (m_score->GetBarCount() <= 1 || firstBar >= m_score->GetBarCount()) {
            break;
        }
        m_score->DeleteBar(firstBar);
    }
    // A page of the run that never held systems goes as a page.
    for (int p = std::min<int>(last, m_score->GetPageCount() - 1); p >= first && m_score->GetPageCount() > 1; --p) {
        if (m_score->GetPage(p)->GetLineCount() <= 0) {
            m_score->GetPage(p)->Destroy();
            m_score->GetPageArray()->RemoveAt(p);
            m_score->GetPageArray()->Renumber();
            m_score->SyncCounts();
            m_score->Relink();
        }
    }
    for (int i = m_score->GetPageTextCount() - 1; i >= 0; --i) {
        const CPageText* text = m_score->GetPageText(i);
        const int page = text->GetPageIndex();
        if (text->GetPageMode() == 0 && page >= first && page <= last) {
            m_score->RemovePageText(i);
        }
    }
    // Texts of the pages after the deleted ones follow their pages down, by as many pages as went.
    const int removed = last - first + 1;
    for (int i = 0; i < m_score->GetPageTextCount(); ++i) {
        BYTE* rec = m_score->GetPageText(i)->Rec();
        const int16_t page = LoadI16(rec + TextRecord::kPageIndex);
        if (page > last) {
            StoreI16(rec + TextRecord::kPageIndex, static_cast<int16_t>(page - removed));
        }
    }
}

void CAddPageTask::InsertPages()
{
    const int page = m_pageIndex + (m_after ? 1 : 0);
    for (int i = 0; i < m_count; ++i) {
        if (!m_score->InsertPage(page, m_after ? TRUE : FALSE)) {
            AfxThrowMemoryException();
        }
    }
    if (m_after) {
        CScoreCursor& cursor = m_doc->GetCursor();
        const int next = cursor.page + 1;
        if (next < m_score->GetPageCount()) {
            const CPage* target = m_score->GetPage(next);
            if (target->GetLineCount() > 0 && target->GetFirstLine() < m_score->GetLineCount()) {
                cursor.bar = m_score->GetLine(target->GetFirstLine())->GetFirstBar();
            }
        }
    }
}

void CAddPageTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    if (!BackupPageTextArray()) {
        SetUndoable(false);
        AfxThrowMemoryException();
    }
    if (!BackupRegion(0, 0, m_score->GetTrackCount() - 1, m_score->GetBarCount() - 1)) {
        AfxThrowMemoryException();
    }
    // A re-wrap that overflows a page may enlarge the paper: Undo gives the page setup back with the score.
    BackupPageSetup();
    SetRedrawAll(true);
    m_layoutChanged = true;
    if (m_insert) {
        InsertPages();
    } else {
        DeletePages();
    }
    CScoreCursor& cursor = m_doc->GetCursor();
    cursor.bar = static_cast<int16_t>(std::clamp<int>(cursor.bar, 0, std::max(m_score->GetBarCount() - 1, 0)));
    m_doc->SetCursorBar(cursor.bar, TRUE);
    if (!m_doc->UpdatePagePanes()) {
        AfxThrowMemoryException();
    }
    m_doc->LayoutAllPages(TRUE);
    m_score->UpdateSignatures(0, TRUE);
    SetChanged(true);
    m_doc->SetModified();
}
