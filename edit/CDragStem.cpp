/*
 * Each mouse move turns the pointer's distance from the chord's last head into a stem adjustment
 * on the live note, and the drag image draws that note with its beam flag briefly off.
 */
#include "edit/CDragStem.h"

#include <algorithm>

#include "draw/CurrentContext.h"
#include "items/CRawNote.h"
#include "score/CLine.h"
#include "score/CStaff.h"

void CDragStem::DragItem(CDragState* state)
{
    if (state == nullptr || m_item == nullptr || !m_item->IsNoteOrRaw() || m_lineRec == nullptr) {
        return;
    }
    auto* note = static_cast<CRawNote*>(m_item);
    const int head = note->GetHeadCount() - 1;
    if (head < 0) {
        return;
    }
    CStaff* staff = m_lineRec->GetStaff(m_track + note->GetHeadStaffOffset(head));
    if (staff == nullptr || staff->GetSpace() == 0) {
        return;
    }
    Current().staff = staff;
    // With a space of 8 and an upward stem, a pointer 40 above the head gives -20, turned to 20,
    // and stores 6 over the default of 14. A pointer 10 below gives -19 and turns the stem.
    int v = (state->point.y - staff->StaffPosToY(note->GetHeadLine(head))) * 4 / staff->GetSpace();
    if (note->IsStemUp()) {
        v = -v;
    }
    v -= kDefaultQuarters;
    if (v < -kDefaultQuarters) {
        note->SetStemUp(!note->IsStemUp());
        note->Layout();
    }
    // A fast drag across the head can reach below what the field holds.
    v = std::clamp(v, kMinAdjust, kMaxAdjust);
    note->Invalidate();
    note->SetStemLength(static_cast<int16_t>(v));
    note->Invalidate();
}

void CDragStem::DrawDragImage(CDragState*)
{
    if (m_item == nullptr || !m_item->IsNoteOrRaw()) {
        return;
    }
    auto* note = static_cast<CRawNote*>(m_item);
    note->PrepareDraw();
    const bool beamed = note->IsBeamed();
    note->SetBeamed(FALSE);
    note->Draw();
    note->SetBeamed(beamed ? TRUE : FALSE);
}
