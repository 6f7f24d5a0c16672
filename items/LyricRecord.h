#pragma once
// Layout of the lyric item (type 24): one placed syllable of a lyric line, hung on a note. Offsets are stored-form
// offsets.

#include "score/ItemRecord.h"

namespace LyricRecord {
constexpr int kFlags = 10;       // u8: see the flag bits below
constexpr int kXOffset = 12;     // i16: units
constexpr int kYOffset = 14;     // i16: staff units from the verse's base line
constexpr int kHyphenShift = 16; // i16: units
constexpr int kLine = 18;        // i16: index in the score's lyric array
constexpr int kSyllable = 20;    // i16: index in the line
constexpr int kVerse = 22;       // i16
constexpr int kStoredSize = 24;

constexpr BYTE kHyphen = 0x01;    // a hyphen token drawn between its note and the next
constexpr BYTE kExtender = 0x02;  // an extender line follows the syllable
constexpr BYTE kNextLater = 0x04; // the next syllable's note lies in a later measure
} // namespace LyricRecord

// A syllable entry of a lyric line.
namespace SyllableRecord {
constexpr int kStart = 0;   // i16
constexpr int kWidth = 2;   // i16: points at 100 %, 0 not yet measured
constexpr int kLength = 4;  // u8
constexpr int kKindRun = 5; // u8: bits 0-1 kind, bits 2-7 run index
constexpr BYTE kKindMask = 0x03;
constexpr int kRunShift = 2;

constexpr BYTE kSyllable = 0;
constexpr BYTE kExtenderToken = 1;
constexpr BYTE kHyphenToken = 2;
constexpr BYTE kSkipToken = 3;
} // namespace SyllableRecord
