#pragma once
// Layout of the system record (type 1): the system's page and bars, its placement on the page, the widths at its
// start and its own staff array. Offsets are stored-form offsets after the array-item header.

#include "score/ItemRecord.h"

namespace LineRecord {
constexpr int kPage = 8;           // i16: index of the system's page
constexpr int kFirstBar = 10;      // i16: index of the system's first bar
constexpr int kBarCount = 12;      // i16
constexpr int kStaffCount = 14;    // i16: one staff per track
constexpr int kWord1 = 16;         // i16: kept with the record
constexpr int kWord2 = 18;         // i16: kept with the record
constexpr int kTop = 20;           // i16: twips from the area's top to the first visible staff's top line
constexpr int kLeftIndent = 22;    // i16: twips from the area's left edge
constexpr int kRightOffset = 24;   // i16: twips added to the area's right edge
constexpr int kHeaderWidth = 26;   // i16: pixels of clef and key at the system start
constexpr int kTimeWidth = 28;     // i16: pixels of a time signature at the system start
constexpr int kStartWidth = 30;    // i16: header width + time width
constexpr int kBarStart = 32;      // i16: x where the first bar begins
constexpr int kEndGap = 34;        // i16: 1/120 staff space after the last bar
constexpr int kRect = 36;          // 4 x i32: left, first visible staff top, right, last visible staff bottom
constexpr int kSpace = 52;         // i16: largest staff space in pixels (the system's size value)
constexpr int kPenWidth = 54;      // i16
constexpr int kFlags = 56;         // u8: bit 1 first system of its page, bit 2 last system of its page
constexpr int kSpareByte = 57;     // u8: kept with the record
constexpr int kBracketIndent = 58; // i16: twips left of the system taken by brackets and names
constexpr int kReserved = 60;      // 6 bytes kept with the record
constexpr int kReservedSize = 6;
constexpr int kScoreRef = 66; // u32: first-bar word; in memory the owning score's id, 0 in files
constexpr int kPageRef = 70;  // u32: page word; the page is found by index, 0 in memory and files
constexpr int kStaves = 74;   // u32: staff array word; in memory its id, in files nonzero when "STAF" follows
constexpr int kStoredSize = 78;
constexpr int kMemorySize = kStoredSize + ItemRecord::kObjectWord;

constexpr BYTE kFirstOfPage = 0x02;
constexpr BYTE kLastOfPage = 0x04;
constexpr BYTE kShowNumbers = 0x08; // the system's option for bar numbers of display mode 0

// GetStaff's special indices.
constexpr int kFirstVisible = -0x7FFF;
constexpr int kLastVisible = 32767;
} // namespace LineRecord
