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
