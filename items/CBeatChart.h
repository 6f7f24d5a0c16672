#pragma once
// The measure's spacing map (type 9): its time slots with the position each starts at on the 0..1024 scale and the
// width it takes. The items of every track are positioned from it.

#include "items/BeatChartRecord.h"
#include "score/CBarItem.h"

class CBeatChart : public CBarItem {
public:
    // A chart with room for one slot.
    CBeatChart();

    // Slots the record holds (never more than fit inside it).
    int GetCount() const;
    uint16_t GetSlotPos(int i) const { return LoadU16(Slot(i) + BeatChartRecord::kSlotX); }
    int16_t GetSlotWidth(int i) const { return LoadI16(Slot(i) + BeatChartRecord::kSlotWidth); }
    uint16_t GetSlotAllotment(int i) const { return LoadU16(Slot(i) + BeatChartRecord::kSlotAllotment); }
    uint16_t GetSlotTime(int i) const { return LoadU16(Slot(i) + BeatChartRecord::kSlotTime); }

private:
    const BYTE* Slot(int i) const { return Rec() + BeatChartRecord::kSlots + BeatChartRecord::kSlotSize * i; }
};
