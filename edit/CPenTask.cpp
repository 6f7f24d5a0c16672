#include "edit/CPenTask.h"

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
    if (id >= 4801 && id <= 4803) {
        StoreI16(rec + GraphicRecord::kLineStyle, static_cast<int16_t>(id - 4801));
    } else if (id >= 4810 && id <= 4813) {
        StoreI16(rec + GraphicRecord::kLineWidth, static_cast<int16_t>((id - 4810) * 20 / 4));
    } else if (id >= 4814 && id <= 4821) {
        StoreI16(rec + GraphicRecord::kLineWidth, static_cast<int16_t>((id - 4813) * 20));
    } else if (id == 4830 || id == 4831) {
        StoreU8(options,
                id == 4830 ? LoadU8(options) | GraphicRecord::kFilled : LoadU8(options) & ~GraphicRecord::kFilled);
    } else if (id >= 4832 && id <= 4835) {
        StoreU8(options, static_cast<BYTE>((LoadU8(options) & ~0x06) | ((id - 4832) << 1)));
    } else {
        return;
    }
    item->Invalidate();
    SetChanged(true);
}
