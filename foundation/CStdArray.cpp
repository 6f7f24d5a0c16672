/*
 * Keeps records end to end in one locked global block, with m_count and m_byteSize held apart from
 * the size of the block itself. Inserts end in InsertAtOffset, and resizing goes through
 * Reallocate, which may move the block, so a record's address holds only until the next change. In
 * a file, the array is a header followed by the raw record bytes: ReadHeader checks the header and
 * sets it aside, then ReadData takes it and swaps in a newly filled block.
 */
#include "foundation/CStdArray.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "foundation/CRollback.h"
#include "foundation/ErrorCode.h"
#include "foundation/MemoryBlocks.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/mem/GlobalMemory.h"

void* CVirtualClass::Add(const void* record)
{
    (void)record;
    return nullptr;
}

CStdArray::CStdArray()
{
    // Without this block the first growth allocates one, so a failure here costs nothing.
    m_block = AllocGlobalBlock(0);
    if (m_block)
        LockGlobalBlock(m_block);
}

CStdArray::~CStdArray()
{
    DiscardGlobalBlock(m_block);
    m_block = nullptr;
}

BYTE* CStdArray::Base() const
{
    return static_cast<BYTE*>(GetGlobalBlockPtr(m_block));
}

LONG CStdArray::BlockOffset(const void* p) const
{
    // The bound is the size of the block, not m_byteSize, so an address in spare bytes behind the
    // last record gets an offset too; callers compare the result with m_byteSize. Null and
    // addresses outside the block give -1.
    const BYTE* base = Base();
    if (!base || !p)
        return -1;
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    if (address < start || address - start >= GetGlobalBlockSize(m_block))
        return -1;
    return static_cast<LONG>(address - start);
}

LONG CStdArray::RecordOffset(int index) const
{
    const BYTE* base = Base();
    if (!base)
        return 0;
    // The result is held within 0 to m_byteSize, because m_count can promise more records than
    // there are bytes: with 24 bytes of 8-byte records, index 5 gives 40 and is cut to 24, the
    // end.
    const intptr_t offset = reinterpret_cast<intptr_t>(GetAt(index)) - reinterpret_cast<intptr_t>(base);
    if (offset < 0)
        return 0;
    return offset > m_byteSize ? m_byteSize : static_cast<LONG>(offset);
}

bool CStdArray::HasData(int index) const
{
    // An index below m_count is not enough, since a header with a count but no length leaves
    // records without bytes. Only the start of the record is checked against m_byteSize.
    const BYTE* base = Base();
    if (!base || index < 0 || index >= m_count)
        return false;
    const intptr_t offset = reinterpret_cast<intptr_t>(GetAt(index)) - reinterpret_cast<intptr_t>(base);
    return offset >= 0 && offset < m_byteSize;
}

BOOL CStdArray::Reallocate(LONG byteSize)
{
    if (byteSize < 0)
        return FALSE;
    if (!m_block) {
        m_block = AllocGlobalBlock(static_cast<SIZE_T>(byteSize));
        if (!m_block)
            return FALSE;
        LockGlobalBlock(m_block);
        return TRUE;
    }
    // The block is unlocked so that it can move, and locked again whether or not the resize
    // worked. m_count and m_byteSize are left for the caller to update.
    UnlockGlobalBlock(m_block);
    const BOOL resized = ReAllocGlobalBlock(&m_block, static_cast<SIZE_T>(byteSize)) == kErrNone;
    LockGlobalBlock(m_block);
    return resized;
}

BYTE* CStdArray::InsertAtOffset(LONG offset)
{
    const LONG size = m_recordSize;
    // The count must stay within a SHORT, and the new size is summed in 64 bits so that it cannot
    // overflow before it is compared.
    if (m_count >= SHRT_MAX || size < 0 || offset < 0 || offset > m_byteSize ||
        static_cast<int64_t>(m_byteSize) + size > INT32_MAX)
        return nullptr;
    if (!Reallocate(m_byteSize + size))
        return nullptr;
    BYTE* base = Base();
    // Moves the tail up by one record: with 24 bytes in use and 8-byte records, an insert at 8
    // moves 16 bytes from 8 to 16. Only a gap at the end is zeroed; one further in still holds old
    // bytes until the caller fills it.
    std::memmove(base + offset + size, base + offset, static_cast<size_t>(m_byteSize - offset));
    if (offset == m_byteSize)
        std::memset(base + offset, 0, static_cast<size_t>(size));
    ++m_count;
    m_byteSize += size;
    return base + offset;
}

