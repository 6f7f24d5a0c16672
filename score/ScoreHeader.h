#pragma once
// Layout of the score header block: the body of the "SCOR" chunk, kept by the score and written byte for byte.

namespace ScoreHeader {
constexpr int kByte0 = 0;       // u8: 0 at creation
constexpr int kByte1 = 1;       // u8: 0 at creation
constexpr int kByte4 = 4;       // u8: 1 at creation
constexpr int kShowRulers = 4;  // u8: the score window shows its rulers (the byte set at creation)
constexpr int kByte7 = 7;       // u8: 1 at creation
constexpr int kByte8 = 8;       // u8: 0 at creation
constexpr int kUseTiles = 8;    // u8: a page larger than the printer's sheet prints on several sheets
constexpr int kTransposed = 3;  // u8: nonzero while the tracks show transposed pitch (placed here, docs/layout.md)
constexpr int kPlayStyle = 6;   // u8: 0 as recorded, 1 in swing, 2 as written
constexpr int kPlayRepeats = 7; // u8: playback follows the repeats (the byte set at creation)
constexpr int kTrackCount = 16; // i16
constexpr int kPageCount = 18;  // i16
constexpr int kLineCount = 20;  // i16
constexpr int kBarCount = 22;   // i16
constexpr int kDefaults = 24;   // 3 font records copied from the program-wide score defaults
constexpr int kDefaultsSize = 18;
constexpr int kFontSpecCount = 3;
constexpr int kFontSpecSize = 6;   // i16 font number, i16 points, u8 style, a pad byte
constexpr int kFontSpecPoints = 2; // within a font record: 0 while it is unset
constexpr int kSize = 54;

constexpr int kMaxTracks = 64;
} // namespace ScoreHeader
