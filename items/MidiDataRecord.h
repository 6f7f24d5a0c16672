#pragma once
// Layout of the channel-message items (types 170-175). Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace MidiDataRecord {
constexpr int kData1 = 8; // u8: key, controller number, program, pressure or the bend's low 7 bits
constexpr int kData2 = 9; // u8: key pressure, controller value or the bend's high 7 bits
constexpr int kStoredSize = 10;

constexpr int kBendCentre = 8192;
constexpr int kBendMin = -8192;
constexpr int kBendMax = 8191;
} // namespace MidiDataRecord