void* CStdArray::InsertAt(int index)
{
    // Any index out of range means the end, so -1 appends.
    if (index < 0 || index > m_count)
        index = m_count;
    return InsertAtOffset(RecordOffset(index));
}

BYTE* CStdArray::InsertCopy(int index, const void* record)
{
    if (!record)
        return nullptr;
    // Remembered as an offset because the insert may move the block and leave the record pointer
    // stale.
    const LONG sourceOffset = BlockOffset(record);
    // A record of this array is read before the array changes, so its size is that of a whole record.
    if (sourceOffset >= 0 && sourceOffset >= m_byteSize)
        return nullptr;
    // The answer is dropped and m_recordSize is read afterwards, so the call matters only for what
    // it may do to that field; the GetItemSize in this file leaves it alone.
    GetItemSize(record);
    const LONG size = m_recordSize;
    if (sourceOffset >= 0 && (size < 0 || size > m_byteSize - sourceOffset))
        return nullptr;
    auto* copy = static_cast<BYTE*>(InsertAt(index));
    if (!copy)
        return nullptr;
    if (size <= 0)
        return copy;
    if (sourceOffset < 0) {
        std::memcpy(copy, record, static_cast<size_t>(size));
        return copy;
    }
    // The source lies in this block, which may have moved, and the bytes from the new record's offset on
    // moved up by one record: take the source's part in front of that offset where it was, the rest
    // from one record further up.
    const BYTE* base = Base();
    const LONG copyOffset = static_cast<LONG>(copy - base);
    // Example with 8-byte records: a source at 4 and a new record at 8 give a head of 4, so 4
    // bytes come from offset 4 and the other 4 from offset 16, where the insert moved them. A
    // source wholly behind the gap gives 0, one wholly in front gives 8.
    LONG head = copyOffset - sourceOffset;
    head = head < 0 ? 0 : (head > size ? size : head);
    std::memcpy(copy, base + sourceOffset, static_cast<size_t>(head));
    std::memcpy(copy + head, base + sourceOffset + head + size, static_cast<size_t>(size - head));
    return copy;
}

void* CStdArray::Add(const void* record)
{
    return InsertCopy(m_count, record);
}

void* CStdArray::InsertCopyAt(int index, const void* record)
{
    return InsertCopy(index, record);
}

void* CStdArray::InsertBefore(void* record)
{
    LONG offset = BlockOffset(record);
    // The end of the records is a place to insert before, though no record lies there.
    if (offset < 0 && record && record == Base() + m_byteSize)
        offset = m_byteSize;
    if (offset < 0 || offset > m_byteSize)
        return nullptr;
    // At the end there is no record to measure, so m_recordSize stays as it is.
    if (offset < m_byteSize)
        GetItemSize(record);
    return InsertAtOffset(offset);
}

void CStdArray::Remove(void* record)
{
    const LONG offset = BlockOffset(record);
    if (m_count <= 0 || offset < 0 || offset > m_byteSize)
        return;
    // An offset equal to m_byteSize names no record; m_recordSize is used there, and the next
    // check turns away any size above zero.
    const LONG size = offset < m_byteSize ? GetItemSize(record) : m_recordSize;
    if (size < 0 || size > m_byteSize - offset)
        return;
    BYTE* base = Base();
    std::memmove(base + offset, base + offset + size, static_cast<size_t>(m_byteSize - offset - size));
    --m_count;
    // The byte size follows the records even when the block cannot shrink: it then keeps spare bytes.
    m_byteSize -= size;
    Reallocate(m_byteSize);
}

void CStdArray::RemoveAt(int index)
{
    if (index >= 0 && index < m_count)
        Remove(GetAt(index));
}

void CStdArray::RemoveAll()
{
    // Emptied before the block shrinks, so the array is empty even if the resize fails. The record
    // size is kept.
    m_count = 0;
    m_byteSize = 0;
    Reallocate(0);
}

void* CStdArray::GetAt(int index) const
{
    // Does no range check: index m_count gives the address just behind the last record, which
    // RecordOffset needs for appending. Test with HasData before reading through the result.
    BYTE* base = Base();
    return base ? base + static_cast<intptr_t>(index) * m_recordSize : nullptr;
}

