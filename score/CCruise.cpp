/*
 * Drives an editing task over the selected part of a score. Run takes the selection's range, saves
 * it for undo, then goes down through CruiseSelection and CruiseTrackBar to ProcessItem, which a
 * derived task overrides. The m_track, m_bar, m_voice, m_item and record members hold the current
 * position, so they have to be set before ProcessItem or a helper that reads them is called.
 * Removed records stay in the buffer during a measure's walk and are purged by FinishTrackBar
 * after it. CruiseStaves makes a similar pass over marked staves, and SelectTiedNotes widens the
 * selection along ties.
 */
#include "score/CCruise.h"

#include <algorithm>

#include "draw/CurrentContext.h"
#include "foundation/AppCursor.h"
#include "foundation/ErrorCode.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "score/StaffRecord.h"

void CCruise::Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter)
{
    Init(doc, commandId);
    m_parameter = parameter;
    if (doc != nullptr && doc->GetSelection() != nullptr) {
        m_range = doc->GetSelection()->GetRange();
    }
    m_redrawItems = 1;
    m_deselectItems = 1;
    m_finishTrackBars = 1;
}

void CCruise::Run()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    // The selection may have changed since Begin, so its range is read afresh; without a selection
    // object the range already in m_range stands.
    if (m_doc->GetSelection() != nullptr) {
        m_range = m_doc->GetSelection()->GetRange();
    }
    // Keeps the last indexes inside the score: with 32 measures a lastBar of 40 becomes 31. An
    // empty score gives -1, which leaves the loops of CruiseSelection with nothing to visit.
    m_range.lastBar = static_cast<int16_t>(std::min<int>(m_range.lastBar, m_score->GetBarCount() - 1));
    m_range.lastTrack = static_cast<int16_t>(std::min<int>(m_range.lastTrack, m_score->GetTrackCount() - 1));
    // Without the copies the walk would change the score beyond undo: it does not run at all.
    m_backupFailed = !BackupRegion(m_range.firstTrack, m_range.firstBar, m_range.lastTrack, m_range.lastBar);
    if (m_backupFailed) {
        m_undoable = false;
        return;
    }
    BeginBusyCursor(TRUE);
    CruiseSelection();
    if (m_deselectItems != 0 && m_doc->GetSelection() != nullptr) {
        m_doc->GetSelection()->Reset();
    }
    BeginBusyCursor(FALSE);
    ClearSavedSelection();
}

void CCruise::RunInEveryVoice()
{
    if (m_doc == nullptr) {
        return;
    }
    CScoreCursor& cursor = m_doc->GetCursor();
    const int16_t voice = cursor.voice;
    const bool allVoices = cursor.allVoices;
    // From voice 0 with all voices on, the walk visits each voice the track measure holds items of.
    cursor.voice = 0;
    cursor.allVoices = true;
    try {
        Run();
    } catch (...) {
        // An exception must not leave the document's cursor on voice 0 with all voices on, so the
        // old values go back before it is passed on.
        cursor.voice = voice;
        cursor.allVoices = allVoices;
        throw;
    }
    cursor.voice = voice;
    cursor.allVoices = allVoices;
}

void CCruise::CruiseSelection()
{
    for (int t = std::max<int>(m_range.firstTrack, 0); t <= m_range.lastTrack; ++t) {
        for (int b = std::max<int>(m_range.firstBar, 0); b <= m_range.lastBar; ++b) {
            UpdateBusyCursor();
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            if (trkBar == nullptr) {
                continue;
            }
            trkBar->SetContext();
            m_track = static_cast<int16_t>(t);
            m_bar = static_cast<int16_t>(b);
            m_trkBarRec = trkBar;
            m_barRec = m_score->GetBar(b);
            m_lineRec = m_barRec->GetLine();
            m_line = m_barRec->GetLineIndex();
            // A measure without a line leaves the line and page records null and the page index 0;
            // CruiseTrackBar then does not touch the staff of the current context.
            m_pageRec = m_lineRec != nullptr ? m_lineRec->GetPage() : nullptr;
            m_page = m_lineRec != nullptr ? m_lineRec->GetPageIndex() : 0;
            CruiseTrackBar();
        }
    }
}

