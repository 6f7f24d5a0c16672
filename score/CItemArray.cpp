#include "score/CItemArray.h"

#include <cstring>
#include <memory>
#include <new>

#include "foundation/CRollback.h"
#include "foundation/ErrorCode.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/RecordIo.h"
#include "platform/file/CFile.h"
#include "score/CScoreItem.h"
#include "score/ItemList.h"
#include "score/ItemRecord.h"

namespace {

struct FreeMemDeleter {
    void operator()(BYTE* p) const { FreeMem(p); }
};

// The file's record-size word holds the size the original 4-byte object word gives.
constexpr int kWordGrowth = ItemRecord::kObjectWord - ItemRecord::kStoredObjectWord;

SHORT RecordSizeToFile(SHORT memorySize)
{
    return memorySize > kWordGrowth ? static_cast<SHORT>(memorySize - kWordGrowth) : memorySize;
}

SHORT RecordSizeFromFile(SHORT fileSize)
{
    return fileSize > 0 ? static_cast<SHORT>(fileSize + kWordGrowth) : fileSize;
}

} // namespace

void* CItemArray::GetAt(int index) const
{
    BYTE* base = Base();
    if (base == nullptr) {
        return nullptr;
    }
    LONG offset = 0;
    for (int i = 0; i < index; ++i) {
        if (offset + ItemRecord::kObjectWord + ItemRecord::kHeaderSize > m_byteSize) {
            return base + m_byteSize;
        }
        const int16_t size = RecordSize(base + offset);
        // A walk never leaves the records' bytes.
        if (size <= ItemRecord::kObjectWord || offset + size > m_byteSize) {
            return base + m_byteSize;
        }
        offset += size;
    }
    return base + offset;
}

SHORT CItemArray::GetItemSize(const void* record)
{
    m_recordSize = RecordSize(record);
    return m_recordSize;
}

BOOL CItemArray::ValidateHeader(SHORT recordSize, SHORT count, LONG length) const
{
    (void)recordSize;
    if (count < 0 || length < 0) {
        return FALSE;
    }
    // Every record has at least its header.
    return static_cast<int64_t>(count) * ItemRecord::kHeaderSize <= length ? TRUE : FALSE;
}

void CItemArray::ReadHeader(CFile& file)
{
    CStdArray::ReadHeader(file);
    ChunkHeader& header = PendingHeader();
    const int64_t memoryBytes =
        static_cast<int64_t>(header.byteSize) + int64_t { ItemRecord::kObjectWord } * header.count;
    if (memoryBytes > INT32_MAX) {
        TakePendingHeader();
        ThrowUserError(kErrNotReadable);
    }
    header.byteSize = static_cast<LONG>(memoryBytes);
    header.recordSize = RecordSizeFromFile(header.recordSize);
}

void CItemArray::ReadData(CFile& file)
{
    ChunkHeader header = TakePendingHeader();
    const uint32_t stored = static_cast<uint32_t>(header.byteSize - ItemRecord::kObjectWord * header.count);
    std::unique_ptr<BYTE[], FreeMemDeleter> temp(static_cast<BYTE*>(AllocMem(stored > 0 ? stored : 1)));
    if (!temp) {
        ThrowMemoryError();
    }
    // The records go into a new block, so the array stays as it was until they are all in.
    HGLOBAL block = AllocGlobalBlock(static_cast<SIZE_T>(header.byteSize));
    if (block == nullptr) {
        ThrowMemoryError();
    }
    auto* data = static_cast<BYTE*>(LockGlobalBlock(block));
    SetErrorCode(kErrNone);
    CRollback discard([block] { DiscardGlobalBlock(block); });
    ReadExact(&file, temp.get(), stored);
    if (CheckStoredItems(temp.get(), stored, header.count, ListKind()) != header.count) {
        ThrowUserError(kErrNotReadable);
    }
    discard.Commit();
    UnpackItems(temp.get(), data, header.count);
    // A lyric line carries no selection mark: built by its type code it would be taken for a measure item, whose
    // flags lie where the line keeps its verse.
    if (ListKind() != ItemListKind::lyricLines) {
        ClearSelectionMarks(data, header.count);
    }
    AdoptBlock(block, header);
}

void CItemArray::WriteHeader(CFile& file, DWORD tag) const
{
    WriteChunkHeader(file, tag, RecordSizeToFile(m_recordSize), m_count,
                     m_byteSize - ItemRecord::kObjectWord * m_count);
}

void CItemArray::WriteData(CFile& file) const
{
    const LONG stored = m_byteSize - ItemRecord::kObjectWord * m_count;
    if (stored <= 0) {
        return;
    }
    std::unique_ptr<BYTE[], FreeMemDeleter> temp(static_cast<BYTE*>(AllocMem(static_cast<size_t>(m_byteSize))));
    if (!temp) {
        ThrowMemoryError();
    }
    // Selection marks never reach the file: the copies carry the live records' object words, so each one
    // deselects itself, and the live records keep theirs.
    std::memcpy(temp.get(), Base(), static_cast<size_t>(m_byteSize));
    ClearSelectionMarks(temp.get(), m_count);
    PackItems(temp.get(), temp.get(), m_count);
    file.Write(temp.get(), static_cast<UINT>(stored));
}

void CItemArray::ReconstructElements()
{
    for (int i = 0; i < m_count; ++i) {
        void* record = GetAt(i);
        if (BlockOffset(record) < 0 || BlockOffset(record) >= m_byteSize) {
            break;
        }
        const int16_t size = RecordSize(record);
        ConstructElement(record);
        StoreI16(StoredPart(record) + ItemRecord::kSize, size);
    }
}

CScoreItem* CItemArray::ConstructElement(void* record)
{
    return new (record) CScoreItem;
}

void CItemArray::ForEachResolveFonts(CFontArray* table)
{
    for (int i = 0; i < m_count; ++i) {
        void* record = GetAt(i);
        if (BlockOffset(record) < 0 || BlockOffset(record) >= m_byteSize) {
            break;
        }
        static_cast<CScoreItem*>(record)->ResolveFonts(table);
    }
}

std::unique_ptr<CStdArray> CItemArray::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CItemArray);
}
