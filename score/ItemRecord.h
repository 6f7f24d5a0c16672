#pragma once
// Layout of the header that every item record shares, of the bar-item and array-item fields that follow it,
// and of the end record that closes a packed item list. Offsets are stored-form offsets: in memory they are
// counted after the object word that stands in front of each record.

#include <cstdint>

#include "platform/core/LittleEndian.h"
#include "platform/core/WinTypes.h"

namespace ItemRecord {
// The object word in front of a record in memory is the item object's table of virtual operations.
constexpr int kObjectWord = static_cast<int>(sizeof(void*));
// Files and item arrays keep the values the original 4-byte object word gives (byte counts, record-size words).
constexpr int kStoredObjectWord = 4;

constexpr int kSize = 0;  // i16: stored size in files, memory size (object word included) in memory
constexpr int kType = 2;  // u8: type code
constexpr int kScale = 3; // u8: size percent, 0 stands for 100
constexpr int kHeaderSize = 4;

// Largest stored size a record may have so that its memory size still fits the 16-bit size field.
constexpr int kMaxStoredSize = 32767 - kObjectWord;

constexpr BYTE kEndType = 0xFF;
} // namespace ItemRecord

// Fields of every item placed in a measure, after the common header.
namespace BarItemRecord {
constexpr int kKindByte = 4; // u8: use belongs to the kind
constexpr int kFlags = 5;    // u8: see the flag bits below
constexpr int kTime = 6;     // u16/i16: ticks from the start of the measure
constexpr int kPos = 8;      // u16: position on the measure's 0..1024 scale
constexpr int kSubtype = 10; // u8: jumper kind (type 11), graphic shape (type 32), hairpin direction (type 19)
constexpr int kHeaderSize = 10;

constexpr BYTE kSelected = 0x01;
constexpr BYTE kRemoved = 0x02; // also set while the item is dragged
constexpr BYTE kPartSelected = 0x04;
constexpr BYTE kKindFlag = 0x08;
constexpr BYTE kHidden = 0x10;
constexpr int kVoiceShift = 5;
constexpr BYTE kVoiceMask = 0xE0;

// The end record of a packed list is a bare bar item.
constexpr int kEndStoredSize = kHeaderSize;
constexpr int kEndMemorySize = kHeaderSize + ItemRecord::kObjectWord;
} // namespace BarItemRecord

// Fields of the records that head or belong to a score array (page, system, staff, track, measure, track measure).
namespace ArrayItemRecord {
constexpr int kLink = 4;  // u16: array link value
constexpr int kFlags = 6; // u8: bit 2 = last record of its array
constexpr int kHeaderSize = 8;

constexpr BYTE kLastRecord = 0x04;
} // namespace ArrayItemRecord

// Stored part of a memory record: the bytes after its object word.
inline BYTE* StoredPart(void* memRecord)
{
    return static_cast<BYTE*>(memRecord) + ItemRecord::kObjectWord;
}
inline const BYTE* StoredPart(const void* memRecord)
{
    return static_cast<const BYTE*>(memRecord) + ItemRecord::kObjectWord;
}

// Header fields of a memory record.
inline int16_t RecordSize(const void* memRecord)
{
    return LoadI16(StoredPart(memRecord) + ItemRecord::kSize);
}
inline BYTE RecordType(const void* memRecord)
{
    return LoadU8(StoredPart(memRecord) + ItemRecord::kType);
}
inline BYTE RecordFlags(const void* memRecord)
{
    return LoadU8(StoredPart(memRecord) + BarItemRecord::kFlags);
}
inline int16_t RecordTime(const void* memRecord)
{
    return LoadI16(StoredPart(memRecord) + BarItemRecord::kTime);
}
inline bool IsEndRecord(const void* memRecord)
{
    return RecordType(memRecord) == ItemRecord::kEndType;
}
inline bool IsRemovedRecord(const void* memRecord)
{
    return (RecordFlags(memRecord) & BarItemRecord::kRemoved) != 0;
}
