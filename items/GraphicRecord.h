#pragma once
// Layout of the drawn figures (type 32): rectangle, rounded rectangle, oval, line and curve. Offsets are
// stored-form offsets; horizontal and vertical offsets are 1/120 of the staff space, vertical ones growing down.

#include "score/ItemRecord.h"

namespace GraphicRecord {
constexpr int kShape = 10;     // u8: kRectangle .. kCurve
constexpr int kOptions = 11;   // u8: kFilled, kStartArrow, kEndArrow, kFreeEnd
constexpr int kLineStyle = 12; // i16: 0 solid, 2 dotted, other values dashed
constexpr int kLineWidth = 14; // i16: 1/20 point before zoom; 0 = no outline
constexpr int kStartX = 16;    // i16
constexpr int kStartY = 18;    // i16: from the staff's reference line
constexpr int kEndBar = 20;    // i16: measures after the start measure
constexpr int kEndPos = 22;    // u16: on the end measure's 0..1024 scale
constexpr int kEndX = 24;      // i16
constexpr int kEndY = 26;      // i16: from the end staff's reference line
constexpr int kEndStaff = 28;  // i16: staves below the start staff
constexpr int kRadius = 34;    // i16: rounded rectangle's corner radius
constexpr int kFraction1 = 34; // i16: curve's first control point, 1/1024 of the chord
constexpr int kFraction2 = 36; // i16
constexpr int kControl1Y = 38; // i16: relative to the start vertical offset
constexpr int kControl2Y = 40; // i16

constexpr int kPlainSize = 34;
constexpr int kRoundSize = 36;
constexpr int kCurveSize = 42;

constexpr BYTE kRectangle = 0;
constexpr BYTE kRoundRect = 1;
constexpr BYTE kOval = 2;
constexpr BYTE kLine = 3;
constexpr BYTE kCurve = 4;

constexpr BYTE kFilled = 0x01;
constexpr BYTE kStartArrow = 0x02;
constexpr BYTE kEndArrow = 0x04;
constexpr BYTE kFreeEnd = 0x08;

constexpr int16_t kDottedStyle = 2;
} // namespace GraphicRecord
