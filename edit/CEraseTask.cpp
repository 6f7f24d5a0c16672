/*
 * Removes the item, barline, bracket or page text under the eraser, with one task for each kind of
 * target. The target comes from the hit state and is first looked for in the score; when it is not
 * found, the task ends with undo switched off. Otherwise the affected part of the score is saved,
 * and only then changed. A failed save throws a memory exception before the score is touched.
 */
#include "edit/CEraseTask.h"

#include <algorithm>
#include <optional>

#include "items/CJumper.h"
#include "items/CPageText.h"
#include "items/CPedal.h"
#include "items/CRawNote.h"
#include "items/ItemShared.h"
#include "platform/core/CException.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/StaffRecord.h"

bool CEraseTask::FindHit(CBarItem* hit, int* track, CTrkBar** trkBar) const
{
    // Only pointers are compared until one matches, since a stale hit may no longer be readable. A
    // track of -1 with a null track measure reports an item of the measure itself, and Execute
    // branches on that.
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.bar < 0 || cursor.bar >= m_score->GetBarCount()) {
        return false;
    }
    // The hit may have gone stale: it counts only where it is found, the cursor's track first.
    const int tracks = m_score->GetTrackCount();
    for (int i = 0; i < tracks; ++i) {
        // With 4 tracks and the cursor on track 2 the order is 2, 3, 0, 1. The clamp keeps a
        // cursor track outside the score from giving a bad index.
        const int t = (std::clamp<int>(cursor.track, 0, tracks - 1) + i) % tracks;
        CTrkBar* candidate = m_score->GetTrackBar(t, cursor.bar);
        for (CBarItem* rec : candidate->LiveItems()) {
            if (rec == hit) {
                *track = t;
                *trkBar = candidate;
                return true;
            }
        }
    }
    CItemArray* items = m_score->GetBar(cursor.bar)->GetItems();
    for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
        if (items->GetAt(i) == hit && !hit->IsRemoved()) {
            *track = -1;
            *trkBar = nullptr;
            return true;
        }
    }
    return false;
}

void CEraseTask::EraseMeasureItem(CBarItem* hit)
{
    const int bar = m_doc->GetCursor().bar;
    if (!BackupBars(bar, bar)) {
        AfxThrowMemoryException();
    }
    CBar* barRec = m_score->GetBar(bar);
    barRec->SetContext();
    // Invalidated while it still has its place in the measure; after the removal its area could
    // not be told from it.
    hit->Invalidate();
    // Read now because hit is not to be used once Remove has taken it out.
    const bool tempo = hit->GetType() == kTempoItem;
    barRec->GetItems()->Remove(hit);
    barRec->RelinkItems();
    SetRedrawAll(true);
    if (tempo) {
        m_score->UpdateSignatures(bar, TRUE);
    }
}

void CEraseTask::Execute()
{
    SetUndoable(false);
    CBarItem* hit = GetHitState().item;
    int track = -1;
    CTrkBar* trkBar = nullptr;
    if (hit == nullptr || m_score == nullptr || !FindHit(hit, &track, &trkBar)) {
        return;
    }
    // A multi-measure rest goes through its own command: erasing it changes nothing and is no step.
    if (hit->GetType() == kMultiRestItem) {
        return;
    }
    SetUndoable(true);
    SetChanged(true);
    m_doc->SetModified();
    if (trkBar == nullptr) {
        EraseMeasureItem(hit);
        return;
    }
    const int bar = m_doc->GetCursor().bar;
    int16_t first = static_cast<int16_t>(bar);
    int16_t last = static_cast<int16_t>(bar);
    // The item may reach into other measures, and all of them must be saved. The range is widened
    // to hold the cursor's measure and then clamped to the score: a range of 2 to 3 with the
    // cursor in 4 saves 2 to 4.
    hit->GetBarRange(&first, &last, trkBar);
    first = static_cast<int16_t>(std::clamp<int>(std::min<int>(first, bar), 0, m_score->GetBarCount() - 1));
    last = static_cast<int16_t>(std::clamp<int>(std::max<int>(last, bar), 0, m_score->GetBarCount() - 1));
    if (!BackupTrackBars(track, first, track, last)) {
        AfxThrowMemoryException();
    }
    trkBar->SetContext();
    hit->Invalidate();
    const int16_t part = GetHitState().part;
    unsigned retimed = 0; // the voices whose later notes took new times
    // The voices' times once the item is gone and before they are worked out again: only the notes whose times then
    // change move on the page.
    std::optional<CTrkBar::VoiceTimes> timesBefore;
    switch (hit->GetType()) {
    case kKeySigItem:
    case kClefItem:
        hit->Delete();
        SetRedrawAll(true);
        // A clef or key holds for the music after it, so the signatures are worked out again from
        // this measure on.
        m_score->UpdateSignatures(bar, TRUE);
        break;
    case kOttavaItem:
        hit->Delete();
        // The item can still be asked after Delete; clearing deleted items out is left to
        // PurgeDeleted below.
        if (!hit->IsHidden()) {
            SetRedrawAll(true);
        }
        break;
    case kRestItem:
    case kNoteItem:
    case kRawNoteItem:
        // With the ornament tool the hit part is a mark, so the note or rest itself stays.
        if (GetHitState().tool == PaletteTool::kOrnaments) {
            static_cast<CRawHead*>(hit)->RemoveMark(part);
        } else if (hit->GetType() == kRestItem) {
            hit->Delete();
            // The times must be taken between the deletion and RecalcTimes, which replaces them;
            // RespaceRetimed needs the old ones to tell which notes moved.
            timesBefore = trkBar->GetVoiceTimes();
            retimed |= trkBar->RecalcTimes();
        } else {
            // Called before the head goes, while the note still has the links whose areas need
            // repainting.
            hit->InvalidateLinks();
            static_cast<CRawNote*>(hit)->RemoveHead(part);
            timesBefore = trkBar->GetVoiceTimes();
            retimed |= trkBar->RecalcTimes();
            // A removed head may have carried the accidental that later notes in the measure
            // relied on.
            trkBar->UpdateAccidentals();
        }
        trkBar->UpdateMarkedItems();
        break;
    case kPedalItem:
        static_cast<CPedal*>(hit)->RemovePoint(part);
        break;
    case kTempoItem:
        hit->Delete();
        m_score->UpdateSignatures(bar, TRUE);
        break;
    default:
        hit->Delete();
        break;
    }
    // Cleared before the purge, so the hit state does not keep a pointer to an item that is gone.
    GetHitState().item = nullptr;
    trkBar->PurgeDeleted();
    // The note and rest cases have already taken the times before their own RecalcTimes; taking
    // them again here would lose the old values.
    if (!timesBefore) {
        timesBefore = trkBar->GetVoiceTimes();
    }
    // The results are joined, so a voice retimed in either run counts: 1 from the first and 4 from
    // the second give 5.
    retimed |= trkBar->RecalcTimes();
    // Notes that took new times stand where those times are: the page shows at once what a later layout would.
    // The others keep their places, a note placed by hand included.
    if (retimed != 0) {
        trkBar->RespaceRetimed(*timesBefore);
    }
    trkBar->Invalidate();
}

