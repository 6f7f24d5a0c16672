#pragma once
// The growable buffer of memory-form item records that a track measure keeps its items in: a byte count, a
// movable block and the block's address, kept as three 32-bit fields of the owning record. The records lie back
// to back and the last is the end record. Every walk stays inside the byte count.

#include <cstdint>

#include "foundation/MemoryBlocks.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/WinTypes.h"
#include "score/CBlockIdTable.h"
#include "score/ItemRecord.h"

class CItemBuffer {
public:
    // Field offsets within the three fields.
    static constexpr int kByteCount = 0; // u32: bytes in use
    static constexpr int kBlockId = 4;   // u32: the block's id (0: no block)
    static constexpr int kAddress = 8;   // u32: kept for the stored layout; the address is taken from the block
    static constexpr int kFieldsSize = 12;

    // A view of the three fields that start at `fields`.
    explicit CItemBuffer(BYTE* fields) : m_fields(fields) {}

    // Inline with the other reads a walk makes for every record it passes: item walks are much of a layout's time.
    uint32_t GetByteCount() const { return LoadU32(m_fields + kByteCount); }
    void SetByteCount(uint32_t count);
    HGLOBAL GetBlock() const { return CBlockIdTable::Get(GetBlockId()); }
    // The first record, null while the buffer has no block.
    BYTE* GetData() const
    {
        HGLOBAL block = GetBlock();
        return block ? static_cast<BYTE*>(GetGlobalBlockPtr(block)) : nullptr;
    }

    // Resizes (or first allocates) the block to n bytes; FALSE with the buffer unchanged when memory runs out.
    BOOL SetSize(uint32_t n);
    // Inserts a zeroed record of `size` bytes before the first live record with a later time (the end record at
    // the latest) and sets its time; null when the buffer cannot grow or holds no sound list. The search starts
    // at the record at offset `from` when the caller knows that every record before it is removed or starts no
    // later (notes put in in time order: the place of the last one); one that is no record there starts it at 0.
    BYTE* InsertAt(int16_t time, int size, uint32_t from = 0);
    // Grows (zeroed bytes at the record's end) or shrinks (its last bytes dropped) a record in place; answers its
    // new address, null when the buffer cannot grow or the record does not lie inside the buffer.
    BYTE* Resize(BYTE* record, int delta);
    // Doubles a record so that an identical copy follows it; answers the first, null when the buffer cannot grow.
    BYTE* Duplicate(BYTE* record);

    // Takes a block as the buffer's own (its bytes in use given).
    BOOL Attach(HGLOBAL block, uint32_t byteCount);
    // Forgets the block without freeing it; clears every field.
    void Forget();
    // Frees the block (when there is one) and clears every field.
    void Free();

    // True when record points at a record that lies wholly inside the bytes in use.
    bool Contains(const BYTE* record) const;
    // The same for the record at `offset` from `data`, the first record as GetData answers it (for walks that
    // have it in hand already).
    bool ContainsAt(const BYTE* data, uint64_t offset) const
    {
        const uint32_t count = GetByteCount();
        if (data == nullptr || offset + ItemRecord::kObjectWord + ItemRecord::kHeaderSize > count) {
            return false;
        }
        const int16_t size = RecordSize(data + offset);
        return size >= BarItemRecord::kEndMemorySize && offset + static_cast<uint64_t>(size) <= count;
    }
    // The record at `offset` when it lies wholly inside the bytes in use, else null.
    BYTE* RecordAt(uint32_t offset) const
    {
        BYTE* data = GetData();
        return ContainsAt(data, offset) ? data + offset : nullptr;
    }

private:
    uint32_t GetBlockId() const { return LoadU32(m_fields + kBlockId); }

    BYTE* m_fields;
};
