#pragma once
// Layout of the key signature record (type 23). Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace KeySigRecord {
constexpr int kKey = 10;      // u8: key as shown on this staff, 0-14
constexpr int kPrevious = 11; // u8: the key this change cancels
constexpr int kSounding = 12; // u8: sounding key
constexpr int kOptions = 13;  // u8: see the option bits
constexpr int kClef = 14;     // u8: clef kind that places the accidentals
constexpr int kWidth = 15;    // u8: width in staff spaces
constexpr int kXOffset = 16;  // i16: horizontal offset in score units
constexpr int kStoredSize = 20;

constexpr BYTE kNotDrawn = 0x01;
constexpr BYTE kWarning = 0x02; // courtesy signature at system breaks
constexpr BYTE kBeforeBarline = 0x04;
constexpr int kCancelShift = 3; // bits 3-4: cancellation mode
constexpr BYTE kCancelMask = 0x18;
constexpr BYTE kReservedBit = 0x20; // cleared on creation
} // namespace KeySigRecord
