#pragma once
// Layout of the bar-number record (type 10). Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace BarNumberRecord {
constexpr int kOptions = 10;      // u8: see the option bits below
constexpr int kStaff = 11;        // u8: staff index above which numbers are shown
constexpr int kMode = 12;         // u8: which measures show a number
constexpr int kFirstLetter = 13;  // u8: "A"-"Z" upper case letters, anything else lower case
constexpr int kXOffset = 14;      // i16: staff units
constexpr int kYOffset = 16;      // i16: staff units from the staff's reference line
constexpr int kNumberOffset = 18; // i16: added to each measure's number
constexpr int kTextWidth = 20;    // i16: width of the last drawn text
constexpr int kInterval = 22;     // i16: n of mode 2
constexpr int kPrefix = 24;       // char[2]: written before the number, 0 ends it
constexpr int kPrefixSize = 2;
constexpr int kFont = 26;  // font spec
constexpr int kFrame = 32; // 12 bytes: frame record, laid out as a text's
constexpr int kStoredSize = 44;

constexpr BYTE kFramed = 0x01;
constexpr BYTE kLetters = 0x02;
constexpr BYTE kRepeatedLetters = 0x04;
constexpr int kAlignShift = 3;  // bits 3-4: 0 left, 1 centred, 2 right
constexpr int kAnchorShift = 5; // bits 5-6: 0 measure left, 1 notes start, 2 measure right (counted leftwards)

constexpr int kModeSystemOption = 0;
constexpr int kModeSystemStart = 1;
constexpr int kModeEveryNth = 2;
constexpr int kModeNone = 3;
} // namespace BarNumberRecord
