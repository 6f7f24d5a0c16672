#pragma once
// Layout of the lyric line record: one verse of one voice of one track, with its text, font runs and syllables.
// Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace LyricLineRecord {
constexpr int kVoice = 4;     // i8: 0-3
constexpr int kVerse = 5;     // i8: 0-7
constexpr int kFirstBar = 6;  // i16
constexpr int kTrack = 8;     // i8
constexpr int kConnector = 9; // u8
constexpr int kName = 10;     // char[32]
constexpr int kNameCapacity = 32;
constexpr int kSyllableCount = 42; // i16
constexpr int kTextLength = 44;    // i16: L, 0 when the line has no text
constexpr int kText = 46;          // L bytes, then the runs
constexpr int kFixedSize = 46;

// Behind the text: a run count, 8-byte runs (first character, font spec), then 6-byte syllables.
constexpr int kRunCount = 0;
constexpr int kRuns = 2;
constexpr int kRunSize = 8;
constexpr int kRunFont = 2;
constexpr int kSyllableSize = 6;
} // namespace LyricLineRecord
