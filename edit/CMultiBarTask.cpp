/*
 * Prepares a rest record in DoDialog and applies it to the score in Execute. m_prototype carries
 * the look between the two: an edit copies it onto the rest at the cursor, while combining hands
 * it on as the pattern for new rests. Execute takes its backups before the first change, so a
 * failed backup raises the exception with the score still untouched. After combining or
 * dissolving, the signatures, the page layout and the cursor are brought up to date in that order.
 */
#include "edit/CMultiBarTask.h"

#include <algorithm>
#include <cstring>

#include "edit/CMultiBarDlg.h"
#include "edit/MeasureDialogs.h"
#include "items/CMultiRest.h"
#include "items/MultiRestRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

// The first rest found is kept until a selected one replaces it; among several selected rests the
// last one wins.
CBarItem* CMultiBarTask::FindCursorRest() const
{
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.track < 0 || cursor.track >= m_score->GetTrackCount() || cursor.bar < 0 ||
        cursor.bar >= m_score->GetBarCount()) {
        return nullptr;
    }
    CBarItem* found = nullptr;
    for (CBarItem* rec : m_score->GetTrackBar(cursor.track, cursor.bar)->LiveItems()) {
        if (rec->IsMultiRest() && (found == nullptr || (rec->GetFlags() & BarItemRecord::kSelected) != 0)) {
            found = rec;
        }
    }
    return found;
}

BOOL CMultiBarTask::DoDialog()
{
    if (m_doc == nullptr || m_score == nullptr || !RegisterMeasureDialogs()) {
        return FALSE;
    }
    const int bar = m_doc->GetCursor().bar;
    if (bar < 0 || bar >= m_score->GetBarCount()) {
        return FALSE;
    }
    const int memorySize = GetMemoryItemSize(kMultiRestItem, 0);
    // The buffer is made of 8-byte words so that the record in it is aligned, and the size is
    // rounded up: 50 bytes need 57 / 8 = 7 words. The zero fill leaves unset fields at 0.
    m_prototype.assign(static_cast<size_t>(memorySize + 7) / 8, 0);
    auto* record = reinterpret_cast<BYTE*>(m_prototype.data());
    if (IsEditing()) {
        CBarItem* rest = FindCursorRest();
        if (rest == nullptr) {
            return FALSE;
        }
        // The copy never runs past the buffer, whatever size the rest's record gives, and a
        // negative size copies nothing.
        std::memcpy(record, rest, static_cast<size_t>(std::clamp<int>(RecordSize(rest), 0, memorySize)));
    } else {
        StoreI16(StoredPart(record) + ItemRecord::kSize, static_cast<int16_t>(memorySize));
        StoreU8(StoredPart(record) + ItemRecord::kType, kMultiRestItem);
    }
    auto* prototype = static_cast<CMultiRest*>(CreateItem(kMultiRestItem, record));
    if (!IsEditing()) {
        prototype->SetStyle(static_cast<BYTE>(MultiRestRecord::kThinCaps << MultiRestRecord::kCapsShift));
        prototype->SetInset(MultiRestRecord::kDefaultInset);
    }
    // A span already standing at the measure is offered as the count. The largest count takes in
    // the cursor's measure: index 9 in a score of 12 leaves 3.
    CMultiBarDlg dialog(std::max<int>(m_score->GetBar(bar)->GetMultiSpan(), 1), bar, m_score->GetBarCount() - bar,
                        prototype->GetStyle(), IsEditing());
    dialog.SetGeometry(prototype->GetInset(), prototype->GetDistance());
    if (dialog.DoModal() != IDOK) {
        return FALSE;
    }
    prototype->SetStyle(dialog.GetStyle());
    if (!IsEditing()) {
        m_count = static_cast<int16_t>(dialog.GetCount());
    }
    return TRUE;
}

