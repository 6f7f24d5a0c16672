#pragma once
// Layout of the chord symbol record (type 17). Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace ChordRecord {
constexpr int kBits = 10;     // u8: see the bits below
constexpr int kYOffset = 12;  // i16: staff steps from the staff's chord-symbol line
constexpr int kEntry = 14;    // i16: chord-library entry (the chord code)
constexpr int kRootStep = 16; // u8: letter step 0-6
constexpr int kBassStep = 17; // u8: letter step 0-6
constexpr int kStoredSize = 20;

constexpr BYTE kHasBass = 0x01;
constexpr BYTE kBassHidden = 0x02;
constexpr int kRootAccShift = 2; // bits 2-4: root accidental code
constexpr int kBassAccShift = 5; // bits 5-7: bass accidental code

constexpr int kMaxYOffset = 2880;
} // namespace ChordRecord
