#pragma once
// Layout of the clef change record (type 18). Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace ClefRecord {
constexpr int kKind = 10;    // u8: clef kind 0-13
constexpr int kLine = 11;    // i8: staff position the glyph is drawn at
constexpr int kXOffset = 12; // i16: horizontal offset in score units
constexpr int kStoredSize = 14;
} // namespace ClefRecord