void CMultiBarTask::ExecuteEdit()
{
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (FindCursorRest() == nullptr || m_prototype.empty()) {
        SetUndoable(false);
        return;
    }
    if (!BackupTrackBar(cursor.track, cursor.bar)) {
        AfxThrowMemoryException();
    }
    CTrkBar* trkBar = m_score->GetTrackBar(cursor.track, cursor.bar);
    // The rest is looked up again after the backup, so no pointer from before that call is used.
    CBarItem* rest = FindCursorRest();
    trkBar->SetContext();
    // Invalidated before and after the copy, since the old and the new look may cover different
    // areas.
    rest->Invalidate();
    // Only the look goes over: the rest keeps its place, flags and links.
    const BYTE* look = StoredPart(m_prototype.data()) + MultiRestRecord::kStyle;
    // Everything from the style byte to the end of the stored record goes over as one run, so a
    // field placed behind kStyle counts as part of the look.
    std::memcpy(rest->Rec() + MultiRestRecord::kStyle, look, MultiRestRecord::kStoredSize - MultiRestRecord::kStyle);
    rest->Invalidate();
    SetChanged(true);
    m_doc->SetModified();
}

void CMultiBarTask::Dissolve(int bar)
{
    // The measures the rest covered stand for themselves again.
    CBar* start = m_score->GetBar(bar);
    const int span = start->GetMultiSpan();
    start->SetMultiSpan(0);
    // A span of 4 at measure 10 shows 11, 12 and 13 again; a span of 0 or 1 shows none. The span
    // was read before it was cleared because this loop needs it.
    for (int b = bar + 1; b < bar + span && b < m_score->GetBarCount(); ++b) {
        m_score->GetBar(b)->SetHidden(false);
    }
    const int first = std::max<int>(start->GetLineIndex(), 0);
    // The lines from the start measure's on get their page's own number of measures per system, at
    // least 1, which the caller's re-wrap then works with.
    for (int s = first; s < m_score->GetLineCount(); ++s) {
        CLine* line = m_score->GetLine(s);
        const int page = std::clamp<int>(line->GetPageIndex(), 0, m_score->GetPageCount() - 1);
        line->SetBarCount(std::max<int16_t>(m_score->GetPage(page)->GetBarsPerSystem(), 1));
    }
}

void CMultiBarTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    if (IsEditing()) {
        ExecuteEdit();
        return;
    }
    const int bar = m_doc->GetCursor().bar;
    const int lastBar = m_score->GetBarCount() - 1;
    if (bar < 0 || bar > lastBar) {
        return;
    }
    // SetCount can set the count without the dialog's limits, so it is held here to the measures
    // that are left.
    const int count = std::clamp<int>(m_count, 1, lastBar - bar + 1);
    // The copy reaches one measure past the run: measures 4 to 6 are saved together with 7, unless
    // the score ends before it.
    if (!BackupRegion(0, bar, m_score->GetTrackCount() - 1, std::min(bar + count, lastBar)) || !BackupLayout()) {
        AfxThrowMemoryException();
    }
    // A re-wrap that overflows a page may enlarge the paper: Undo gives the page setup back with the score.
    BackupPageSetup();
    // Old rests leave every track of the run first, so none is left inside the new span. The purge
    // waits until the walk over the measure's records is done.
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        for (int b = bar; b < bar + count; ++b) {
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            bool removed = false;
            for (CBarItem* rec : trkBar->LiveItems()) {
                if (rec->IsMultiRest()) {
                    rec->Delete();
                    removed = true;
                }
            }
            if (removed) {
                trkBar->PurgeDeleted();
            }
        }
    }
    SetRedrawAll(true);
    m_layoutChanged = true;
    const int page = std::clamp<int>(m_doc->GetCursor().page, 0, m_score->GetPageCount() - 1);
    if (count == 1) {
        Dissolve(bar);
        if (!m_score->RewrapFromPage(page)) {
            AfxThrowMemoryException();
        }
    } else {
        // Without a run of DoDialog there is no prototype, and null is passed instead.
        m_score->BuildMultiRests(bar, count, m_prototype.empty() ? nullptr : m_prototype.data());
    }
    m_score->UpdateSignatures(0, TRUE);
    m_doc->LayoutAllPages(TRUE);
    m_doc->SetCursorBar(bar, TRUE);
    SetChanged(true);
    m_doc->SetModified();
}
