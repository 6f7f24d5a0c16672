#pragma once
// Layout of the meter record kept inside each measure record. Offsets are counted from the meter's own start.

namespace MeterRecord {
constexpr int kNumerator = 0;          // u8
constexpr int kDenominator = 1;        // u8
constexpr int kUnitTicks = 2;          // u16: 1920 / denominator
constexpr int kBarLength = 4;          // u16: ticks
constexpr int kBarLength2 = 6;         // u16: a second copy of the length
constexpr int kBeatLength = 8;         // u16: ticks
constexpr int kDisplayWidth = 10;      // u8: x 60 gives the meter's width in 1/120 staff space
constexpr int kBeats = 11;             // u8: beats per bar
constexpr int kFlags1 = 12;            // u8
constexpr int kFlags2 = 13;            // u8: bit 0 first meter, bit 5 sixteenth sub-grouping
constexpr int kGroups = 20;            // 4 x u8 beat groups
constexpr int kSixteenthGroup = 24;    // u8
constexpr int kThirtySecondGroup = 25; // u8
constexpr int kSize = 26;
} // namespace MeterRecord
