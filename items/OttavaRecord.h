#pragma once
// Layout of the ottava record (type 25): one record per measure of an ottava, chained by a number. Offsets are
// stored-form offsets.

#include "score/ItemRecord.h"

namespace OttavaRecord {
constexpr int kFlags = 10;              // u8: see the flag bits below
constexpr int kChain = 11;              // u8: the same in every record of one ottava
constexpr int kYOffset = 12;            // i16: 1/120 staff space from the staff's reference line
constexpr int kContinuationOffset = 14; // i16: added on systems the ottava continues onto
constexpr int kTransposition = 16;      // i16: semitones
constexpr int kEndPos = 18;             // i16: end position on the last measure's scale
constexpr int kEndTime = 20;            // i16: ticks where the ottava stops in this measure
constexpr int kStoredSize = 22;

constexpr BYTE kDashed = 0x01;
constexpr BYTE kLongText = 0x02;
constexpr BYTE kLine = 0x04;
constexpr BYTE kRepeatText = 0x08;
constexpr BYTE kStarts = 0x10;
constexpr BYTE kEnds = 0x20;
constexpr int kKindShift = 6;
} // namespace OttavaRecord
