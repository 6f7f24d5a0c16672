/*
 * Puts the current palette mark on the selected items, building it for each item in a local buffer
 * that AddMark takes for a head and that is shifted between the heads of a stacked jazz mark.
 */
#include "edit/CAddMarkTask.h"

#include "foundation/CurrentTool.h"
#include "items/CNoteMark.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"

namespace {

bool IsStackedJazzMark(int code)
{
    return code >= 70 && code <= 75;
}

} // namespace

void CAddMarkTask::Execute()
{
    SetDeselectItems(true);
    Run();
}

void CAddMarkTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNoteOrRest()) {
        return;
    }
    auto* head = static_cast<CRawHead*>(item);
    BYTE mark[256] {};
    if (!head->InitMark(mark, GetParameter(), CurrentTool().entryMode)) {
        return;
    }
    if (item->IsRest()) {
        item->Invalidate();
        return;
    }
    const int code = LoadU8(mark + MarkRecord::kCode);
    const int heads = static_cast<CRawNote*>(head)->GetHeadCount();
    for (int h = 0; h < heads; ++h) {
        auto* note = static_cast<CRawNote*>(head);
        if (note->IsHeadSelected(h)) {
            // AddMark may hand back the note at another address, so head and m_item follow it and
            // the old pointer is dropped.
            if (CRawHead* moved = note->AddMark(mark)) {
                head = moved;
                m_item = moved;
                SetChanged(true);
            }
        }
        if (!IsStackedJazzMark(code) || h + 1 >= heads) {
            break;
        }
        note = static_cast<CRawNote*>(head);
        int16_t step = static_cast<int16_t>((note->GetHeadLine(h) - note->GetHeadLine(h + 1)) * -60);
        if (note->IsStemUp()) {
            step = static_cast<int16_t>(-step);
        }
        CNoteMark m(mark);
        m.SetYOffset(static_cast<int16_t>(m.GetYOffset() + step));
    }
    head->Invalidate();
}
