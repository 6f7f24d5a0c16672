#pragma once
// Layout of the two-ended items that hang between notes (ties, slurs, glissandos, tuplets and the bend family):
// the shared spanner fields, then the fields of ties and tuplets. Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace SpannerRecord {
constexpr int kStartPos = 8;   // i16: the bar item's position is the start position
constexpr int kFlags = 10;     // u8: bit 0 upward, bit 1 style, bits 2-4 start staff offset, bits 5-7 end staff offset
constexpr int kKeyByte = 11;   // u8: bit 0 fixed-line staff, bits 1-7 key of the start head (the pair identifier)
constexpr int kStartLine = 12; // i16
constexpr int kEndLine = 14;   // i16
constexpr int kEndBar = 16;    // i16: measures after the start measure
constexpr int kEndPos = 18;    // u16
constexpr int kStartX = 20;    // i16 staff units
constexpr int kStartY = 22;
constexpr int kEndX = 24;
constexpr int kEndY = 26;
constexpr int kBaseSize = 28;

constexpr BYTE kUpward = 0x01;
constexpr BYTE kStyle = 0x02;
constexpr int kStartStaffShift = 2;
constexpr int kEndStaffShift = 5;
constexpr BYTE kFixedLine = 0x01;
constexpr int kPairShift = 1;
} // namespace SpannerRecord

namespace TieRecord {
constexpr int kCurvature = 28; // i16: 0 or more bends upward
constexpr int kStoredSize = 30;
} // namespace TieRecord

namespace GlissandoRecord {
constexpr int kStoredSize = SpannerRecord::kBaseSize;
}

namespace TupletRecord {
constexpr int kStyle = 28;  // u8: bit 0 bracket, bit 1 curve, bit 2 blank behind the number, bit 3 ratio
constexpr int kHeight = 30; // i16: bracket hook length; its sign is the direction
constexpr int kFirstNumber = 32;
constexpr int kSecondNumber = 33;
constexpr int kNumberX = 34;
constexpr int kNumberY = 36;
constexpr int kStoredSize = 38;
} // namespace TupletRecord

namespace SlurRecord {
constexpr int kControl1X = 28; // i16: 1/1024 of the distance from start to end
constexpr int kControl2X = 30;
constexpr int kControl1Y = 32; // i16: staff units from the start point's y
constexpr int kControl2Y = 34;
constexpr int kStoredSize = 36;
} // namespace SlurRecord

// The bend family (bends, barres, pedals, groups) shares the bend layout up to its point list.
namespace BendRecord {
constexpr int kKind = 28;       // u8
constexpr int kAmount = 29;     // i8: quarters of a whole tone at the end, -12..12; 0 no text
constexpr int kPointCount = 30; // i16
constexpr int kTextX = 34;      // i16: staff units, the end amount text
constexpr int kTextY = 36;
constexpr int kPoints = 38;
constexpr int kPointSize = 10;
constexpr int kStoredSize = 38; // without points

// An intermediate point, offsets within the point.
constexpr int kPointAmount = 1; // i8
constexpr int kPointPos = 2;    // i16: from the start position on the bar scale
constexpr int kPointY = 4;      // i16: staff units from the start point
constexpr int kPointTextX = 6;
constexpr int kPointTextY = 8;

constexpr int kMaxAmount = 12;
} // namespace BendRecord

namespace BarreRecord {
constexpr int kKind = 28;     // u8: 0 labelled with a level line, else a line from the label to the end
constexpr int kFraction = 29; // i8: 0 none, 1-5 1/6 1/3 1/2 2/3 5/6
constexpr int kFret = 38;     // u8: bits 3-7 fret 1-31
constexpr int kStyle = 39;    // u8: bit 0 end hook, bit 1 label shown, bits 2-4 line style, bits 5-7 prefix letter
constexpr int kStoredSize = 40;

constexpr int kFretShift = 3;
constexpr BYTE kHook = 0x01;
constexpr BYTE kLabel = 0x02;
constexpr int kLineStyleShift = 2;
constexpr int kPrefixShift = 5;
constexpr int kMinLength = 80; // positions
} // namespace BarreRecord

namespace GroupRecord {
constexpr int kKind = 28;   // u8: 0 parentheses, 1 brace, 2 bracket
constexpr int kHeight = 29; // i8: music-font size 6-99
constexpr int kStoredSize = 38;
constexpr int kMinHeight = 6;
constexpr int kMaxHeight = 99;
} // namespace GroupRecord
