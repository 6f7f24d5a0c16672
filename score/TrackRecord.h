#pragma once
// Layout of the track record (type 3): the track's name, staff kind, instrument and the output settings of its eight
// voices. Offsets are stored-form offsets after the array-item header, whose index is the track number.

#include "score/ItemRecord.h"

namespace TrackRecord {
constexpr int kStaffFlags = 8; // u8: bit 2 voices shown separately, bit 5 mute, bit 6 solo
constexpr int kVoiceCount = 9; // u8: bits 1-4 the voice count (1-4)
constexpr int kStaffKind = 10; // u8: 0 normal, 1 percussion, 2 tablature
constexpr BYTE kNormalStaff = 0;
constexpr BYTE kPercussionStaff = 1;
constexpr BYTE kTablatureStaff = 2;
constexpr int kInstrument = 11; // i8: instrument library entry, -1 none
constexpr int kName = 12;       // char[32], zero-terminated within its field
constexpr int kNameSize = 32;
constexpr int kShortName = 44; // char[16]
constexpr int kShortNameSize = 16;
constexpr int kClef = 60;           // u8
constexpr int kTransposedClef = 61; // u8
constexpr int kTransposition = 62;  // i16: semitones
constexpr int kLowPitch = 64;       // u8
constexpr int kHighPitch = 65;      // u8
constexpr int kStringCount = 66;    // u8
constexpr int kSpare = 67;          // u8
constexpr int kOpenStrings = 68;    // 8 x u8
constexpr int kMaxStrings = 8;
constexpr int kVoices = 76; // 8 voices of 24 bytes
constexpr int kVoiceCountMax = 8;
constexpr int kVoiceSize = 24;
constexpr int kReserved = 268; // 32 bytes kept with the record
constexpr int kReservedSize = 32;
constexpr int kStoredSize = 300;
constexpr int kMemorySize = kStoredSize + ItemRecord::kObjectWord;

// Bits of the staff flags byte that the score-wide operations read and set.
constexpr BYTE kShowName = 0x01;      // the long name left of the score's first system
constexpr BYTE kShowShortName = 0x02; // the abbreviation left of the other systems
constexpr BYTE kShownTransposed = 0x08;
constexpr BYTE kPlays = 0x10;
constexpr BYTE kMuted = 0x20;
constexpr BYTE kSoloed = 0x40;

// Fields of one voice, from its start.
namespace Voice {
constexpr int kDevice = 0;          // i16: output port id
constexpr int kChannel = 2;         // i16: 0-15
constexpr int kPatch = 4;           // i32: -1 none
constexpr int kProgram = 8;         // i16: -1 unset
constexpr int kBank = 10;           // i16: -1 unset
constexpr int kVolume = 12;         // i16: -1 unset
constexpr int kPan = 14;            // i16: -1 unset
constexpr int kTranspose = 16;      // i16
constexpr int kStemDir = 18;        // i16: 0 automatic, 1 up, 2 down
constexpr int kKeyPlus = 20;        // i16
constexpr int kInstrumentLink = 22; // u8: 0xFF once the voice took its settings from the instrument
constexpr int kVoiceSpare = 23;     // u8
} // namespace Voice
} // namespace TrackRecord