void CCruise::CruiseTrackBar()
{
    CTrkBar* trkBar = m_trkBarRec;
    if (trkBar == nullptr) {
        return;
    }
    // Each pass marks the voice of the live records it meets, whatever voice is being processed,
    // so higher voices are known before the loop reaches them. With the cursor on voice 2 and all
    // voices on, voices 2 to 7 are tried, and items of 0 and 1 are not processed.
    bool present[8] = {};
    const CScoreCursor& cursor = m_doc->GetCursor();
    m_voice = static_cast<int16_t>(std::clamp<int>(cursor.voice, 0, 7));
    present[m_voice] = true;
    for (; m_voice < 8; ++m_voice) {
        if (present[m_voice]) {
            for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
                 rec = trkBar->NextRecord(rec)) {
                if (!rec->IsRemoved()) {
                    rec->SetFlags(rec->GetFlags() & ~BarItemRecord::kPartSelected);
                    present[rec->GetVoice()] = true;
                    if ((rec->GetFlags() & BarItemRecord::kSelected) != 0 && rec->GetVoice() == m_voice) {
                        if (m_lineRec != nullptr) {
                            Current().staff = m_lineRec->GetStaff(m_track);
                        }
                        if ((m_redrawItems != 0 || m_deselectItems != 0) && !rec->IsData()) {
                            rec->Invalidate();
                        }
                        m_item = rec;
                        ProcessItem();
                        // ProcessItem may point m_item at another record, or set it to null to end
                        // this voice's pass. The walk goes on from what it finds there, so a task
                        // that replaces or moves its record has to update m_item.
                        rec = static_cast<CBarItem*>(m_item);
                        if (m_deselectItems != 0 && rec != nullptr) {
                            rec->Deselect();
                        }
                        if (rec == nullptr) {
                            break;
                        }
                    }
                }
            }
            EndVoice();
        }
        if (!cursor.allVoices) {
            break;
        }
    }
    // Looked for after the walk: an item may remove a record the walk has passed already (a note its beam), and a
    // removed record left in the buffer would stay in the file until some later walk purged it.
    bool anyRemoved = false;
    for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord() && !anyRemoved;
         rec = trkBar->NextRecord(rec)) {
        anyRemoved = rec->IsRemoved();
    }
    if (anyRemoved && m_finishTrackBars != 0) {
        FinishTrackBar();
    }
}

// The size an item reports counts the object word, which Rec() has already stepped over, so it is
// taken off; the lower bound of 0 keeps the end pointer from falling before the start.
std::vector<BYTE> CCruise::RecordBytes(CBarItem* item)
{
    if (item == nullptr) {
        return {};
    }
    const BYTE* rec = item->Rec();
    return { rec, rec + std::max(item->GetSize() - ItemRecord::kObjectWord, 0) };
}

