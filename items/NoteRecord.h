#pragma once
// Layout of the note, raw note and rest records, of the 16-byte head entries of notes and raw notes, and of the
// mark records that follow the heads (or a rest's fixed fields). Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace NoteRecord {
// Rhythm fields shared by rests, raw notes and notes.
constexpr int kTupletCount = 10;  // u8: notes the tuplet plays in its span; 0 = not in a tuplet
constexpr int kTupletNormal = 11; // u8: notes of this value the span equals
constexpr int kShape = 12;        // u8: see the shape bits
constexpr int kValue = 13;        // u8: half-length flag, mark count, note-value code

constexpr BYTE kFixedLine = 0x01;
constexpr BYTE kGrace = 0x02;
constexpr BYTE kBeamContinues = 0x04;
constexpr BYTE kBeamed = 0x08;
constexpr BYTE kInTuplet = 0x10;
constexpr BYTE kRightSide = 0x20;
constexpr int kDotsShift = 6;

constexpr BYTE kHalfLength = 0x01;
constexpr int kMarkCountShift = 1;
constexpr BYTE kMarkCountMask = 0x0E;
constexpr int kValueShift = 4;
constexpr int kMaxMarks = 7;

// Rest fields.
constexpr int kRestLine = 14; // i8: staff position in steps
constexpr int kRestLink = 15; // u8: link bits 0-3, bits 5-7 staff offset
constexpr int kRestFixedSize = 16;

// Raw note and note fields.
constexpr int kStem = 14;      // u8: bit 0 stem up, bits 1-7 signed length adjustment
constexpr int kNoteFlags = 15; // u8
constexpr int kNoteLink = 16;  // u8: link bits 0-3, bits 4-7 trill or tremolo rate
constexpr int kHeadCount = 17; // u8
constexpr int kHeads = 18;     // head entries, head 0 first
constexpr int kHeadSize = 16;

// Note flag bits (kNoteFlags).
constexpr BYTE kRhythmHidden = 0x02; // stems, flags and dots not drawn
constexpr BYTE kTrillFromUpper = 0x04;
constexpr BYTE kFretHeads = 0x80; // a head has a fret-number shape
// The item's kind flag (BarItemRecord::kKindFlag) marks a note that is shown but does not play.
constexpr BYTE kSilent = BarItemRecord::kKindFlag;

// The item state byte's mark for the track measure's update pass.
constexpr BYTE kNeedsLayout = 0x01;

// Link bits, the same in rests and notes.
constexpr BYTE kSlurEnds = 0x01;
constexpr BYTE kSlurStarts = 0x02;
constexpr BYTE kSpanEnds = 0x04;
constexpr BYTE kSpanStarts = 0x08;
constexpr BYTE kLinkMask = 0x0F;

// Stored sizes of a new note or raw note (one head, no marks) and of a new rest.
constexpr int kNewNoteStoredSize = kHeads + kHeadSize;
constexpr int kNewRestStoredSize = kRestFixedSize;
} // namespace NoteRecord

// A head entry, offsets within the entry.
namespace HeadRecord {
constexpr int kShape = 0;       // bit 0 hidden, bit 1 selected, bits 2-7 shape code
constexpr int kTies = 1;        // bits 0-3 glissando and tie marks, bits 4-5 side, bit 6 extra shift, bit 7 parentheses
constexpr int kTrill = 2;       // bits 0-4 trill interval, bits 5-7 staff offset
constexpr int kAccidental = 3;  // dot offset, accidental bits and code
constexpr int kAccDistance = 4; // u8
constexpr int kLine = 5;        // i8: staff position in steps
constexpr int kScale = 6;       // u8: head size percent
constexpr int kKey = 7;         // u8: MIDI key number
constexpr int kVelocity = 8;
constexpr int kVelocity2 = 9;
constexpr int kPlayLength = 10;  // i32 ticks
constexpr int kStartOffset = 14; // i16 ticks from the item's time; the item order adds it to the time

constexpr BYTE kHidden = 0x01;
constexpr BYTE kSelected = 0x02;

constexpr BYTE kGlissEnds = 0x01;
constexpr BYTE kGlissStarts = 0x02;
constexpr BYTE kTieEnds = 0x04;
constexpr BYTE kTieStarts = 0x08;

constexpr int kStaffOffsetShift = 5;

constexpr int kShapeShift = 2; // head shape code in bits 2-7 of the shape byte
constexpr int kSideShift = 4;  // head side, signed two bits: 0 normal, -1 left of the stem, +1 right of it
constexpr BYTE kSideMask = 0x30;
constexpr BYTE kExtraShift = 0x40; // one more side step while the note is beamed
constexpr BYTE kHeadParens = 0x80;

constexpr BYTE kDotMask = 0x03; // dot offset, signed two bits, added to the line for the head's dots
constexpr BYTE kAccShown = 0x04;
constexpr BYTE kAccKept = 0x08;
constexpr BYTE kAccParens = 0x10;
constexpr int kAccCodeShift = 5;
constexpr BYTE kTrillIntervalMask = 0x1F;

// Shapes 32-57 are fret numbers of tablature heads.
constexpr int kFirstFretShape = 32;
constexpr int kLastFretShape = 57;
} // namespace HeadRecord

// A mark record, offsets from the mark's start.
namespace MarkRecord {
constexpr int kSize = 0; // i16
constexpr int kCode = 2; // u8
constexpr int kFlags = 3;
constexpr int kHeaderSize = 4;
constexpr int kXOffset = 4; // i16: staff units
constexpr int kYOffset = 6; // i16: staff units, away from the note
// Fields by kind from offset 8 (i16 each).
constexpr int kTrillEndX = 8;
constexpr int kTrillEndY = 10;
constexpr int kTrillEndBar = 12;
constexpr int kTrillEndPos = 14;
constexpr int kArpeggioTop = 8;     // fine offset of the upper end
constexpr int kArpeggioBottom = 10; // fine offset of the lower end
constexpr int kChar = 8;            // fingering letters and text marks: the character
constexpr int kFontFace = 10;
constexpr int kFontSize = 12;
constexpr int kFontStyle = 14; // low byte
constexpr int kJazzStyle = 9;  // u8: 0 curve, 1 straight, 2 and more wavy
constexpr int kJazzEndX = 10;
constexpr int kJazzEndY = 12;
constexpr int kLargestSize = 16;

constexpr BYTE kHidden = 0x01;
constexpr BYTE kContinues = 0x02; // a trill's line; other marks: placed between this note and the next
constexpr BYTE kFlipped = 0x04;
constexpr BYTE kPlacedAbove = 0x08;
constexpr int kTrillAccShift = 4;
constexpr BYTE kTrillAccMask = 0x30;
} // namespace MarkRecord

// Sign-extends a 2-bit field.
constexpr int16_t SignExtend2(int bits)
{
    return static_cast<int16_t>((bits & 2) ? (bits & 3) - 4 : (bits & 3));
}
// Sign-extends a 3-bit field.
constexpr int16_t SignExtend3(int bits)
{
    return static_cast<int16_t>((bits & 4) ? (bits & 7) - 8 : (bits & 7));
}
