/*
 * Sets or clears the hidden bits of one item per ProcessItem call and reports a change only if the
 * record's bytes differ afterwards. Execute finishes the whole walk before KeepOnlyIfChanged,
 * which depends on what those calls reported.
 */
#include "edit/CVisibleTask.h"

#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemRecord.h"

void CVisibleTask::Execute()
{
    CCruise::Execute();
    KeepOnlyIfChanged();
}

void CVisibleTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr) {
        return;
    }
    const std::vector<BYTE> before = RecordBytes(item);
    const bool show = GetParameter() != 0;
    if (item->IsNote()) {
        auto* note = static_cast<CRawNote*>(item);
        // Unselected heads count too: hiding one head of a two-head chord leaves the note's own
        // flag clear, and hiding the second sets it. Showing any head clears it again.
        bool allHidden = true;
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            BYTE* shape = note->GetHead(h) + HeadRecord::kShape;
            if (note->IsHeadSelected(h)) {
                StoreU8(shape, show ? LoadU8(shape) & ~HeadRecord::kHidden : LoadU8(shape) | HeadRecord::kHidden);
            }
            allHidden = allHidden && (LoadU8(shape) & HeadRecord::kHidden) != 0;
        }
        item->SetFlags(allHidden ? item->GetFlags() | BarItemRecord::kHidden
                                 : item->GetFlags() & ~BarItemRecord::kHidden);
        note->Layout();
    } else if (item->IsRest() || item->IsBeam() || item->IsTie() || item->IsExpression() || item->IsTempo()) {
        item->SetFlags(show ? item->GetFlags() & ~BarItemRecord::kHidden : item->GetFlags() | BarItemRecord::kHidden);
    } else {
        return;
    }
    if (RecordBytes(item) != before) {
        SetChanged(true);
    }
}
