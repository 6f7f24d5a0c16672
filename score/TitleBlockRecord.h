#pragma once
// Layout of a title, header or footer text block as the document keeps it (310 bytes), and the kinds of blocks.

namespace TitleBlockRecord {
constexpr int kKind = 0;           // i16: 0 title, 1 instructions, 2 composer, 3 copyright, 4 header, 5 footer
constexpr int kAlignment = 2;      // i16: 0 left, 1 centre, 2 right
constexpr int kXOffset = 4;        // i16: twips
constexpr int kYOffset = 6;        // i16: twips
constexpr int kAlternatePages = 8; // i16: headers and footers only
constexpr int kFirstPage = 10;     // i16: headers and footers only
constexpr int kPageOffset = 12;    // i16: headers and footers only; added to the page number
constexpr int kSlots = 14;         // 4 text slots
constexpr int kSlotCount = 4;
constexpr int kSlotSize = 74;
constexpr int kSlotLength = 0; // i16: text bytes
constexpr int kSlotText = 2;   // char[66]: the text, zero-terminated
constexpr int kTextCapacity = 66;
constexpr int kMaxTextLength = kTextCapacity - 1;
constexpr int kSlotFont = 68; // 6-byte font spec: i16 number, i16 points, u8 style, u8 spare
constexpr int kFontSize = 6;
constexpr int kSize = 310;

constexpr int kFirstPageKind = 4; // kinds from here on are headers and footers: page fields and one slot
constexpr int kBlockCount = 8;
} // namespace TitleBlockRecord
