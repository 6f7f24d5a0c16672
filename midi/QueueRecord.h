#pragma once
// Layout of a record of the MIDI event queue (6 bytes): the kind (the status without its channel) and the song time
// written together as one 32-bit value (time << 8) + kind, then the two data bytes. A first byte of 0xFF is no record
// but the wrap marker: the reader goes on at offset 0.

#include "platform/core/WinTypes.h"

namespace QueueRecord {
constexpr int kKind = 0;     // u8: 0x80 to 0xE0
constexpr int kKindTime = 0; // u32: (time << 8) + kind; the time keeps its low 24 bits
constexpr int kData1 = 4;    // u8
constexpr int kData2 = 5;    // u8
constexpr int kSize = 6;

constexpr uint32_t kWrapMarker = 255; // u32 at the write offset
constexpr int kMarkerSize = 4;
constexpr BYTE kMarkerByte = 0xFF;
} // namespace QueueRecord
