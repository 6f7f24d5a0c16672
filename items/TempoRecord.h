#pragma once
// Layout of the tempo mark record. Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace TempoRecord {
constexpr int kMarkFlags =
    10; // u8: bit 0 text, bit 1 metronome, bit 2 dotted beat, bit 3 parentheses, bits 4-7 beat note
constexpr int kGlyphSize = 11;     // u8: point size of the note glyphs
constexpr int kPlaybackTempo = 12; // i16: quarter notes per minute
constexpr int kNumber = 14;        // i16: metronome number shown
constexpr int kXOffset = 16;       // i16
constexpr int kYOffset = 18;       // i16
constexpr int kTextFont = 20;      // font spec
constexpr int kMetronomeX = 26;    // i16
constexpr int kMetronomeY = 28;    // i16
constexpr int kSecondFont = 30;    // font spec
constexpr int kText = 36;          // char[31]
constexpr int kTextCapacity = 31;
constexpr int kSecondFlags = 67; // u8: bit 0 not bound to a track, bit 2 note = note, bit 3 second dotted, bits 4-7
constexpr int kStoredSize = 68;

constexpr BYTE kDottedBeat = 0x04;
constexpr int kBeatNoteShift = 4;
constexpr BYTE kScoreWide = 0x01;
constexpr int kMinTempo = 10;
constexpr int kMaxTempo = 500;
} // namespace TempoRecord
