/*
 * Slides a system bracket sideways by writing its offset into the staff record during the drag, so
 * DrawDragImage just draws the system's brackets as they stand. At the drop the final offset is
 * read back from that staff and copied to the chosen range of systems.
 */
#include "edit/CDragBracket.h"

#include <algorithm>

#include "foundation/ModifierKeys.h"
#include "items/ItemShared.h"
#include "platform/core/LittleEndian.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/StaffRecord.h"

namespace {

BYTE* OffsetField(CStaff* staff, int slot)
{
    return staff->Rec() + StaffRecord::kBrackets + StaffRecord::kBracketSize * slot + StaffRecord::kBracketOffset;
}

} // namespace

// A hit part outside the bracket slots falls back to slot 0, which keeps OffsetField inside the
// bracket table.
int CDragBracket::Slot() const
{
    const int16_t part = GetHitState().part;
    return part >= 0 && part < StaffRecord::kBracketCount ? part : 0;
}

CStaff* CDragBracket::Staff() const
{
    return m_lineRec != nullptr ? m_lineRec->GetStaff(GetSavedCursor().staff) : nullptr;
}

// The layout has to be saved here, since DragItem already changes the record.
void CDragBracket::BeginItemDrag(CDragState*)
{
    BackupLayout();
}

void CDragBracket::DragItem(CDragState* state)
{
    CStaff* staff = Staff();
    if (staff == nullptr || state == nullptr || staff->GetBracketKind(Slot()) == 0) {
        return;
    }
    // Offsets grow to the right; a bracket stays at least its width left of the staff.
    const int offset = std::min<int>(staff->GetBracketOffset(Slot()) + state->dx, -staff->GetBracketWidth(Slot()));
    // With width 8 and offset -10, a dx of 5 gives -5, which is held at -8.
    StoreI16(OffsetField(staff, Slot()), static_cast<int16_t>(offset));
}

void CDragBracket::DrawDragImage(CDragState*)
{
    if (m_lineRec != nullptr) {
        m_lineRec->DrawBrackets();
    }
}

void CDragBracket::DropItem(CDragState* state)
{
    CStaff* staff = Staff();
    if (state == nullptr || !state->moved || staff == nullptr || m_score == nullptr || m_lineRec == nullptr) {
        SetUndoable(false);
        return;
    }
    const int slot = Slot();
    const int staffIndex = GetSavedCursor().staff;
    const int16_t offset = staff->GetBracketOffset(slot);
    int systems = 1;
    // Ctrl wins over Alt. From system 5, on a page that starts at 3 and holds 5 systems, Alt gives
    // 3 + 5 - 5 = 3: systems 5, 6 and 7.
    if (GetModifierKeys().ctrl) {
        systems = m_score->GetLineCount() - m_line;
    } else if (GetModifierKeys().alt && m_pageRec != nullptr) {
        systems = m_pageRec->GetFirstLine() + m_pageRec->GetLineCount() - m_line;
    }
    for (int i = 0; i < systems && m_line + i < m_score->GetLineCount(); ++i) {
        CLine* line = m_score->GetLine(m_line + i);
        CStaff* same = line->GetStaff(staffIndex);
        // Systems without this staff or bracket are passed over, and the later ones are still
        // handled.
        if (same == nullptr || same->GetBracketKind(slot) == 0) {
            continue;
        }
        StoreI16(OffsetField(same, slot), offset);
        if (CPage* page = m_score->GetPage(line->GetPageIndex())) {
            page->Invalidate();
        }
        // Runs after the offset is stored, for the pressed system too.
        line->RecalcIndent();
    }
}
