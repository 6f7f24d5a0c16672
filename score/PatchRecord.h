#pragma once
// Layout of a patch record (140 bytes): a named patch of a port and channel, as the patch naming builds it and the
// score keeps it in its patch table.

#include "platform/core/WinTypes.h"

namespace PatchRecord {
constexpr int kPatch = 0;  // i16: patch number
constexpr int kField2 = 2; // i16: kept with the record
constexpr int kName = 4;   // char[64], zero-terminated within its field
constexpr int kNameSize = 64;
constexpr int kKind = 68; // u16: 0 no patch code, 4 the code below holds 4 bytes
constexpr int kCode = 70; // 4 bytes: 0xFF, bank MSB, bank LSB, program (0xFF = not sent)
constexpr uint16_t kNoCode = 0;
constexpr uint16_t kFourByteCode = 4;
constexpr int kPort = 134;     // i16
constexpr int kChannel = 136;  // u8
constexpr int kInUse = 137;    // u8: in-use mark in a score's patch table
constexpr int kField138 = 138; // i16: kept with the record
constexpr int kSize = 140;
} // namespace PatchRecord
