/*
 * Changes the staff offset of the selected heads and rests item by item, then brings the measure's
 * times and marked items up to date once per voice. m_moved carries the need for that update from
 * ProcessItem to EndVoice, which clears it for the next voice.
 */
#include "edit/CNewStaffTask.h"

#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

void CNewStaffTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || m_score == nullptr) {
        return;
    }
    const int d = m_parameter != 0 ? 1 : -1;
    const int tracks = m_score->GetTrackCount();
    if (item->IsRest()) {
        BYTE* link = item->Rec() + NoteRecord::kRestLink;
        const int offset = SignExtend3(LoadU8(link) >> HeadRecord::kStaffOffsetShift);
        const int target = m_track + offset + d;
        // The 3-bit offset would wrap past +-3 onto some other track: a rest stays within two staves, as heads do.
        if (target < 0 || target >= tracks || offset + d < -kMaxOffset || offset + d > kMaxOffset) {
            return;
        }
        item->Invalidate();
        // The offset is a signed number in the three bits above the low five, which are kept. An
        // offset of -1 is stored as 7, and SignExtend3 reads 7 back as -1.
        StoreU8(link, static_cast<BYTE>((LoadU8(link) & 0x1F) | (((offset + d) & 7) << HeadRecord::kStaffOffsetShift)));
        item->Invalidate();
        m_moved = true;
        SetChanged(true);
        return;
    }
    if (!item->IsNoteOrRaw()) {
        return;
    }
    auto* note = static_cast<CRawNote*>(item);
    bool moved = false;
    for (int i = 0; i < note->GetHeadCount(); ++i) {
        const int target = m_track + note->GetHeadStaffOffset(i) + d;
        if (note->IsHeadSelected(i) && target >= 0 && target < tracks) {
            // MoveHeadStaff may leave the offset as it was, so the values before and after decide
            // whether the head really moved.
            const int16_t before = note->GetHeadStaffOffset(i);
            note->MoveHeadStaff(static_cast<int16_t>(i), static_cast<int16_t>(d));
            moved = moved || note->GetHeadStaffOffset(i) != before;
        }
    }
    note->Invalidate();
    note->Layout();
    m_moved = m_moved || moved;
    SetChanged(true);
}

void CNewStaffTask::EndVoice()
{
    if (m_moved && m_trkBarRec != nullptr) {
        m_trkBarRec->RecalcTimes();
        m_trkBarRec->UpdateMarkedItems();
    }
    m_moved = false;
}
