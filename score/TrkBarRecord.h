#pragma once
// Layout of the track measure record: one track's part of one measure, whose items lie in its item buffer.
// Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace TrkBarRecord {
constexpr int kMeasure = 4;   // u16: index of the measure (the array link value)
constexpr int kSpare = 6;     // u8: the array flags byte (bit 2 = last track measure of its track)
constexpr int kTrack = 7;     // u8: index of the track
constexpr int kByteCount = 8; // u32: item buffer bytes in use, end record included
constexpr int kBlock = 12;    // u32: the item buffer's block (stored as 0)
constexpr int kAddress = 16;  // u32: the item buffer's address (stored as 0)
constexpr int kStoredSize = 20;
constexpr int kMemorySize = kStoredSize + ItemRecord::kObjectWord;
} // namespace TrkBarRecord
