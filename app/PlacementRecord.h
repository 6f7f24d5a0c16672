#pragma once
// The main frame's placement as stored in the registry value "WindowPlacement": 44 bytes, every field a
// little-endian 32-bit number.

namespace PlacementRecord {
constexpr int kLength = 0; // 44
constexpr int kFlags = 4;
constexpr int kShowCmd = 8;
constexpr int kMinX = 12;
constexpr int kMinY = 16;
constexpr int kMaxX = 20;
constexpr int kMaxY = 24;
constexpr int kLeft = 28;
constexpr int kTop = 32;
constexpr int kRight = 36;
constexpr int kBottom = 40;
constexpr int kSize = 44;
} // namespace PlacementRecord