CBarItem* CEraseBarTask::FindOwnItem(CBar* bar, CBarItem* hit) const
{
    // Null stands for no hit as well as for a stale one, and Execute treats both as a hit on the
    // barline.
    CItemArray* items = bar->GetItems();
    for (int i = 0; hit != nullptr && items != nullptr && i < items->GetCount(); ++i) {
        if (items->GetAt(i) == hit && !hit->IsRemoved()) {
            return hit;
        }
    }
    return nullptr;
}

void CEraseBarTask::RemoveJumper(int barIndex, CBarItem* hit)
{
    auto* jumper = static_cast<CJumper*>(hit);
    // Kind and span are read before the removal because both are needed after it.
    const BYTE kind = jumper->GetKind();
    // An ending's target is its length in measures, at least 1: one of 3 measures starting in
    // measure 5 ends in 5 + 3 - 1 = 7, or in the score's last measure if that comes first. Other
    // jumpers touch their own measure alone.
    const int span = jumper->IsEndingKind() ? std::max<int>(jumper->GetTarget(), 1) : 1;
    const int last = std::min(barIndex + span - 1, m_score->GetBarCount() - 1);
    // The saved range reaches the last measure because a first ending also loses the repeat there,
    // and undo has to bring back both.
    if (!BackupBars(barIndex, last)) {
        AfxThrowMemoryException();
    }
    CBar* bar = m_score->GetBar(barIndex);
    if (kind == kJumperRepeat) {
        bar->RemoveJumperOfKind(kJumperRepeat);
    } else {
        bar->GetItems()->Remove(jumper);
        bar->RelinkItems();
        // A first ending closes with the repeat on its last measure.
        if (kind == kJumperFirstEnding) {
            m_score->GetBar(last)->RemoveJumperOfKind(kJumperRepeat);
        }
    }
    SetRedrawAll(true);
}

bool CEraseBarTask::StepBarlineBack(int barIndex)
{
    const int next = barIndex + 1 < m_score->GetBarCount() ? barIndex + 1 : barIndex;
    CBar* bar = m_score->GetBar(barIndex);
    CBar* following = m_score->GetBar(next);
    // The low four bits hold the start barline and the high four the end one. Each call takes one
    // step: with 0x23 the first clears the start 3 and leaves 0x20, the second clears the end 2.
    // With both at zero, the start barline of the next measure goes if it is on the same system;
    // failing that, the end becomes kSystemEndBarline.
    BYTE start = bar->GetBarlines() & 0x0F;
    BYTE end = static_cast<BYTE>(bar->GetBarlines() >> 4);
    bool clearNext = false;
    if (start != 0) {
        start = 0;
    } else if (end != 0) {
        end = 0;
    } else if (bar->IsLastBar() || next == barIndex) {
        // The score's last measure has nothing to step back to.
        return false;
    } else if (following->GetLineIndex() == bar->GetLineIndex() && (following->GetBarlines() & 0x0F) != 0) {
        clearNext = true;
    } else {
        end = kSystemEndBarline;
    }
    if (!BackupBars(barIndex, next)) {
        AfxThrowMemoryException();
    }
    if (clearNext) {
        // Only the start is cleared; the next measure's end barline is passed back unchanged.
        following->SetBarlines(0, static_cast<BYTE>(following->GetBarlines() >> 4));
    }
    bar->SetBarlines(start, end);
    if (CLine* line = bar->GetLine()) {
        line->Invalidate();
    }
    return true;
}

