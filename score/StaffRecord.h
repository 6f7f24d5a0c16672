#pragma once
// Layout of the staff record (type 2): one track's staff on one system. Offsets are stored-form offsets after the
// array-item header, whose index is the track number.

#include "score/ItemRecord.h"

namespace StaffRecord {
constexpr int kWord1 = 8;       // i16: default 6, kept with the record
constexpr int kThickness = 10;  // u8: 1 pen width under 72, 2 under 136, else 3
constexpr int kSpace = 11;      // u8: staff space in pixels
constexpr int kKey = 12;        // u8: key index: 0 C, 1-7 one to seven flats, 8-14 one to seven sharps
constexpr int kClef = 13;       // u8
constexpr int kPenWidth = 14;   // i16: 4 x space
constexpr int kLineMask = 16;   // u16: bit 8 the reference line; 0x7C0 the five-line staff
constexpr int kFlags = 18;      // u8: see the flag bits below
constexpr int kShowFlags = 19;  // u8: bit 5 clef, bit 6 time signature, bit 7 key signature
constexpr int kGap = 20;        // i16: twips from the previous visible staff
constexpr int kReferenceY = 22; // i16: y in pixels of the reference line
constexpr int kRect = 24;       // 4 x i32: left, top line, right, bottom line
constexpr int kBrackets = 40;   // 4 slots of 10 bytes
constexpr int kBracketCount = 4;
constexpr int kBracketSize = 10;
constexpr int kBracketKind = 0;      // u8: 0 empty, 1-4 a kind, 7 continuation
constexpr int kBracketSpan = 1;      // u8: further staves covered
constexpr int kBracketZero1 = 2;     // i16
constexpr int kBracketZero2 = 4;     // i16
constexpr int kBracketWidth = 6;     // i16: twips
constexpr int kBracketOffset = 8;    // i16: twips left of the system
constexpr int kVoiceOffsets = 80;    // 8 x i16: 1/120 staff space
constexpr int kIndicatorOffset = 96; // i16: 1/120 staff space
constexpr int kIndicatorPos = 98;    // i16: half spaces
constexpr int kWord2 = 100;          // i16: kept with the record
constexpr int kStoredSize = 102;
constexpr int kMemorySize = kStoredSize + ItemRecord::kObjectWord;

constexpr BYTE kDrawn = 0x01; // the pass mark (active, selected staff): never stored in a file
constexpr BYTE kVisible = 0x02;
constexpr BYTE kJoinBarlines = 0x04;
constexpr BYTE kDefaultFlag = 0x08;

constexpr BYTE kShowDefault = 0x10;
constexpr BYTE kShowLedgerLines = 0x10; // the same bit: new staves show ledger lines
constexpr BYTE kShowClef = 0x20;
constexpr BYTE kShowTime = 0x40;
constexpr BYTE kShowKey = 0x80;

constexpr uint16_t kFiveLines = 0x7C0;
} // namespace StaffRecord
