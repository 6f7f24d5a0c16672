/*
 * Alt on a half pedal's point makes room in the record for one more point and doubles the grabbed
 * one, after which the common drag code moves it like any other. At the release the points are
 * sorted before the base class drops the item and lets go of it.
 */
#include "edit/CDragPedal.h"

#include <array>
#include <cstring>

#include "items/CPedal.h"
#include "items/ItemShared.h"
#include "items/SpannerRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CTrkBar.h"

void CDragPedal::Begin(CVesDoc* doc, CScoreItem* item, uint32_t commandId)
{
    CDragTask::Begin(doc, item, commandId);
    if (m_item == nullptr || !m_item->IsPedal() || m_trkBarRec == nullptr || !AltHeld()) {
        return;
    }
    auto* pedal = static_cast<CPedal*>(m_item);
    const int count = pedal->GetPointCount();
    const int p = GetHitState().part;
    if (LoadU8(pedal->Rec() + BendRecord::kKind) != kHalfPedal || p < 1 || p > count) {
        return;
    }
    // Growing the record may move it, so m_item has to take the returned address; on failure the
    // pedal and the drag go on unchanged.
    auto* grown = static_cast<CPedal*>(m_trkBarRec->ResizeItem(pedal, BendRecord::kPointSize));
    if (grown == nullptr) {
        return;
    }
    m_item = grown;
    m_pointAdded = true;
    // Alt has done its work, and the rest of the drag is not to act on it again.
    ClearAlt();
    // Point p - 1 is doubled: the drag moves one and the other stays.
    BYTE* from = grown->Rec() + BendRecord::kPoints + BendRecord::kPointSize * (p - 1);
    // With 3 points and p = 2, the last two move up one place and the second stays behind as its
    // own double. The ranges overlap, hence memmove.
    std::memmove(from + BendRecord::kPointSize, from, static_cast<size_t>(BendRecord::kPointSize * (count - p + 1)));
    StoreI16(grown->Rec() + BendRecord::kPointCount, static_cast<int16_t>(count + 1));
}

void CDragPedal::ClickItem()
{
    CDragTask::ClickItem();
    // A click that added a point changed the score even without moving: it stays an Undo step.
    if (m_pointAdded) {
        // This must follow the base call, which turns Undo off for a click with the selection
        // tool.
        SetUndoable(true);
    }
}

void CDragPedal::OnButtonUp(CPoint current, CPoint previous, CPoint down)
{
    if (m_item != nullptr && m_item->IsPedal()) {
        auto* pedal = static_cast<CPedal*>(m_item);
        const int count = pedal->GetPointCount();
        // Neighbours are swapped until none is out of order: 30, 10, 20 becomes 10, 30, 20 and
        // then 10, 20, 30. Equal values are left alone, so doubled points cannot keep the loop
        // going.
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (int i = 1; i < count && !swapped; ++i) {
                if (pedal->GetPointValue(i) < pedal->GetPointValue(i - 1)) {
                    std::array<BYTE, BendRecord::kPointSize> t {};
                    std::memcpy(t.data(), pedal->GetPoint(i), t.size());
                    std::memcpy(pedal->GetPoint(i), pedal->GetPoint(i - 1), t.size());
                    std::memcpy(pedal->GetPoint(i - 1), t.data(), t.size());
                    swapped = true;
                }
            }
        }
    }
    CDragTask::OnButtonUp(current, previous, down);
}
