/*
 * Changes one property in a graphic item's record, chosen by where the command id falls in the pen
 * ranges; the offset from a range's base gives the value to store. An id outside them leaves the
 * record and the changed mark alone.
 */
#include "edit/CPenTask.h"

#include "foundation/CommandIds.h"
#include "items/GraphicRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CBarItem.h"

void CPenTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsGraphic()) {
        return;
    }
    const int id = static_cast<int>(GetCommandID());
    BYTE* rec = item->Rec();
    BYTE* options = rec + GraphicRecord::kOptions;
    item->Invalidate();
    // The pen's choices: three line styles, four thin widths in fifths of a point and eight whole points, opaque or
    // transparent, four arrow kinds.
    constexpr int kStyle = Cmd::kPenLineStyle, kWidth = Cmd::kPenWidth, kArrows = Cmd::kPenArrows;
    if (id >= kStyle && id <= kStyle + 2) {
        StoreI16(rec + GraphicRecord::kLineStyle, static_cast<int16_t>(id - kStyle));
    } else if (id >= kWidth && id <= kWidth + 3) {
        // Offsets 0 to 3 store 0, 5, 10 and 15, on the scale where a whole point is 20.
        StoreI16(rec + GraphicRecord::kLineWidth, static_cast<int16_t>((id - kWidth) * 20 / 4));
    } else if (id >= kWidth + 4 && id <= kWidth + 11) {
        // The base is kWidth + 3 so that the first id here gives 20 and the last, kWidth + 11,
        // gives 160.
        StoreI16(rec + GraphicRecord::kLineWidth, static_cast<int16_t>((id - (kWidth + 3)) * 20));
    } else if (id == static_cast<int>(Cmd::kPenOpaque) || id == static_cast<int>(Cmd::kPenTransparent)) {
        StoreU8(options, id == static_cast<int>(Cmd::kPenOpaque) ? LoadU8(options) | GraphicRecord::kFilled
                                                                 : LoadU8(options) & ~GraphicRecord::kFilled);
    } else if (id >= kArrows && id <= static_cast<int>(Cmd::kPenLast)) {
        // The arrow kind sits in bits 1 and 2: kind 2 stores 0x04, and the other option bits stay.
        StoreU8(options, static_cast<BYTE>((LoadU8(options) & ~0x06) | ((id - kArrows) << 1)));
    } else {
        return;
    }
    item->Invalidate();
    SetChanged(true);
}
