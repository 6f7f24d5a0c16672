#pragma once
// Layout of the dynamic mark (type 20) and the crescendo / decrescendo (type 19) records. Offsets are stored-form
// offsets.

#include "score/ItemRecord.h"

namespace DynamicRecord {
constexpr int kYOffset = 10; // i16: 1/120 space from the reference line, down positive
constexpr int kMark = 12;    // u8: bits 4-7 the mark 0-13
constexpr int kMarkShift = 4;
constexpr int kValue = 13;   // u8
constexpr int kXOffset = 14; // i16
constexpr int kStoredSize = 16;
constexpr int kMarkCount = 14;
// The item's kind flag (BarItemRecord::kKindFlag) marks a dynamic that does not play.
constexpr BYTE kSilent = BarItemRecord::kKindFlag;
} // namespace DynamicRecord

namespace CrescRecord {
constexpr int kFlags = 10;      // u8: bits 0-1 kind, bit 2 text form, bit 3 dashes follow, bit 4 double
constexpr int kCentre = 12;     // i16: 1/120 space from the reference line, down positive
constexpr int kAbove = 14;      // i16: opening above the centre line
constexpr int kBelow = 16;      // i16: opening below the centre line
constexpr int kEndBar = 18;     // i16: measures after the start measure
constexpr int kEndPos = 20;     // u16
constexpr int kXOffset = 22;    // i16
constexpr int kEndXOffset = 24; // i16
constexpr int kStoredSize = 30;

constexpr BYTE kKindMask = 0x03;
constexpr BYTE kTextForm = 0x04;
constexpr BYTE kDashes = 0x08;
constexpr BYTE kDouble = 0x10;
constexpr int kCrescendo = 0;
constexpr int kDecrescendo = 1;
} // namespace CrescRecord
