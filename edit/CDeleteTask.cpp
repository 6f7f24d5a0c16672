#include "edit/CDeleteTask.h"

#include "items/CPageText.h"
#include "items/CRawHead.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

BOOL CDeleteTask::BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    BOOL ok = CCruise::BackupRegion(firstTrack - 1, firstBar - 1, lastTrack + 1, lastBar + 1);
    if (ok && m_score != nullptr) {
        bool anySelected = false;
        for (int i = 0; i < m_score->GetPageTextCount(); ++i) {
            anySelected = anySelected || m_score->GetPageText(i)->IsSelected(CSelect::kWholeItem);
        }
        if (anySelected) {
            ok = BackupPageTextArray();
        }
    }
    m_backupValid = ok != FALSE;
    return ok;
}

void CDeleteTask::Execute()
{
    m_tempoDeleted = 0;
    m_deletedAny = false;
    CCruise::Execute();
    if (!m_backupValid || m_score == nullptr) {
        return;
    }
    for (int i = m_score->GetPageTextCount() - 1; i >= 0; --i) {
        CPageText* text = m_score->GetPageText(i);
        if (text->IsSelected(CSelect::kWholeItem)) {
            text->Invalidate();
            m_score->RemovePageText(i);
            m_deletedAny = true;
        }
    }
    if (m_tempoDeleted != 0) {
        m_score->UpdateSignatures(0, FALSE);
    }
    if (!m_deletedAny) {
        SetUndoable(false);
    }
}

void CDeleteTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    const BYTE type = item->GetType();
    const bool note = type == kNoteItem;
    // Only what is deleted marks the track measure changed: its accidentals are worked out again for that alone.
    bool deleted = false;
    if (note) {
        if (m_parameter == kDeleteBeams) {
            deleted = DeleteBeamOf(item);
        }
    } else {
        item->InvalidateBars();
    }
    switch (m_parameter) {
    case kClear:
    case kCut:
        item->DeleteSelected();
        if (type == kTempoItem && item->IsRemoved()) {
            m_tempoDeleted = 1;
        }
        item->Invalidate();
        deleted = true;
        break;
    case kDeleteBeams:
        if (!note && item->IsBeam()) {
            item->Delete();
            item->Invalidate();
            deleted = true;
        }
        break;
    case kDeleteMarks:
        if ((note || type == kRestItem) && static_cast<CRawHead*>(item)->GetMarkCount() > 0) {
            // Removing a mark shrinks the record, which may move the buffer: the record is found again by its
            // place in the buffer, and the walk goes on from there.
            const auto offset = reinterpret_cast<BYTE*>(item) - reinterpret_cast<BYTE*>(m_trkBarRec->GetItemBuffer());
            auto* head = static_cast<CRawHead*>(item);
            for (int count = head->GetMarkCount(); count > 0; --count) {
                head->RemoveMark(0);
                head = reinterpret_cast<CRawHead*>(reinterpret_cast<BYTE*>(m_trkBarRec->GetItemBuffer()) + offset);
            }
            m_item = head;
            head->Invalidate();
            deleted = true;
        }
        break;
    default:
        break;
    }
    if (deleted) {
        SetChanged(true);
        m_deletedAny = true;
    }
}

void CDeleteTask::FinishTrackBar()
{
    // The changed mark here stands for the voice's deletions (EndVoice): the purge is counted apart from it.
    const bool changed = IsChanged();
    SetChanged(false);
    CCruise::FinishTrackBar();
    m_deletedAny = m_deletedAny || IsChanged();
    SetChanged(changed);
}

void CDeleteTask::EndVoice()
{
    if (IsChanged() && m_trkBarRec != nullptr) {
        // The voice's later notes take the times the deletions left them, and the beams and tuplets that lost a
        // note are brought up to date now, not at some later edit of the measure. Notes that took new times stand
        // where those times are (the page shows at once what a later layout would), and the measure is repainted.
        // Only the notes whose times changed move: a note placed by hand before them keeps its place.
        const CTrkBar::VoiceTimes before = m_trkBarRec->GetVoiceTimes();
        const unsigned moved = m_trkBarRec->RecalcTimes();
        if (moved != 0) {
            m_trkBarRec->RespaceRetimed(before);
            m_trkBarRec->Invalidate();
        }
        m_trkBarRec->UpdateAccidentals();
        m_trkBarRec->UpdateMarkedItems();
        SetChanged(false);
    }
}