// Joins the records' bytes in buffer order, removed ones included and the end record left out, so
// comparing two results shows a removal as well as a changed field.
std::vector<BYTE> CCruise::ItemBytes(CTrkBar* trkBar)
{
    std::vector<BYTE> bytes;
    if (trkBar == nullptr) {
        return bytes;
    }
    for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
         rec = trkBar->NextRecord(rec)) {
        const std::vector<BYTE> one = RecordBytes(rec);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// FindBeam reports how many measures back the beam's record lies: for a note in measure 7 and back
// 1, the owner is measure 6. A beam in the current measure is deleted but not purged here, because
// purging would shift records under the walk; the end of CruiseTrackBar sees to it.
bool CCruise::DeleteBeamOf(CBarItem* note)
{
    int16_t back = 0;
    CBarItem* beam = m_trkBarRec != nullptr ? m_trkBarRec->FindBeam(note, &back) : nullptr;
    if (beam == nullptr) {
        return false;
    }
    const auto beamBar = static_cast<int16_t>(m_bar - back);
    CTrkBar* owner = m_score->GetTrackBar(m_track, beamBar);
    if (beamBar != m_bar) {
        BackupTrackBar(m_track, beamBar);
        // The beam clears the marks of its notes counting measures from the one that holds it.
        owner->SetContext();
    }
    beam->Invalidate();
    beam->Delete();
    if (beamBar != m_bar) {
        owner->PurgeDeleted();
    }
    m_trkBarRec->SetContext();
    return true;
}

void CCruise::FinishTrackBar()
{
    if (m_trkBarRec != nullptr) {
        // Records an earlier edit left removed are in the file until purged: purging them is a change, saved first
        // also by the tasks that save only the measures of the items they act on (an accidental walking a voice
        // that holds no selected item still purges).
        if (!BackupTrackBar(m_track, m_bar)) {
            ThrowMemoryError();
        }
        // A different byte count after the purge is the sign that records went; equal counts leave
        // the task's changed mark as it was.
        const uint32_t bytes = m_trkBarRec->GetByteCount();
        m_trkBarRec->PurgeDeleted();
        if (m_trkBarRec->GetByteCount() != bytes) {
            SetChanged(true);
        }
    }
}

void CCruise::DeselectRange()
{
    if (m_score == nullptr) {
        return;
    }
    for (int t = std::max<int>(m_range.firstTrack, 0);
         t <= std::min<int>(m_range.lastTrack, m_score->GetTrackCount() - 1); ++t) {
        for (int b = std::max<int>(m_range.firstBar, 0);
             b <= std::min<int>(m_range.lastBar, m_score->GetBarCount() - 1); ++b) {
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
                 rec = trkBar->NextRecord(rec)) {
                if (!rec->IsRemoved() && rec->IsSelected(-32767)) {
                    rec->Deselect();
                }
            }
        }
    }
    if (m_doc != nullptr && m_doc->GetSelection() != nullptr) {
        m_doc->GetSelection()->Reset();
    }
}

void CCruise::CruiseStaves()
{
    if (m_doc == nullptr || m_score == nullptr || !BackupLayout()) {
        return;
    }
    const int pageIndex = m_doc->GetCursor().page;
    if (pageIndex < 0 || pageIndex >= m_score->GetPageCount()) {
        return;
    }
    CPage* page = m_score->GetPage(pageIndex);
    const int first = std::max<int>(page->GetFirstLine(), 0);
    const int end = std::min<int>(first + page->GetLineCount(), m_score->GetLineCount());
    for (int l = first; l < end; ++l) {
        m_line = static_cast<int16_t>(l);
        m_lineRec = m_score->GetLine(l);
        CStaffArray* staves = m_lineRec->GetStaffArray();
        for (int s = 0; staves != nullptr && s < staves->GetCount(); ++s) {
            CStaff* staff = staves->GetStaff(s);
            // The staves a staff task acts on carry the mark the system's active staff is given.
            if ((staff->GetStaffFlags() & StaffRecord::kDrawn) == 0) {
                continue;
            }
            m_item = staff;
            // The mark is cleared before ProcessItem, so an override finds the staff already
            // unmarked and can set the mark again itself.
            staff->SetStaffFlags(static_cast<BYTE>(staff->GetStaffFlags() & ~StaffRecord::kDrawn));
            ProcessItem();
        }
    }
}

namespace {

// The track measure of a track whose buffer holds the record, looked for from a measure backward; null when none.
CTrkBar* FindOwner(CScore* score, int track, int bar, const CBarItem* record, int* ownerBar)
{
    // Only this measure and the one before are searched: from 5 that is 5 and 4, from 0 just 0.
    // Records are compared by address, so the one looked for must not have moved since it was
    // found.
    for (int b = bar; b >= 0 && b >= bar - 1; --b) {
        CTrkBar* trkBar = score->GetTrackBar(track, b);
        for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
             rec = trkBar->NextRecord(rec)) {
            if (rec == record) {
                *ownerBar = b;
                return trkBar;
            }
        }
    }
    return nullptr;
}

} // namespace

