#pragma once
// Layout of a port record of the MIDI port tables (42 bytes). The score keeps copies of the records of the ports it
// uses in its device table, where the driver-handle word carries the in-use mark instead.

#include "platform/core/WinTypes.h"

namespace PortRecord {
constexpr int kId = 0;     // i16: unique over all devices
constexpr int kKind = 2;   // u16: 0 output, 1 input
constexpr int kHandle = 4; // u32: driver handle; the in-use mark in a score's device table
constexpr int kInUse = kHandle;
constexpr int kChannelMask = 8; // u16: bit 15 channel 0 ... bit 0 channel 15
constexpr int kName = 10;       // char[32], zero-terminated within its field
constexpr int kNameSize = 32;
constexpr int kSize = 42;

constexpr uint16_t kAllChannels = 0xFFFF;
constexpr uint16_t kOutput = 0; // kinds
constexpr uint16_t kInput = 1;
} // namespace PortRecord
