#pragma once
// Layout of the beat chart record: the measure's time slots with their positions. Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace BeatChartRecord {
constexpr int kCount = 10; // i16: slot count
constexpr int kSlots = 12; // 8 bytes per slot, in time order
constexpr int kSlotSize = 8;
constexpr int kSlotX = 0;         // u16: start of the slot's notes on the 0..1024 scale
constexpr int kSlotWidth = 2;     // i16
constexpr int kSlotAllotment = 4; // u16: spacing units
constexpr int kSlotTime = 6;      // u16: ticks from the start of the measure
// A new chart has room for one slot.
constexpr int kNewStoredSize = kSlots + kSlotSize;
} // namespace BeatChartRecord

// A record of the slot source list that the measure's rebuild hands to the chart's fill, one per slot.
namespace SlotSourceRecord {
constexpr int kIndex = 0;      // u16: slot index
constexpr int kTime = 2;       // u16: ticks from the start of the measure
constexpr int kAllotment = 4;  // u16: spacing units of the slot
constexpr int kExtra = 6;      // u16: units placed before the slot's notes
constexpr int kLimitLast = 12; // i16, first record only: positive limits the last slot to the width before it
constexpr int kSize = 14;
} // namespace SlotSourceRecord