// Each round finds the head's tie, the measure that holds it and the note at its far end, selects
// that note and starts again from there. It stops at a missing tie, owner or end, or at an end
// outside the score.
void CCruise::FollowTie(CTrkBar* trkBar, int bar, CBarItem* note, int head, bool forward)
{
    // A chain never holds more ties than the score has measures times heads; the bound stops a damaged loop.
    for (int guard = 0; guard < 4096; ++guard) {
        auto* raw = static_cast<CRawNote*>(note);
        CTieType* tie = forward ? trkBar->FindTieFrom(raw, static_cast<int16_t>(head))
                                : trkBar->FindTieTo(raw, static_cast<int16_t>(head));
        if (tie == nullptr) {
            return;
        }
        int tieBar = bar;
        CTrkBar* owner = FindOwner(m_score, m_track, bar, tie, &tieBar);
        if (owner == nullptr) {
            return;
        }
        int16_t otherHead = 0;
        CBarItem* other = owner->FindOtherEnd(tie, &otherHead, !forward);
        if (other == nullptr || other == note) {
            return;
        }
        // The tie lies in the measure of its first note, and GetEndBar counts on from there. With
        // the tie in measure 4 and an end count of 1, going forward leads to 5 and going backward
        // leads to 4.
        const int otherBar = forward ? tieBar + tie->GetEndBar() : tieBar;
        if (otherBar < 0 || otherBar >= m_score->GetBarCount()) {
            return;
        }
        BackupTrackBar(m_track, otherBar);
        CTrkBar* otherTrkBar = m_score->GetTrackBar(m_track, otherBar);
        m_doc->GetSelection()->SelectItem(other, otherHead, otherTrkBar);
        m_range.firstBar = static_cast<int16_t>(std::min<int>(m_range.firstBar, otherBar));
        m_range.lastBar = static_cast<int16_t>(std::max<int>(m_range.lastBar, otherBar));
        trkBar = otherTrkBar;
        bar = otherBar;
        note = other;
        head = otherHead;
    }
}

void CCruise::SelectTiedNotes()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    // Fixed before the loops, since FollowTie widens m_range while they run; reading the range
    // anew would make the walk run on into measures it has just added.
    const int firstBar = std::max<int>(m_range.firstBar, 0);
    const int lastBar = std::min<int>(m_range.lastBar, m_score->GetBarCount() - 1);
    const CSelect::Range before = m_range;
    for (int t = std::max<int>(m_range.firstTrack, 0);
         t <= std::min<int>(m_range.lastTrack, m_score->GetTrackCount() - 1); ++t) {
        m_track = static_cast<int16_t>(t);
        for (int b = firstBar; b <= lastBar; ++b) {
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            trkBar->SetContext();
            for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
                 rec = trkBar->NextRecord(rec)) {
                if (rec->IsRemoved() || rec->GetType() != kNoteItem || !rec->IsSelected(CSelect::kWholeItem)) {
                    continue;
                }
                auto* note = static_cast<CRawNote*>(rec);
                for (int h = 0; h < note->GetHeadCount(); ++h) {
                    if (note->IsHeadSelected(h)) {
                        FollowTie(trkBar, b, rec, h, true);
                        FollowTie(trkBar, b, rec, h, false);
                    }
                }
            }
        }
    }
    // The walk goes over the widened range, every track of it, and its voice passes may change any measure there.
    if ((m_range.firstBar != before.firstBar || m_range.lastBar != before.lastBar) &&
        !BackupRegion(m_range.firstTrack, m_range.firstBar, m_range.lastTrack, m_range.lastBar)) {
        ThrowMemoryError();
    }
}
