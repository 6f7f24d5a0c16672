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

    // Stores the slot count; the record must already have room for the slots.
    void SetCount(int16_t count) { StoreI16(Rec() + BeatChartRecord::kCount, count); }

    /// Filling (the slot count is set first)
    // Every slot from the measure's slot source list (one record per slot) and its total units. False, with the
    // chart unchanged, when the total is not positive.
    bool FillFromSlots(const BYTE* sources, int32_t totalUnits);
    // Equal slots `step` ticks apart, each allotted the room of a duration code in an allotment table (the
    // program's current table when none is given).
    void FillUniform(int16_t durationCode, int16_t step, const BYTE* allotTable = nullptr);

    // Nothing unless the measure shows its beat chart; then a band across the measure on its beat-chart line and a
    // handle per slot, on the line for slots on a beat and lower for the others.
    void DrawShape() override;

private:
    BYTE* Slot(int i) { return Rec() + BeatChartRecord::kSlots + BeatChartRecord::kSlotSize * i; }
    const BYTE* Slot(int i) const { return Rec() + BeatChartRecord::kSlots + BeatChartRecord::kSlotSize * i; }
};
