#pragma once
// Layout of the measure record (type 8): meter, barlines, horizontal geometry, length and the measure's own item
// array. Offsets are stored-form offsets after the array-item header, whose index is the measure's index.

#include "score/ItemRecord.h"
#include "score/MeterRecord.h"

namespace BarRecord {
constexpr int kFlagsA = 6;           // u8: the array flags; bit 2 stops span counting (last measure)
constexpr int kUnnamed7 = 7;         // u8: kept with the record
constexpr int kFlagsB = 8;           // u8: see the flag bits below
constexpr int kBarlines = 9;         // u8: low nibble start style, high nibble end style
constexpr int kMeter = 10;           // the meter record
constexpr int kTempo = 36;           // u16: default 96
constexpr int kPlayedLength = 38;    // u16
constexpr int kReserved1 = 40;       // u16: default 2880
constexpr int kReserved2 = 42;       // u16: default 2880
constexpr int kKeyWidth = 44;        // i16: unscaled; 0 none
constexpr int kExtraEndSpace = 46;   // i16: unscaled
constexpr int kLeadIn = 48;          // i16: scaled
constexpr int kTail = 50;            // i16: scaled
constexpr int kKeyArea = 52;         // i16: scaled
constexpr int kMeterArea = 54;       // i16: scaled
constexpr int kWidth = 56;           // i16: full width
constexpr int kNoteAreaWidth = 58;   // i16
constexpr int kLeft = 60;            // i32
constexpr int kBarNumberSource = 64; // i16: -1 none
constexpr int kUnnamed66 = 66;       // 10 bytes kept with the record
constexpr int kSecondLink = 76;      // i16: default -1
constexpr int kChartStaff = 78;      // u8
constexpr int kUnnamed79 = 79;       // 5 bytes kept with the record
constexpr int kItems = 84;           // u32: item array word; in memory its id, in files nonzero when "BDAT" follows
constexpr int kScoreRef = 88;        // u32: first-item word; in memory the owning score's id (the first item is
                                     // element 0 of the array), 0 in files
constexpr int kEndingRef = 92;       // u32: index + 1 of the cached ending in the item array, 0 none
constexpr int kChartRef = 96;        // u32: index + 1 of the cached beat chart
constexpr int kBarNumberRef = 100;   // u32: index + 1 of the cached bar number
constexpr int kLineRef = 104;        // u32: index + 1 of the system that holds the measure
constexpr int kStoredSize = 108;
constexpr int kMemorySize = kStoredSize + ItemRecord::kObjectWord;

constexpr BYTE kStopSpan = 0x04;  // flags A
constexpr BYTE kShowMeter = 0x02; // flags B
constexpr BYTE kPartial = 0x08;
constexpr BYTE kShowChart = 0x10;
constexpr BYTE kExtraEnd = 0x20;

// Layout fields this program placed in the record's unused bytes (docs/layout.md).
constexpr int kNaturalWidth = 66;  // i16: the width the relayout asks for, in twips
constexpr int kMultiSpan = 68;     // i16: measures a multi-measure rest starting here covers; 0 none
constexpr int kNumberXAdjust = 70; // i16: the measure's own horizontal bar-number adjustment, staff units
constexpr int kNumberYAdjust = 72; // i16: the measure's own vertical bar-number adjustment, staff units
constexpr BYTE kHidden = 0x01;     // flags B: covered by a multi-measure rest, takes no room on its system
constexpr BYTE kFixedWidth = 0x40; // flags B: the natural width is not raised to the minimum
constexpr BYTE kUserMark = 0x80;   // flags B: the measure's mark, flipped by a Ctrl-click on one of its parts

constexpr int kPositionScale = 1024;
} // namespace BarRecord
