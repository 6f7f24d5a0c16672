#pragma once
// Layout of the chord suffix record (type 14): the chord's tones and the text elements written after its root.
// Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace SuffixRecord {
constexpr int kCode = 4;         // u16: chord code of the tones
constexpr int kRootOffset = 6;   // u8: pitch class of the root above the lowest tone
constexpr int kElementCount = 7; // u8
constexpr int kToneCount = 8;    // u8: at most 12
constexpr int kDialogWord = 10;  // u16: kept for the chord dialog
constexpr int kDialogShort = 12; // i16: kept for the chord dialog
constexpr int kTones = 16;       // i8[12]: semitones above the lowest tone
constexpr int kElements = 44;    // 14 bytes per element
constexpr int kStoredSize = 58;  // as created: room for the header and one element
constexpr int kMaxTones = 12;

namespace Element {
constexpr int kXAdvance = 0; // i16: twentieths of a point after the previous element
constexpr int kYOffset = 2;  // i16: twentieths of a point, negative upward
constexpr int kFont = 4;     // 6 bytes: font number, point size, style, a carried byte
constexpr int kPiece = 10;   // u8: element code (text piece)
constexpr int kSize = 14;
} // namespace Element
} // namespace SuffixRecord
