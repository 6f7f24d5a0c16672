#pragma once
// Layout of the expression record (type 37): a fixed part, then, when the expression has its own text, that text
// NUL-terminated and the record rounded up to an even size. Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace ExpressionRecord {
constexpr int kXOffset = 10;    // i16: start offset, 1/120 space
constexpr int kYOffset = 12;    // i16: text baseline from the reference line, 1/120 space
constexpr int kEndBar = 14;     // i16: measures after the start measure
constexpr int kEndPos = 16;     // u16
constexpr int kEndXOffset = 18; // i16
constexpr int kEndYOffset = 20; // i16: from the start's vertical offset
constexpr int kFlags = 22;      // u8: bit 1 made, bit 2 extension line, bit 3 own text, bits 4-7 the playback kind
constexpr int kOptions = 23;    // u8: bit 0 copied from the library, bit 1 printed, bits 2-4 line style, 5-7 hook
constexpr int kTimeOffset = 24; // i16: playback time offset in ticks
constexpr int kValue = 26;      // 4 bytes: tempo i16; patch u32; controller number u8 then value u8
constexpr int kFont = 30;       // font spec
constexpr int kText = 36;       // own text
constexpr int kFixedSize = 36;

constexpr BYTE kMade = 0x02;
constexpr BYTE kLine = 0x04;
constexpr BYTE kOwnText = 0x08;
constexpr int kKindShift = 4;
constexpr BYTE kCopied = 0x01;
constexpr BYTE kPrinted = 0x02;
constexpr int kStyleShift = 2;
constexpr BYTE kStyleMask = 0x1C;
constexpr int kHookShift = 5;
constexpr BYTE kHookMask = 0xE0;

// Playback kinds.
constexpr int kNoAction = 0;
constexpr int kTempoChange = 1;
constexpr int kPatchChange = 2;
constexpr int kControllerChange = 3;

// The stored size of a record with an own text of a length (36 without one).
constexpr int StoredSizeFor(int textLength)
{
    return textLength < 0 ? kFixedSize : (kFixedSize + textLength + 1 + 1) & ~1;
}
} // namespace ExpressionRecord
