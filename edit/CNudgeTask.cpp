/*
 * Moves the selected items by repeating the selection walk: once, and then again for as long as
 * the arrow key found down at the start stays held. Each repetition makes m_step moves per item,
 * so three repetitions move it 1 + 2 + 3 = 6 steps. m_nudging tells ProcessItem whether a walk may
 * move anything.
 */
#include "edit/CNudgeTask.h"

#include "foundation/Ticks.h"
#include "platform/win/Input.h"
#include "platform/win/WinDefs.h"
#include "score/CBarItem.h"
#include "score/CTrkBar.h"

void CNudgeTask::CruiseSelection()
{
    int held = 0;
    for (int key : { VK_LEFT, VK_RIGHT, VK_DOWN, VK_UP }) {
        if (GetAsyncKeyState(key) & 0x8000) {
            held = key;
            break;
        }
    }
    // Tied notes move together.
    SelectTiedNotes();
    ShowCursor(FALSE);
    m_nudging = true;
    m_step = 1;
    do {
        const DWORD noted = GetTicks60();
        CCruise::CruiseSelection();
        UpdateViews();
        for (DWORD passed = GetTicks60() - noted; passed < kRepeatTicks; passed = GetTicks60() - noted) {
            // Converts ticks to milliseconds, rounding up: 6 ticks give 100, 1 tick gives 17.
            SleepTakingInput(((kRepeatTicks - passed) * 1000 + 59) / 60);
        }
        ++m_step;
    } while (held != 0 && (GetAsyncKeyState(held) & 0x8000));
    m_nudging = false;
    // With m_nudging off, ProcessItem returns at once and this last walk moves nothing.
    CCruise::CruiseSelection();
    ShowCursor(TRUE);
}

void CNudgeTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !m_nudging) {
        return;
    }
    if (item->IsNoteOrRaw()) {
        item->InvalidateLinks();
    }
    item->PrepareDraw();
    int16_t dx = 0;
    int16_t dy = 0;
    switch (GetCommandID()) {
    case kLeftCommand:
        dx = -1;
        break;
    case kRightCommand:
        dx = 1;
        break;
    case kUpCommand:
        dy = 1;
        break;
    default:
        dy = -1;
        break;
    }
    // An item's move goes one step at a time (to the next place its drawing differs), so the repetition's
    // length is that many moves.
    for (int i = 0; i < m_step; ++i) {
        item->MoveBy(dx, dy);
    }
    item->Invalidate();
    item->InvalidateLinks();
    SetChanged(true);
}

void CNudgeTask::EndVoice()
{
    if (m_trkBarRec == nullptr) {
        return;
    }
    m_trkBarRec->UpdateMarkedItems();
    m_trkBarRec->UpdateAccidentals();
}
