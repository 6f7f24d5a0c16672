/*
 * Lays out a measure's time slots on a 0..1024 scale and draws them as a row of handles. Both
 * fills work on the slot count already in the record and write a position, width, allotment and
 * time into each slot, either from measured units or in equal shares. Drawing reads the same slots
 * back and maps them to pixels through the current bar.
 */
#include "items/CBeatChart.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "score/AllotTable.h"
#include "score/CBar.h"
#include "score/ItemTypes.h"

CBeatChart::CBeatChart()
{
    SetType(kBeatChartItem);
    SetSize(static_cast<int16_t>(BeatChartRecord::kNewStoredSize + ItemRecord::kObjectWord));
}

int CBeatChart::GetCount() const
{
    // The inner max keeps the upper bound at 0 when the record is shorter than its fixed part,
    // since clamp needs its bounds in order.
    const int fit = (GetSize() - ItemRecord::kObjectWord - BeatChartRecord::kSlots) / BeatChartRecord::kSlotSize;
    return std::clamp<int>(LoadI16(Rec() + BeatChartRecord::kCount), 0, std::max(fit, 0));
}

bool CBeatChart::FillFromSlots(const BYTE* sources, int32_t totalUnits)
{
    const int n = GetCount();
    if (totalUnits <= 0 || n == 0)
        return false;
    // 64 bits, because the running sum is multiplied by 1024 before the division.
    int64_t units = 0;
    for (int i = 0; i < n; ++i) {
        const BYTE* source = sources + SlotSourceRecord::kSize * i;
        const int extra = LoadU16(source + SlotSourceRecord::kExtra);
        const int allotment = LoadU16(source + SlotSourceRecord::kAllotment);
        const int64_t start = units * 1024 / totalUnits;
        // Extra units before a slot's notes move its notes, not the start of its share.
        const int64_t x = extra != 0 ? (units + extra) * 1024 / totalUnits : start;
        BYTE* slot = Slot(i);
        StoreU16(slot + BeatChartRecord::kSlotX, static_cast<uint16_t>(x));
        StoreU16(slot + BeatChartRecord::kSlotAllotment, static_cast<uint16_t>(allotment));
        StoreU16(slot + BeatChartRecord::kSlotTime, LoadU16(source + SlotSourceRecord::kTime));
        // A width runs from the slot's notes to the start of the next share, so it can only be set
        // one slot later. Allotments 30 and 10 with 10 extra before the second, total 50: the
        // second share starts at 614, its notes at 819, and the first width is 614.
        if (i > 0)
            StoreI16(Slot(i - 1) + BeatChartRecord::kSlotWidth, static_cast<int16_t>(start - GetSlotPos(i - 1)));
        units += allotment + extra;
    }
    int16_t last = static_cast<int16_t>(1024 - GetSlotPos(n - 1));
    // The limit is read from the first source record and holds for the whole list: the last slot
    // then gets no more width than the one before it.
    if (n > 1 && LoadI16(sources + SlotSourceRecord::kLimitLast) > 0 && last > GetSlotWidth(n - 2))
        last = GetSlotWidth(n - 2);
    StoreI16(Slot(n - 1) + BeatChartRecord::kSlotWidth, last);
    return true;
}

void CBeatChart::FillUniform(int16_t durationCode, int16_t step, const BYTE* allotTable)
{
    const int n = GetCount();
    if (n == 0)
        return;
    const BYTE* table = allotTable ? allotTable : GetCurrentAllotTable();
    const uint16_t allotment = static_cast<uint16_t>(GetAllotSpacing(table, durationCode, false, false));
    // The division rounds down and the last slot takes the remainder: three slots get 341, 341 and
    // 342.
    const int width = 1024 / n;
    for (int i = 0; i < n; ++i) {
        BYTE* slot = Slot(i);
        StoreU16(slot + BeatChartRecord::kSlotX, static_cast<uint16_t>(i * width));
        StoreI16(slot + BeatChartRecord::kSlotWidth, static_cast<int16_t>(i == n - 1 ? 1024 - i * width : width));
        StoreU16(slot + BeatChartRecord::kSlotAllotment, allotment);
        StoreU16(slot + BeatChartRecord::kSlotTime, static_cast<uint16_t>(i * step));
    }
}

void CBeatChart::DrawShape()
{
    const CurrentContext& c = Current();
    CBar* bar = c.bar;
    if (c.artist == nullptr || bar == nullptr || (bar->GetFlagsB() & BarRecord::kShowChart) == 0) {
        return;
    }
    const int32_t y = bar->GetBeatChartY();
    if ((bar->GetFlagsB() & BarRecord::kShowChart) == 0) {
        return;
    }
    const int32_t s = CScoreItem::ScaleToView(6);
    const RECT band { bar->GetLeft(), y - s, bar->GetRight() - 2, y + 2 * s };
    c.artist->FillRectColor(band, CArtist::kWhite);
    c.artist->FrameRect(band);
    const int beat = bar->GetBeatLength();
    for (int i = 0; i < GetCount(); ++i) {
        // A beat length of 0 would divide by zero; every handle then stands on the lower row.
        const bool onBeat = beat > 0 && GetSlotTime(i) % beat == 0;
        c.artist->DrawHandle(bar->PosToX(GetSlotPos(i)), onBeat ? y : y + s, false);
    }
}
