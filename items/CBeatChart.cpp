#include "items/CBeatChart.h"

#include <algorithm>

#include "score/ItemTypes.h"

CBeatChart::CBeatChart()
{
    SetType(kBeatChartItem);
    SetSize(static_cast<int16_t>(BeatChartRecord::kNewStoredSize + ItemRecord::kObjectWord));
}

int CBeatChart::GetCount() const
{
    const int fit = (GetSize() - ItemRecord::kObjectWord - BeatChartRecord::kSlots) / BeatChartRecord::kSlotSize;
    return std::clamp<int>(LoadI16(Rec() + BeatChartRecord::kCount), 0, std::max(fit, 0));
}
