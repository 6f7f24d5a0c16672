#pragma once
// Layout of the jumper records (repeats, endings and text jumps). Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace JumperRecord {
constexpr int kKind = 10;        // u8: 0-7 text jumps, 8 repeat, 9 and 10 endings
constexpr int kLinkCount = 11;   // u8
constexpr int kPassCounter = 12; // u8
constexpr int kPasses = 13;      // u8: repeat count, or the ending's pass mask
constexpr int kTarget = 16;      // i16: target measure, or the ending's span in measures
constexpr int kCommonSize = 20;
constexpr int kTextSize = 32; // char[32] texts and labels, NUL-terminated (31 characters at most)
} // namespace JumperRecord

// The text jumps (segno, coda, To Coda, D.S./D.C. marks, Fine): horizontal offsets in 1/20 point, vertical ones in
// 1/120 of the top staff's space.
namespace TextJumperRecord {
constexpr int kXOffset = 20;  // i16: from the measure's left (or, closing marks, right) edge
constexpr int kHeight = 22;   // i16: text baseline above the top of the system
constexpr int kSegnoX = 24;   // i16
constexpr int kSegnoY = 26;   // i16: downwards
constexpr int kCodaX = 28;    // i16
constexpr int kCodaY = 30;    // i16: downwards
constexpr int kTextFont = 32; // 6-byte font record
constexpr int kGlyphFont = 38;
constexpr int kText = 44;
constexpr int kStoredSize = 76;

constexpr int16_t kDefaultHeight = 180;
constexpr int16_t kFineHeight = -720;
constexpr int16_t kDefaultGlyphY = -90;
} // namespace TextJumperRecord

// Endings (volta brackets) over one or more measures.
namespace EndingRecord {
constexpr int kLeftEnd = 20;     // i16: 1/20 point from the first measure's left edge
constexpr int kLeftHook = 22;    // i16: 1/120 space, 0 = no hook
constexpr int kRightEnd = 24;    // i16: 1/20 point from the last measure's right edge
constexpr int kRightHook = 26;   // i16: 0 = open end
constexpr int kHeight = 28;      // i16: bracket line above the top of the system
constexpr int kLabelX = 30;      // i16: 1/20 point from the first measure's left edge
constexpr int kLabelHeight = 32; // i16: label baseline above the top of the system
constexpr int kLabelFont = 34;   // 6-byte font record
constexpr int kLabel = 40;
constexpr int kStoredSize = 72;

constexpr int16_t kDefaultHook = 270;
constexpr int16_t kDefaultRightEnd = -11;
constexpr int16_t kDefaultHeight = 576;
constexpr int16_t kDefaultLabelX = 120;
constexpr int16_t kDefaultLabelHeight = 306;
constexpr int16_t kMinimumHook = 240;
} // namespace EndingRecord
