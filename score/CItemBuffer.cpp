/*
 * Grows, shrinks and searches a movable block of records for the record that owns the three
 * fields. The view keeps nothing itself, so two views over the same fields work on one buffer.
 * Inserting, resizing and duplicating get their new length through SetSize, which may move the
 * block: they carry offsets across that call, and a record pointer taken before it must not be
 * used after.
 */
#include "score/CItemBuffer.h"

#include <cstring>

#include "foundation/MemoryBlocks.h"
#include "score/CBlockIdTable.h"
#include "score/ItemRecord.h"

void CItemBuffer::SetByteCount(uint32_t count)
{
    StoreU32(m_fields + kByteCount, count);
}

BOOL CItemBuffer::SetSize(uint32_t n)
{
    HGLOBAL block = GetBlock();
    if (block != nullptr) {
        // The lock is dropped just for the reallocation; both outcomes take it again.
        UnlockGlobalBlock(block);
        HGLOBAL resized = block;
        if (ReAllocGlobalBlock(&resized, n) != 0) {
            LockGlobalBlock(block);
            return FALSE;
        }
        LockGlobalBlock(resized);
        SetByteCount(n);
        return TRUE;
    }
    block = AllocGlobalBlock(n);
    if (block == nullptr) {
        return FALSE;
    }
    // Without an id the fields could not lead back to the block, so it is discarded here.
    if (!Attach(block, n)) {
        DiscardGlobalBlock(block);
        return FALSE;
    }
    return TRUE;
}

BOOL CItemBuffer::Attach(HGLOBAL block, uint32_t byteCount)
{
    const uint32_t id = CBlockIdTable::Add(block);
    if (id == 0) {
        return FALSE;
    }
    LockGlobalBlock(block);
    StoreU32(m_fields + kBlockId, id);
    StoreU32(m_fields + kAddress, 0);
    SetByteCount(byteCount);
    return TRUE;
}

void CItemBuffer::Forget()
{
    // The table entry stays, so the id still leads to the block for another holder.
    StoreU32(m_fields + kByteCount, 0);
    StoreU32(m_fields + kBlockId, 0);
    StoreU32(m_fields + kAddress, 0);
}

void CItemBuffer::Free()
{
    const uint32_t id = GetBlockId();
    HGLOBAL block = CBlockIdTable::Get(id);
    if (block != nullptr) {
        DiscardGlobalBlock(block);
        CBlockIdTable::Remove(id);
    }
    Forget();
}

bool CItemBuffer::Contains(const BYTE* record) const
{
    const BYTE* data = GetData();
    if (data == nullptr || record < data) {
        return false;
    }
    return ContainsAt(data, static_cast<uint64_t>(record - data));
}

// Equal times keep their order of arrival: with records at 0, 48 and 48, a new one at 48 goes
// after both. An empty buffer takes it at offset 0 without a search, so the first record needs no
// end record.
BYTE* CItemBuffer::InsertAt(int16_t time, int size, uint32_t from)
{
    if (size < BarItemRecord::kEndMemorySize || size > 32767) {
        return nullptr;
    }
    const uint32_t count = GetByteCount();
    uint32_t offset = 0;
    if (count > 0) {
        BYTE* data = GetData();
        offset = ContainsAt(data, from) ? from : 0;
        for (;;) {
            BYTE* record = data + offset;
            // A list without its end record inside the bytes in use has no place for a new record. (The block was
            // looked up once above: the walk runs over every record before the new one.)
            if (!ContainsAt(data, offset)) {
                return nullptr;
            }
            if (RecordType(record) == ItemRecord::kEndType) {
                break;
            }
            if (!IsRemovedRecord(record) && RecordTime(record) > time) {
                break;
            }
            offset += static_cast<uint32_t>(RecordSize(record));
        }
    }
    if (!SetSize(count + static_cast<uint32_t>(size))) {
        return nullptr;
    }
    BYTE* record = GetData() + offset;
    std::memmove(record + size, record, count - offset);
    // This clears the size word too; the caller must fill it before the next walk, which stops at
    // a size of 0.
    std::memset(record, 0, static_cast<size_t>(size));
    StoreI16(StoredPart(record) + BarItemRecord::kTime, time);
    return record;
}

BYTE* CItemBuffer::Resize(BYTE* record, int delta)
{
    if (!Contains(record)) {
        return nullptr;
    }
    const uint32_t count = GetByteCount();
    const uint32_t offset = static_cast<uint32_t>(record - GetData());
    const int oldSize = RecordSize(record);
    const int newSize = oldSize + delta;
    if (newSize < BarItemRecord::kEndMemorySize || newSize > 32767) {
        return nullptr;
    }
    const uint32_t tail = offset + static_cast<uint32_t>(oldSize);
    if (delta < 0) {
        StoreI16(StoredPart(record) + ItemRecord::kSize, static_cast<int16_t>(newSize));
        // The tail moves down before the block shrinks, since shrinking first would cut off its
        // last bytes.
        std::memmove(record + newSize, record + oldSize, count - tail);
        const uint32_t shrunk = count - static_cast<uint32_t>(-delta);
        // A block that cannot shrink keeps its spare room; the bytes in use are what counts.
        if (!SetSize(shrunk)) {
            SetByteCount(shrunk);
        }
        return GetData() + offset;
    }
    if (!SetSize(count + static_cast<uint32_t>(delta))) {
        return nullptr;
    }
    record = GetData() + offset;
    if (delta > 0) {
        // With 40 bytes and a delta of 10, the tail moves from 40 to 50 and bytes 40 to 49 are
        // zeroed.
        std::memmove(record + newSize, record + oldSize, count - tail);
        std::memset(record + oldSize, 0, static_cast<size_t>(delta));
    }
    StoreI16(StoredPart(record) + ItemRecord::kSize, static_cast<int16_t>(newSize));
    return record;
}

BYTE* CItemBuffer::Duplicate(BYTE* record)
{
    const int size = Contains(record) ? RecordSize(record) : 0;
    if (size == 0) {
        return nullptr;
    }
    record = Resize(record, size);
    if (record == nullptr) {
        return nullptr;
    }
    // A 40-byte record is now 80 long; its size goes back to 40 before the copy, so both halves
    // carry 40. From 16384 bytes up the doubled size passes 32767 and Resize refuses.
    StoreI16(StoredPart(record) + ItemRecord::kSize, static_cast<int16_t>(size));
    std::memcpy(record + size, record, static_cast<size_t>(size));
    return record;
}