void CEraseBarTask::Execute()
{
    SetUndoable(false);
    if (m_score == nullptr || m_doc == nullptr) {
        return;
    }
    const int barIndex = m_doc->GetCursor().bar;
    if (barIndex < 0 || barIndex >= m_score->GetBarCount()) {
        return;
    }
    CBar* bar = m_score->GetBar(barIndex);
    // What was hit is told by the item: a jumper or the bar number of the measure; no item of the measure's own
    // is its barline. Other measure items are not erased here.
    CBarItem* hit = FindOwnItem(bar, GetHitState().item);
    // Assumed until an item of the measure says otherwise, as a barline is not an item of its own.
    int16_t part = kBarlinePart;
    if (hit != nullptr && hit->IsJumper()) {
        part = static_cast<CJumper*>(hit)->IsEndingKind() ? kEndingPart : kJumperPart;
    } else if (hit != nullptr && hit->GetType() == kBarNumberItem) {
        part = kBarNumberPart;
    } else if (hit != nullptr) {
        return;
    }
    // The ending command leaves barlines, bar numbers and other jumpers alone.
    if (GetCommandID() == kEndingCommand && part != kEndingPart) {
        return;
    }
    if (part == kBarlinePart) {
        // A barline that carries a repeat loses the repeat first.
        CItemArray* items = bar->GetItems();
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            // Removed and hidden repeats are passed over; with no visible one, the barline itself
            // steps back.
            if (item->IsJumper() && !item->IsRemoved() && !item->IsHidden() &&
                static_cast<CJumper*>(item)->GetKind() == kJumperRepeat) {
                hit = item;
                part = kJumperPart;
                break;
            }
        }
    }
    bar->SetContext();
    if (part == kJumperPart || part == kEndingPart) {
        RemoveJumper(barIndex, hit);
    } else if (part == kBarNumberPart) {
        if (!BackupBars(barIndex, barIndex)) {
            AfxThrowMemoryException();
        }
        hit->Invalidate();
        bar->GetItems()->Remove(hit);
        bar->RelinkItems();
        SetRedrawAll(true);
    } else if (!StepBarlineBack(barIndex)) {
        return;
    }
    GetHitState().item = nullptr;
    m_score->Relink();
    // Reached only after a change: the early returns above leave undo off, so a click that erases
    // nothing adds no step.
    SetUndoable(true);
    SetChanged(true);
    m_doc->SetModified();
}

void CEraseBracketTask::Execute()
{
    if (m_score == nullptr) {
        return;
    }
    // An empty slot in every system is nothing to delete: no copies, no step.
    const int slot = GetHitState().part;
    const int track = m_doc->GetCursor().track;
    bool found = false;
    for (int l = 0; l < m_score->GetLineCount() && !found; ++l) {
        CStaffArray* staves = m_score->GetLine(l)->GetStaffArray();
        // The hit part is the bracket's slot. Slot and track are checked before the staff is
        // asked, and one system with a bracket there is enough to go on.
        found = slot >= 0 && slot < StaffRecord::kBracketCount && staves != nullptr && track >= 0 &&
                track < staves->GetCount() && staves->GetStaff(track)->GetBracketKind(slot) != 0;
    }
    if (!found) {
        SetUndoable(false);
        return;
    }
    // Brackets belong to the staves of the systems, so the layout is saved here and no measures.
    if (!BackupLayout()) {
        AfxThrowMemoryException();
    }
    m_score->RemoveBracket(slot, static_cast<int16_t>(track));
    SetRedrawAll(true);
    SetChanged(true);
    m_doc->SetModified();
}

void CErasePageTextTask::Execute()
{
    SetUndoable(false);
    CBarItem* hit = GetHitState().item;
    if (hit == nullptr || m_score == nullptr) {
        return;
    }
    for (int i = 0; i < m_score->GetPageTextCount(); ++i) {
        CPageText* text = m_score->GetPageText(i);
        // The hit is compared and never read, so a stale pointer simply matches no page text.
        if (static_cast<CBarItem*>(text) != hit) {
            continue;
        }
        if (!BackupPageTextArray()) {
            AfxThrowMemoryException();
        }
        SetUndoable(true);
        // The area is invalidated while the text still exists; after RemovePageText neither text
        // nor the index i may be used, hence the return below.
        text->Invalidate();
        m_score->RemovePageText(i);
        GetHitState().item = nullptr;
        SetChanged(true);
        m_doc->SetModified();
        return;
    }
}
