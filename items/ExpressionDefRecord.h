#pragma once
// Layout of an expression definition: the 128-byte entry of the expression library that the Expression dialog
// edits and the expression tool reads.

namespace ExpressionDefRecord {
constexpr int kKind = 0;    // u8: playback kind 0-3
constexpr int kOptions = 1; // u8: the bits of the expression record's options byte
constexpr int kFont = 10;   // font spec
constexpr int kText = 16;   // char[32], NUL-terminated; empty: no own text
constexpr int kTextMax = 31;
constexpr int kValue = 48; // 80 bytes: tempo i16; patch u32; controller number u8 then value u8
constexpr int kValueSize = 80;
constexpr int kSize = 128;
} // namespace ExpressionDefRecord
