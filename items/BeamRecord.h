#pragma once
// Layout of the beam record: the primary line's ends and a list of 16-byte segments, the primary first.
// Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace BeamRecord {
constexpr int kBeamFlags = 10;    // u8: see the beam flag bits
constexpr int kStaffByte = 11;    // u8: bits 0-2 start staff offset, 3-5 end staff offset, 6 number hidden, 7 joined
constexpr int kSegmentCount = 12; // u8: at least 1
constexpr int kReserved = 13;
constexpr int kStartLine = 14; // i8: staff position of the start
constexpr int kEndLine = 15;   // i8
constexpr int kSegments = 16;
constexpr int kSegmentSize = 16;
constexpr int kStoredSize = kSegments + kSegmentSize; // a new beam: one segment

// Beam flags.
constexpr BYTE kAutomatic = 0x01;
constexpr BYTE kGrace = 0x02;
constexpr BYTE kTremolo = 0x04;
constexpr BYTE kOwnStems = 0x08;
constexpr BYTE kOneStaff = 0x20; // both ends on the same staff
constexpr BYTE kFeatherStart = 0x40;
constexpr BYTE kFeatherEnd = 0x80;

// Staff byte.
constexpr int kEndStaffShift = 3;
constexpr BYTE kNumberHidden = 0x40;
constexpr BYTE kPrimaryJoins = 0x80;

// The regroup mark of the state byte (the bar item's kind byte).
constexpr BYTE kRegroup = 0x01;

// The largest segment list a beam may hold.
constexpr int kMaxSegments = 62;
} // namespace BeamRecord

// A segment, offsets within the segment.
namespace BeamSegment {
constexpr int kFlags = 0; // u8: see the bits
constexpr int kTuplet = 1;
constexpr int kStartBar = 2; // u8: measures after the beam's own
constexpr int kEndBar = 3;
constexpr int kStartPos = 4; // u16
constexpr int kEndPos = 6;
constexpr int kStartX = 8; // i16: 1/120 staff space
constexpr int kEndX = 10;
constexpr int kStartY = 12; // i16: segment 0: the start line's fine offset
constexpr int kEndY = 14;

constexpr BYTE kHook = 0x01;
constexpr BYTE kHookLeft = 0x02;
constexpr BYTE kFirstUp = 0x04;
constexpr BYTE kLastUp = 0x08;
constexpr BYTE kFarSide = 0x10;
constexpr int kLevelShift = 5;
} // namespace BeamSegment
