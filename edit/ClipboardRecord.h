#pragma once
// Layout of the clipboard block of score items: a 236-byte header, then the measures' stream, then the track
// measures' stream. Records in the streams are in memory form as a 32-bit program held them: a four-byte object
// word written as 0 in front of the record's stored bytes, the size field counting both, and every array, block
// and address word written as 0; a reader rebuilds the objects.

namespace ClipboardRecord {
constexpr int kHeaderSize = 0;     // u16: always 236
constexpr int kAnyCopied = 2;      // u8: an item other than a clef or key signature was copied
constexpr int kNotesCopied = 3;    // u8: a note or rest was copied
constexpr int kVersion = 4;        // u16: the source document's format version word
constexpr int kNeedVersion = 6;    // u16: version needed to paste
constexpr int kFirstTrack = 8;     // i16
constexpr int kFirstBar = 10;      // i16
constexpr int kFirstTime = 12;     // i16
constexpr int kLowVoice = 14;      // i16
constexpr int kLastTrack = 16;     // i16
constexpr int kLastBar = 18;       // i16
constexpr int kLastEnd = 20;       // i16: latest end within a measure
constexpr int kHighVoice = 22;     // i16: highest voice of the last track walked
constexpr int kStart = 24;         // u32: ticks from the range's first measure to the earliest note, rest or raw note
constexpr int kSpan = 28;          // u32
constexpr int kExtent = 32;        // u32
constexpr int kClefs = 36;         // 64 x u8
constexpr int kKeys = 100;         // 64 x u8
constexpr int kVoices = 164;       // 64 x u8: several voices per track
constexpr int kBarsLength = 228;   // u32
constexpr int kTracksLength = 232; // u32
constexpr int kSize = 236;

constexpr int kPasteVersion = 272;
constexpr int kObjectWord = 4;
constexpr int kTrkBarSize = 24;
} // namespace ClipboardRecord
