#pragma once
// Layout of the common part of the jumper records (repeats, endings and text jumps). Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace JumperRecord {
constexpr int kKind = 10;        // u8: 0-7 text jumps, 8 repeat, 9 and 10 endings
constexpr int kLinkCount = 11;   // u8
constexpr int kPassCounter = 12; // u8
constexpr int kPasses = 13;      // u8: repeat count, or the ending's pass mask
constexpr int kTarget = 16;      // i16: target measure, or the ending's span in measures
constexpr int kCommonSize = 20;
} // namespace JumperRecord
