#pragma once
// Layout of the multi-measure rest record (type 39). Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace MultiRestRecord {
constexpr int kStyle = 10; // u8: bit 0 slanted (jazz) bar, bit 1 number as a range, bit 2 number below, bits 3-4 caps
constexpr int kSpare = 11; // u8: kept with the record
constexpr int kInset = 12; // i16: inset of both bar ends from the measure's edges, 1/120 staff space
constexpr int kDistance = 14; // i16: distance of the number from the staff, 1/120 staff space
constexpr int kStoredSize = 16;

constexpr BYTE kJazz = 0x01;
constexpr BYTE kRange = 0x02;
constexpr BYTE kBelow = 0x04;
constexpr int kCapsShift = 3;
constexpr BYTE kCapsMask = 0x18;
// The end-caps styles: thin, thick, none.
constexpr int kThinCaps = 0;
constexpr int kThickCaps = 1;
constexpr int kNoCaps = 2;

// The inset a new rest gets.
constexpr int16_t kDefaultInset = 240;
} // namespace MultiRestRecord
