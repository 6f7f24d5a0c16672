#pragma once
// Layout of the fields of the expression record (type 37) that the score reads: its playback kind and value.
// Offsets are stored-form offsets.

#include "score/ItemRecord.h"

namespace ExpressionRecord {
constexpr int kFlags = 22; // u8: bits 4-7 the playback kind
constexpr int kKindShift = 4;
constexpr int kValue = 26; // 4 bytes: a patch change keeps its u32 patch here
constexpr int kFixedSize = 36;

// Playback kinds.
constexpr int kNoAction = 0;
constexpr int kTempoChange = 1;
constexpr int kPatchChange = 2;
constexpr int kControllerChange = 3;
} // namespace ExpressionRecord
