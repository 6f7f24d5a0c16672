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