void CStdArray::GetCopy(int index, void* destination)
{
    // The destination must have room for one whole record; it is left untouched when the index has
    // no data.
    if (!destination || !HasData(index))
        return;
    void* record = GetAt(index);
    const LONG offset = BlockOffset(record);
    const LONG size = GetItemSize(record);
    if (size > 0 && size <= m_byteSize - offset)
        std::memcpy(destination, record, static_cast<size_t>(size));
}

BOOL CStdArray::SetAt(int index, const void* record)
{
    if (index < 0 || index > m_count)
        index = m_count;
    // The new record goes in before the old one, now at index + 1, comes out, so a failed insert
    // changes nothing. At index m_count there is no old record and the call appends.
    if (!InsertCopyAt(index, record))
        return FALSE;
    RemoveAt(index + 1);
    return TRUE;
}

BOOL CStdArray::SetSize(int count)
{
    // Sets the bytes in use to count records, 10 records of 8 bytes giving 80, and zeroes what is
    // added; m_count does not change.
    const int64_t byteSize = static_cast<int64_t>(count) * m_recordSize;
    if (count < 0 || m_recordSize < 0 || byteSize > INT32_MAX)
        return FALSE;
    if (!Reallocate(static_cast<LONG>(byteSize)))
        return FALSE;
    if (byteSize > m_byteSize)
        std::memset(Base() + m_byteSize, 0, static_cast<size_t>(byteSize - m_byteSize));
    m_byteSize = static_cast<LONG>(byteSize);
    return TRUE;
}

SHORT CStdArray::GetItemSize(const void* record)
{
    (void)record;
    return m_recordSize;
}

BOOL CStdArray::ValidateHeader(SHORT recordSize, SHORT count, LONG length) const
{
    if (recordSize < 0 || count < 0 || length < 0)
        return FALSE;
    // A length of 0 passes with any count; otherwise the three fields must agree, as 3 records of
    // 8 bytes do with 24.
    if (length == 0)
        return TRUE;
    return static_cast<int64_t>(count) * recordSize == length ? TRUE : FALSE;
}

void CStdArray::Read(CFile& file)
{
    ReadHeader(file);
    ReadData(file);
}

void CStdArray::ReadHeader(CFile& file)
{
    // Cleared first, so a throw below leaves no earlier header for ReadData to pick up.
    m_headerPending = false;
    BYTE raw[StdArrayChunk::kHeaderSize];
    if (file.Read(raw, sizeof raw) != sizeof raw)
        ThrowUserError(kErrNotReadable);
    ChunkHeader header;
    header.recordSize = LoadI16(raw + StdArrayChunk::kRecordSizeOffset);
    header.count = LoadI16(raw + StdArrayChunk::kCountOffset);
    header.byteSize = LoadI32(raw + StdArrayChunk::kLengthOffset);
    if (!ValidateHeader(header.recordSize, header.count, header.byteSize))
        ThrowUserError(kErrNotReadable);
    const ULONGLONG length = file.GetLength();
    const ULONGLONG position = file.GetPosition();
    // Checked before ReadData allocates that many bytes. The position test comes first because the
    // unsigned subtraction would wrap if the position lay past the end.
    if (header.byteSize < 0 || position > length || static_cast<ULONGLONG>(header.byteSize) > length - position)
        ThrowUserError(kErrNotReadable);
    m_pendingHeader = header;
    m_headerPending = true;
}

CStdArray::ChunkHeader CStdArray::TakePendingHeader()
{
    ChunkHeader header = m_pendingHeader;
    // Without a header set aside, the array's present fields serve, so ReadData then reads as many
    // bytes as the array holds now. A pending header is used once.
    if (!m_headerPending) {
        header.recordSize = m_recordSize;
        header.count = m_count;
        header.byteSize = m_byteSize;
    }
    m_headerPending = false;
    return header;
}

void CStdArray::AdoptBlock(HGLOBAL block, const ChunkHeader& header)
{
    // Takes ownership of block, which must already be locked, and frees the one it replaces.
    if (block != m_block)
        DiscardGlobalBlock(m_block);
    m_block = block;
    m_recordSize = header.recordSize;
    m_count = header.count;
    m_byteSize = header.byteSize;
}

