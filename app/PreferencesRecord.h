#pragma once
// Layout of the preferences block: the one settings record of the program, stored whole. Only the fields the
// program reads so far are named; every other byte travels with the block.

namespace PreferencesRecord {
constexpr int kBlockSize = 0;                // u16: 4564
constexpr int kVersion = 2;                  // u16: 256
constexpr int kDefaultsMark = 4;             // u16: 1
constexpr int kAutoBeam = 6;                 // u8
constexpr int kAutoPosition = 7;             // u8
constexpr int kAutoTranscribe = 8;           // u8
constexpr int kDefaultsByte9 = 9;            // u8
constexpr int kDefaultsByte10 = 10;          // u8
constexpr int kSkipTiedLyrics = 11;          // u8
constexpr int kKeyChangeDoubleBar = 12;      // u8
constexpr int kDragChromatic = 16;           // u8
constexpr int kMiddleC = 22;                 // u8
constexpr int kPlayWhileEditing = 23;        // u8
constexpr int kPlayDynamics = 24;            // u8
constexpr int kPlayTrills = 25;              // u8
constexpr int kSpaceBarPlaysFromCursor = 26; // u8
constexpr int kRecordOption1 = 30;           // u8
constexpr int kRecordOption2 = 31;           // u8
constexpr int kRecordOption3 = 33;           // u8
constexpr int kClickInRecord = 55;           // u8
constexpr int kCountIn = 58;                 // i16: at least 1
constexpr int kClick1 = 60;                  // 5 x i16: note, velocity, length, port, channel
constexpr int kClick2 = 102;                 // 5 x i16
constexpr int kClickPort = 6;                // offset of the port inside a click
constexpr int kKeyboardThru = 144;           // u8
constexpr int kThruFollowsTracks = 145;      // u8
constexpr int kThruPort = 146;               // u16: the globally selected output port
constexpr int kThruChannel = 148;            // u16
constexpr int kThruPatch = 150;              // i32: -1 none
constexpr int kDefaults188 = 188;            // u16: 5
constexpr int kRemapUnknown = 190;           // u16: remap unknown devices automatically
constexpr int kRemapPort = 192;              // u16: port id unknown devices go to
constexpr int kRemapChannel = 194;           // u16: 0-15
constexpr int kShowActivity = 196;           // u8
constexpr int kVelocities = 228;             // 16 x u16
constexpr int kLibraryNames = 260;           // 5 x char[256]
constexpr int kLibraryNameSize = 256;
constexpr int kLibraryNameCount = 5;
constexpr int kEngraving = 4356; // the default engraving record (100 bytes)
constexpr int kTextFonts = 4456; // 13 x 6-byte font specs
constexpr int kTextFontCount = 13;
constexpr int kExtraFont = 4558; // 6-byte font spec
constexpr int kSize = 4564;
} // namespace PreferencesRecord
