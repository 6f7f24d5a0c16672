#pragma once
// Layout of the text record (measure texts, system texts, rehearsal marks and page texts) and of the 6-byte font
// record that every text-bearing item keeps. Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace FontSpecRecord {
constexpr int kNumber = 0; // i16: font number
constexpr int kPoints = 2; // i16: size in points
constexpr int kStyle = 4;  // u8: 1 bold, 2 italic, 4 underline
constexpr int kSize = 6;
} // namespace FontSpecRecord

namespace TextRecord {
constexpr int kTextFlags = 10; // u8: bit 0 framed, bit 1 opaque, bit 2 single run, bits 3-4 alignment, bits 5-7 kind
constexpr int kPagePlacement = 11;  // u8: page texts: bits 3-5 page mode, bits 6-7 horizontal anchor
constexpr int kXOffset = 12;        // i32
constexpr int kYOffset = 16;        // i32
constexpr int kWidth = 20;          // i32
constexpr int kHeight = 24;         // i32
constexpr int kFrameReserved = 28;  // 6 bytes
constexpr int kFrameMarginX = 34;   // i16
constexpr int kFrameMarginY = 36;   // i16
constexpr int kFrameLineWidth = 38; // i16
constexpr int kPageIndex = 40;      // i16
constexpr int kTextLength = 42;     // i16: text area length L (even)
constexpr int kText = 44;           // L bytes, then the font area
constexpr int kFixedSize = 44;

constexpr BYTE kFramed = 0x01;
constexpr BYTE kOpaque = 0x02;
constexpr BYTE kSingleRun = 0x04;
constexpr int kAlignShift = 3;
constexpr int kKindShift = 5;
constexpr int kPageModeShift = 3;
constexpr BYTE kPageModeMask = 0x07;
constexpr int kAnchorShift = 6;

// Kinds of text (bits 5-7 of the text flags).
constexpr BYTE kMeasureText = 0;
constexpr BYTE kSystemText = 1;
constexpr BYTE kRehearsalMark = 2;
constexpr BYTE kPageTextKind = 3;

// Multi-run font area: a run count, then 8-byte runs (first character, font spec).
constexpr int kRunCount = 0;
constexpr int kRuns = 2;
constexpr int kRunSize = 8;
constexpr int kRunFont = 2; // font spec within a run
// After the runs: a line count, then 8-byte lines (first character, width, height, ascent), then a reserved word.
constexpr int kLineSize = 8;
constexpr int kLineWidth = 2;
constexpr int kLineHeight = 4;
constexpr int kLineAscent = 6;
} // namespace TextRecord
