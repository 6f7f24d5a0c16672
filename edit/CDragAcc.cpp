/*
 * Shifts the accidental of the grabbed note head as the mouse moves, writing each step straight
 * into the note, and draws that one accidental as the drag image.
 */
#include "edit/CDragAcc.h"

#include <algorithm>

#include "draw/CurrentContext.h"
#include "items/CRawNote.h"
#include "items/ItemShared.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"

namespace {

// A hit part outside the note's heads falls back to head 0.
int16_t HeadOf(CRawNote* note)
{
    const int16_t part = GetHitState().part;
    return part >= 0 && part < note->GetHeadCount() ? part : 0;
}

} // namespace

void CDragAcc::DragItem(CDragState* state)
{
    if (state == nullptr || m_item == nullptr || !m_item->IsNoteOrRaw()) {
        return;
    }
    auto* note = static_cast<CRawNote*>(m_item);
    const int16_t head = HeadOf(note);
    // The offset counts 5 staff units a step, larger is farther left.
    const int offset = std::clamp(note->GetHeadAccDistance(head) - state->dx / 5, 0, 255);
    // A dx of -20 raises the distance by 4; from -4 to 4 the integer division gives 0 and the
    // distance stays.
    note->SetHeadAccDistance(head, offset);
    note->Invalidate();
}

void CDragAcc::DrawDragImage(CDragState*)
{
    if (m_item == nullptr || !m_item->IsNoteOrRaw() || m_lineRec == nullptr) {
        return;
    }
    auto* note = static_cast<CRawNote*>(m_item);
    const int16_t head = HeadOf(note);
    note->PrepareDraw();
    CurrentContext& c = Current();
    // The staff is looked up per head, since a head can be offset from the note's own track.
    CStaff* staff = m_lineRec->GetStaff(m_track + note->GetHeadStaffOffset(head));
    if (staff != nullptr && c.bar != nullptr) {
        c.staff = staff;
        note->DrawAccidental(c.bar->PosToX(static_cast<int16_t>(note->GetPos())),
                             staff->StaffPosToY(note->GetHeadLine(head)), head);
    }
    note->PrepareDraw();
}
