/*
 * Takes a measure index and a count and inserts or deletes measures there as one undoable step.
 * DoDialog or SetChoices fills in the choices; Execute saves the region, adjusts the items that
 * span the edit, changes the measures, wraps the systems again and refreshes panes and signatures.
 * Spanning items are found by the old measure numbers, so they must be adjusted before any measure
 * is added or removed.
 */
#include "edit/CAddBarTask.h"

#include <algorithm>

#include "edit/CAddBarDlg.h"
#include "edit/MeasureDialogs.h"
#include "items/CTieType.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"

int CAddBarTask::MaxCount(bool insert, int bar, int barCount)
{
    if (insert) {
        return kMaxInsert;
    }
    // Of 10 measures, 6 can go from index 4 (10 - 4) but 9 from index 0 (10 - 0 - 1). A score of
    // one measure gives 0, and DoDialog then returns without showing the dialog.
    return std::max(barCount - bar - (bar == 0 ? 1 : 0), 0);
}

BOOL CAddBarTask::DoDialog()
{
    if (m_doc == nullptr || m_score == nullptr || !RegisterMeasureDialogs()) {
        return FALSE;
    }
    m_insert = m_parameter != 0;
    m_count = 1;
    m_barIndex = m_doc->GetCursor().bar;
    CAddBarDlg dialog(m_insert, MaxCount(m_insert, m_barIndex, m_score->GetBarCount()));
    if (dialog.GetMaximum() < 1 || dialog.DoModal() != IDOK) {
        return FALSE;
    }
    m_count = static_cast<int16_t>(dialog.GetCount());
    if (m_insert && dialog.IsAfter()) {
        ++m_barIndex;
    }
    return TRUE;
}

void CAddBarTask::CutSpanningItems(CScoreTask& task, int barIndex, int count, bool insert)
{
    CScore* score = task.GetScore();
    if (score == nullptr) {
        return;
    }
    const int tracks = score->GetTrackCount();
    const int lastBar = score->GetBarCount() - 1;
    for (int t = 0; t < tracks; ++t) {
        for (int b = 0; b < barIndex && b <= lastBar; ++b) {
            CTrkBar* trkBar = score->GetTrackBar(t, b);
            bool removed = false;
            for (CBarItem* item : trkBar->LiveItems()) {
                const int n = item->GetEndBar();
                if (n <= 0 || b + n < barIndex) {
                    continue;
                }
                // The measures the item covers are saved before it changes.
                for (int k = 0; k <= n && b + k <= lastBar; ++k) {
                    if (!task.BackupBar(b + k) || !task.BackupTrackBar(t, b + k)) {
                        AfxThrowMemoryException();
                    }
                }
                trkBar = score->GetTrackBar(t, b);
                if (CTieType::IsSpannerType(item->GetType())) {
                    item->Delete();
                    removed = true;
                } else if (insert) {
                    // The inserted measures come between its start and its end: it still ends where it did.
                    item->SetEnd(static_cast<int16_t>(n + count), item->GetEndPos());
                } else if (b + n > barIndex + count - 1) {
                    // Deleting measures 5 and 6 (barIndex 5, count 2): an item from 3 to 7 has 7 >
                    // 6, so n drops from 4 to 2 and it ends in the new 5, the old 7.
                    item->SetEnd(static_cast<int16_t>(n - count), item->GetEndPos());
                } else {
                    // The end itself is deleted, so the item stops at the far end of the last
                    // measure kept: from 3 to 6, n becomes 5 - 3 - 1 = 1, measure 4.
                    item->SetEnd(static_cast<int16_t>(barIndex - b - 1), 1023);
                }
            }
            if (removed) {
                score->GetTrackBar(t, b)->PurgeDeleted();
            }
        }
    }
}

void CAddBarTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    SetRedrawAll(true);
    m_layoutChanged = true;
    const int tracks = m_score->GetTrackCount();
    const int barCount = m_score->GetBarCount();
    // Inserting saves from the insertion point on, as CutSpanningItems saves the earlier measures
    // it alters; deleting saves the whole score.
    const int first = m_insert ? m_barIndex : 0;
    if (!BackupRegion(0, first, tracks - 1, barCount - 1)) {
        AfxThrowMemoryException();
    }
    // A re-wrap that overflows a page may enlarge the paper: Undo gives the page setup back with the score.
    BackupPageSetup();
    if (m_barIndex > 0) {
        CutSpanningItems(*this, m_barIndex, m_count, m_insert);
    }
    for (int i = 0; i < m_count; ++i) {
        if (m_insert) {
            if (m_score->AddBar(m_barIndex) == nullptr) {
                AfxThrowMemoryException();
            }
            continue;
        }
        if (m_score->GetBarCount() <= 1 || m_barIndex >= m_score->GetBarCount()) {
            break;
        }
        // The index stays put, since each deletion moves the next measure into it.
        m_score->DeleteBar(m_barIndex);
    }
    if (!m_score->RewrapFromPage(m_doc->GetCursor().page)) {
        AfxThrowMemoryException();
    }
    if (!m_doc->UpdatePagePanes()) {
        AfxThrowMemoryException();
    }
    m_doc->NotifyToolWindow(CVesDoc::kGraphicWindow, CVesDoc::kHintBarCount);
    m_score->UpdateSignatures(0, TRUE);
    SetChanged(true);
    m_doc->SetModified();
}
