#pragma once
// Layout of the harp pedal diagram record (type 38). Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace HarpPedalRecord {
constexpr int kXOffset = 10; // i16
constexpr int kYOffset = 12; // i16: 1/120 space from the reference line, down positive
constexpr int kStates = 16;  // i8[7]: -1 up, 0 middle, 1 down, left to right; one reserved byte follows
constexpr int kStateBytes = 8;
constexpr int kPedals = 7;
constexpr int kStoredSize = 24;

constexpr int kUp = -1;
constexpr int kMiddle = 0;
constexpr int kDown = 1;
} // namespace HarpPedalRecord
