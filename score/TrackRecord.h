#pragma once
// Layout of the track record (type 3): the track's names and their display, staff kind and look, instrument,
// range, tablature strings, percussion map and the output settings of its eight voices. Offsets are stored-form
// offsets after the array-item header, whose index is the track number. docs/file-format.md gives the table.

#include "score/ItemRecord.h"

namespace TrackRecord {
constexpr int kStaffFlags = 8; // u8: label and play flags, bits below
constexpr int kVoiceCount = 9; // u8: bits 1-4 the voice count (1-4)
constexpr int kStaffKind = 10; // u8: 0 normal, 1 percussion, 2 tablature
constexpr BYTE kNormalStaff = 0;
constexpr BYTE kPercussionStaff = 1;
constexpr BYTE kTablatureStaff = 2;
constexpr int kInstrument = 11; // i8: instrument library entry, -1 none
constexpr int kName = 12;       // char[32], zero-terminated within its field
constexpr int kNameSize = 32;
// 16 bytes where records of the older size kept a short name of 16 bytes; written as zeros.
constexpr int kOldShortName = 44;
constexpr int kOldShortNameSize = 16;
constexpr int kClef = 60;           // u8
constexpr int kTransposedClef = 61; // u8
constexpr int kTransposition = 62;  // i16: semitones
constexpr int kLowPitch = 64;       // u8: default 0
constexpr int kHighPitch = 65;      // u8: default 127
constexpr int kStringCount = 66;    // u8
constexpr int kTuning = 67;         // u8: low 4 bits the capo fret
constexpr BYTE kCapoMask = 0x0F;
constexpr int kOpenStrings = 68; // 8 x u8: the tuning pitch of each tablature string
constexpr int kMaxStrings = 8;
constexpr int kVoices = 76; // 8 voices of 24 bytes
constexpr int kVoiceCountMax = 8;
constexpr int kVoiceSize = 24;
// Fields after the voices; records of the older size (300 stored bytes) end at kShortName and take the defaults.
constexpr int kShortName = 268; // char[32], zero-terminated within its field
constexpr int kShortNameSize = 32;
constexpr int kLineMask = 300;     // u16: staff lines, bit 8 the reference line; default 0x7C0 (five lines)
constexpr int kStaffSize = 302;    // u8: percent, 25-250; default 100
constexpr int kDisplayFlags = 303; // u8: bits below; default show clef, time and key signature
constexpr int kGMProgram = 304;    // i8: General MIDI equivalent 0-127, -1 none
constexpr int kSpareByte = 305;    // u8: written as 0
constexpr int kDrumMap = 306;      // 16 entries of 4 bytes
constexpr int kDrumEntries = 16;
constexpr int kDrumEntrySize = 4;
constexpr int kReserved = 370; // 30 bytes kept with the record
constexpr int kReservedSize = 30;
constexpr int kStoredSize = 400;
constexpr int kMemorySize = kStoredSize + ItemRecord::kObjectWord;
// The stored size of the records this program wrote before the fields from kShortName on were added.
constexpr int kOldStoredSize = 300;

// Bits of the label and play flags.
constexpr BYTE kShowName = 0x01;
constexpr BYTE kShowShortName = 0x02;
constexpr BYTE kExpanded = 0x04;
constexpr BYTE kShownTransposed = 0x08;
constexpr BYTE kPlays = 0x10;
constexpr BYTE kMuted = 0x20;
constexpr BYTE kSoloed = 0x40;
constexpr BYTE kRecording = 0x80;

// Bits of the display flags (0, 4 and 5 are further staff display bits, carried to the staves as they are).
constexpr BYTE kShowClef = 0x02;
constexpr BYTE kShowTimeSignature = 0x04;
constexpr BYTE kShowKeySignature = 0x08;
constexpr BYTE kFlatBeams = 0x40;
constexpr BYTE kHideStaffClefs = 0x80;
constexpr BYTE kDefaultDisplayFlags = kShowClef | kShowTimeSignature | kShowKeySignature;

constexpr uint16_t kDefaultLineMask = 0x7C0;
constexpr BYTE kDefaultStaffSize = 100;
constexpr int kMinStaffSize = 25;
constexpr int kMaxStaffSize = 250;

// Fields of one percussion-map entry, from its start. An entry whose pitch is 0 is not in use.
namespace Drum {
constexpr int kStaffPos = 0; // i8: staff position of the drum's notes
constexpr int kHead = 1;     // u8: head shape code
constexpr int kPitch = 2;    // u8: the drum's key
constexpr int kVoice = 3;    // u8: 0-7
} // namespace Drum

// Fields of one voice, from its start.
namespace Voice {
constexpr int kDevice = 0;          // i16: output port id
constexpr int kChannel = 2;         // i16: 0-15
constexpr int kPatch = 4;           // i32: -1 none
constexpr int kProgram = 8;         // i16: -1 unset
constexpr int kBank = 10;           // i16: -1 unset
constexpr int kVolume = 12;         // i16: -1 unset
constexpr int kPan = 14;            // i16: -1 unset
constexpr int kTranspose = 16;      // i16: the voice's Key+ transposition in semitones
constexpr int kStemDir = 18;        // i16: 0 automatic, 1 up, 2 down
constexpr int kKept = 20;           // i16: kept with the record
constexpr int kInstrumentLink = 22; // u8: 0xFF once the voice took its settings from the instrument
constexpr int kVoiceSpare = 23;     // u8
} // namespace Voice
} // namespace TrackRecord