void CStdArray::ReadData(CFile& file)
{
    ChunkHeader header = TakePendingHeader();
    if (header.byteSize <= 0) {
        // No records follow: the count stands as read, with no data behind it.
        header.byteSize = 0;
        m_recordSize = header.recordSize;
        m_count = header.count;
        m_byteSize = 0;
        Reallocate(0);
        return;
    }
    // The records go into a new block first, so the array stays as it was until they are all in.
    HGLOBAL block = AllocGlobalBlock(static_cast<SIZE_T>(header.byteSize));
    if (!block)
        ThrowMemoryError();
    auto* data = static_cast<BYTE*>(LockGlobalBlock(block));
    CRollback discard([block] { DiscardGlobalBlock(block); });
    if (file.Read(data, static_cast<UINT>(header.byteSize)) != static_cast<UINT>(header.byteSize))
        ThrowUserError(kErrNotReadable);
    // Without this, discard would free the block at the end of the scope although m_block now
    // holds it.
    discard.Commit();
    AdoptBlock(block, header);
}

void CStdArray::WriteChunkHeader(CFile& file, DWORD tag, SHORT recordSize, SHORT count, LONG byteSize)
{
    BYTE raw[StdArrayChunk::kHeaderSize];
    StoreU32(raw + StdArrayChunk::kTagOffset, tag);
    StoreI16(raw + StdArrayChunk::kRecordSizeOffset, recordSize);
    StoreI16(raw + StdArrayChunk::kCountOffset, count);
    StoreI32(raw + StdArrayChunk::kLengthOffset, byteSize);
    file.Write(raw, sizeof raw);
}

void CStdArray::Write(CFile& file, DWORD tag) const
{
    WriteHeader(file, tag);
    WriteData(file);
}

void CStdArray::WriteHeader(CFile& file, DWORD tag) const
{
    WriteChunkHeader(file, tag, m_recordSize, m_count, m_byteSize);
}

void CStdArray::WriteData(CFile& file) const
{
    // An empty array writes only its header; the length of 0 in it makes ReadData expect no bytes.
    if (m_byteSize > 0)
        file.Write(Base(), static_cast<UINT>(m_byteSize));
}

void CStdArray::CopyFieldsTo(CStdArray& dst) const
{
    dst.m_recordSize = m_recordSize;
    dst.m_count = m_count;
    dst.m_byteSize = m_byteSize;
    // A header read into dst before the copy no longer describes it and must not steer a later
    // ReadData.
    dst.m_headerPending = false;
}

BOOL CStdArray::CopyTo(CStdArray& dst) const
{
    if (&dst == this)
        return TRUE;
    // The one step that can fail comes first, so on FALSE dst keeps its fields and records.
    if (!dst.Reallocate(m_byteSize))
        return FALSE;
    CopyFieldsTo(dst);
    if (m_byteSize > 0)
        std::memcpy(dst.Base(), Base(), static_cast<size_t>(m_byteSize));
    return TRUE;
}

std::unique_ptr<CStdArray> CStdArray::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CStdArray);
}

std::unique_ptr<CStdArray> CStdArray::Clone() const
{
    // The new object's own allocation can run out of memory like any other.
    if (AllocShouldFail())
        return nullptr;
    std::unique_ptr<CStdArray> copy = NewEmpty();
    if (!copy)
        return nullptr;
    // A subclass that does not make its own kind would hand back a copy of the wrong class.
    if (typeid(*copy) != typeid(*this)) {
        DebugTrace("Clone of an array class without its own NewEmpty");
        return nullptr;
    }
    if (!CopyTo(*copy))
        return nullptr;
    return copy;
}

void CStdArray::ForEach(RecordFn fn)
{
    // The count, the data check and the address are worked out afresh on each pass, so fn may make
    // the block move. If fn removes its own record, the next one slides into its place and is
    // passed over.
    for (int i = 0; i < m_count && HasData(i); ++i)
        fn(GetAt(i));
}

void CStdArray::ForEachArg(RecordArgFn fn, void* arg)
{
    for (int i = 0; i < m_count && HasData(i); ++i)
        fn(GetAt(i), arg);
}

void* CStdArray::FindFirst(RecordTest test)
{
    for (int i = 0; i < m_count && HasData(i); ++i) {
        // The record answered lies inside the block, so it must be used before the array next
        // changes.
        void* record = GetAt(i);
        if (test(record))
            return record;
    }
    return nullptr;
}

void* CStdArray::FindFirstArg(RecordArgTest test, void* arg)
{
    for (int i = 0; i < m_count && HasData(i); ++i) {
        void* record = GetAt(i);
        if (test(record, arg))
            return record;
    }
    return nullptr;
}
