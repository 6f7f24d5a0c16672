/*
 * Holds structure records side by side in one memory block, builds a C++ object in place over each
 * record, and moves whole arrays to and from file chunks. The base class does the growing,
 * numbering, reading, writing and copying, while each concrete array supplies its tag, element
 * size and record class through virtual methods. Elements may own nested data outside the block,
 * so that data must be released, duplicated or forgotten element by element whenever the block is
 * replaced or copied. Inserting and appending can move the block, so element pointers have to be
 * fetched again afterwards.
 */
#include "score/CScoreArray.h"

#include <climits>
#include <cstring>
#include <new>

#include "foundation/CRollback.h"
#include "foundation/ErrorCode.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/RecordIo.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ItemRecord.h"

namespace {

// The file's record-size word holds the size the original 4-byte object word gives.
constexpr int kScoreArrayWordGrowth = ItemRecord::kObjectWord - ItemRecord::kStoredObjectWord;
constexpr int kPlainElementSize = ArrayItemRecord::kHeaderSize + ItemRecord::kObjectWord;

} // namespace

CScoreArray::CScoreArray()
{
    // A virtual call made here would not reach a derived class, so each concrete constructor sets
    // its own record size again.
    SetRecordSize(kPlainElementSize);
}

CScoreArray::~CScoreArray()
{
    // The derived part is already gone here, so the stride must come from m_recordSize, which
    // still holds the concrete array's size; a GetElementSize call would answer with the plain
    // one.
    DestroyElements();
}

void* CScoreArray::GetAt(int index) const
{
    BYTE* base = Base();
    return base ? base + static_cast<intptr_t>(index) * m_recordSize : nullptr;
}

SHORT CScoreArray::GetItemSize(const void* record)
{
    (void)record;
    // The record is not looked at: the answer depends on the class alone, and the stride is
    // brought back in step with it.
    m_recordSize = GetElementSize();
    return m_recordSize;
}

CScoreItem* CScoreArray::ConstructElement(void* record)
{
    return new (record) CArrayItem;
}

DWORD CScoreArray::GetElementTag() const
{
    return MakeTag("ITEM");
}

int16_t CScoreArray::GetElementSize() const
{
    return kPlainElementSize;
}

int16_t CScoreArray::StoredElementSize() const
{
    // With an 8-byte object word, a 100-byte element counts as 92 bytes in the chunk's length,
    // while the header's record-size word says 96.
    return static_cast<int16_t>(GetElementSize() - ItemRecord::kObjectWord);
}

CArrayItem* CScoreArray::NewElement(int index)
{
    m_recordSize = GetElementSize();
    // An index equal to m_count is valid and also appends.
    if (index < 0 || index > m_count) {
        index = m_count;
    }
    void* record = InsertAt(index);
    if (record == nullptr) {
        return nullptr;
    }
    // Clearing has to come before construction, since afterwards it would wipe the object word and
    // whatever the constructor set.
    std::memset(record, 0, static_cast<size_t>(m_recordSize));
    auto* element = static_cast<CArrayItem*>(ConstructElement(record));
    element->SetSize(GetElementSize());
    Renumber();
    return static_cast<CArrayItem*>(GetAt(index));
}

BOOL CScoreArray::AppendElements(int count)
{
    m_recordSize = GetElementSize();
    // The sums are made in 64 bits so that they cannot wrap before the test. For example, 32000
    // elements plus 800 gives 32800, above the 32767 a SHORT holds, and is refused.
    if (count < 0 || m_count + static_cast<int64_t>(count) > SHRT_MAX ||
        m_byteSize + static_cast<int64_t>(count) * m_recordSize > INT32_MAX) {
        return FALSE;
    }
    if (count == 0) {
        return TRUE;
    }
    const LONG grown = m_byteSize + static_cast<LONG>(count) * m_recordSize;
    if (!Reallocate(grown)) {
        return FALSE;
    }
    // The base is fetched only after the reallocation, which may have moved the block; m_byteSize
    // is still the old size and so marks the first new record.
    BYTE* first = Base() + m_byteSize;
    std::memset(first, 0, static_cast<size_t>(grown - m_byteSize));
    for (int i = 0; i < count; ++i) {
        auto* element = static_cast<CArrayItem*>(ConstructElement(first + static_cast<intptr_t>(i) * m_recordSize));
        element->SetSize(GetElementSize());
    }
    // Count and size change only once the new records are built, so a failed reallocation leaves
    // both untouched.
    m_count = static_cast<SHORT>(m_count + count);
    m_byteSize = grown;
    Renumber();
    return TRUE;
}

void CScoreArray::Renumber()
{
    for (int i = 0; i < m_count; ++i) {
        auto* element = static_cast<CArrayItem*>(GetAt(i));
        element->SetLink(static_cast<uint16_t>(i));
        // The flag is written on every element, so a former last one loses it after an append.
        element->SetLastRecord(i == m_count - 1);
    }
}

void CScoreArray::DestroyElements()
{
    // The second condition stops before a record that would reach past the block's bytes. Count
    // and block stay as they are, so a caller must replace or empty the array afterwards, or the
    // elements would be destroyed twice.
    for (int i = 0; i < m_count && (i + 1) * static_cast<LONG>(m_recordSize) <= m_byteSize; ++i) {
        static_cast<CArrayItem*>(GetAt(i))->Destroy();
    }
}

void CScoreArray::ReadArray(CFile& file, DWORD tag)
{
    BYTE raw[StdArrayChunk::kHeaderSize];
    ReadExact(&file, raw, sizeof raw);
    const DWORD readTag = LoadU32(raw + StdArrayChunk::kTagOffset);
    const SHORT count = LoadI16(raw + StdArrayChunk::kCountOffset);
    const LONG length = LoadI32(raw + StdArrayChunk::kLengthOffset);
    // Tests the header before anything is allocated: each stored record takes at least an item
    // header, and the records cannot be longer than what is left of the file.
    if ((tag != 0 && readTag != tag) || count < 0 || length < 0 ||
        static_cast<int64_t>(count) * ArrayItemRecord::kHeaderSize > length ||
        static_cast<uint64_t>(length) > BytesLeft(&file)) {
        ThrowUserError(kErrNotReadable);
    }
    const int16_t elementSize = GetElementSize();
    const LONG byteSize = static_cast<LONG>(count) * elementSize;
    // The elements are read into a block of their own, so the array stays as it was until all are in.
    HGLOBAL block = AllocGlobalBlock(static_cast<SIZE_T>(byteSize));
    if (block == nullptr) {
        ThrowMemoryError();
    }
    auto* data = static_cast<BYTE*>(LockGlobalBlock(block));
    int built = 0;
    // Runs on any exception until Commit. It sees the current value of `built`, so exactly the
    // elements constructed so far are destroyed before the block goes.
    CRollback release([&] {
        for (int i = 0; i < built; ++i) {
            reinterpret_cast<CArrayItem*>(data + static_cast<intptr_t>(i) * elementSize)->Destroy();
        }
        DiscardGlobalBlock(block);
    });
    int64_t storedBytes = 0;
    for (int i = 0; i < count; ++i) {
        BYTE* record = data + static_cast<intptr_t>(i) * elementSize;
        std::memset(record, 0, static_cast<size_t>(elementSize));
        auto* element = static_cast<CArrayItem*>(ConstructElement(record));
        element->SetSize(elementSize);
        // Counted before its Read, so an element that fails halfway is also destroyed.
        ++built;
        BYTE sizeField[2];
        ReadExact(&file, sizeField, sizeof sizeField);
        // The size is only peeked at: stepping back lets the element read its record from the
        // start.
        file.Seek(-2, CFile::current);
        storedBytes += LoadI16(sizeField);
        element->Read(&file);
    }
    // The chunk's byte length counts the records as stored; nested data follows them uncounted.
    if (storedBytes != length) {
        ThrowUserError(kErrNotReadable);
    }
    // From here the new block belongs to the array; the old elements must release their data
    // before AdoptBlock replaces the block they lie in.
    release.Commit();
    DestroyElements();
    ChunkHeader header;
    header.recordSize = elementSize;
    header.count = count;
    header.byteSize = byteSize;
    AdoptBlock(block, header);
    Renumber();
}

void CScoreArray::WriteArray(CFile& file, DWORD tag) const
{
    const int16_t elementSize = GetElementSize();
    WriteChunkHeader(file, tag, static_cast<SHORT>(elementSize - kScoreArrayWordGrowth), m_count,
                     static_cast<LONG>(m_count) * StoredElementSize());
    for (int i = 0; i < m_count; ++i) {
        static_cast<CArrayItem*>(GetAt(i))->Write(&file);
    }
}

BOOL CScoreArray::CopyTo(CStdArray& dst) const
{
    if (&dst == this) {
        return TRUE;
    }
    // The target must be an array of the same class, because the ownership hooks cast its elements
    // to this class's record type.
    auto& target = static_cast<CScoreArray&>(dst);
    target.DestroyElements();
    if (!CItemArray::CopyTo(dst)) {
        // The old elements are already released, so the count is zeroed to keep the destructor
        // from releasing them again.
        target.m_count = 0;
        target.m_byteSize = 0;
        return FALSE;
    }
    for (int i = 0; i < m_count; ++i) {
        // On failure, elements before i keep their finished copies and element i owns nothing, so
        // the target can still be destroyed without touching the source's data.
        if (!CopyOwned(GetAt(i), target.GetAt(i))) {
            // The elements not yet given their own copies still share the source's: they are cut loose.
            for (int j = i + 1; j < m_count; ++j) {
                ForgetOwned(target.GetAt(j));
            }
            return FALSE;
        }
    }
    return TRUE;
}

std::unique_ptr<CStdArray> CScoreArray::NewEmpty() const
{
    // Each concrete array overrides this to create its own class; when memory runs out the result
    // is a null pointer, not an exception.
    return std::unique_ptr<CStdArray>(new (std::nothrow) CScoreArray);
}

BOOL CScoreArray::CopyOwned(void*, void*) const
{
    return TRUE;
}

void CScoreArray::ForgetOwned(void*) const {}

// The concrete arrays: element tag, element size and record class.

CTrackArray::CTrackArray()
{
    // In this constructor the virtual call resolves to this class's own size, replacing the plain
    // size set by the base.
    SetRecordSize(GetElementSize());
}
DWORD CTrackArray::GetElementTag() const
{
    return MakeTag("TRAK");
}
int16_t CTrackArray::GetElementSize() const
{
    return TrackRecord::kMemorySize;
}
CScoreItem* CTrackArray::ConstructElement(void* record)
{
    return new (record) CTrack;
}
std::unique_ptr<CStdArray> CTrackArray::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CTrackArray);
}

CPageArray::CPageArray()
{
    SetRecordSize(GetElementSize());
}
DWORD CPageArray::GetElementTag() const
{
    return MakeTag("PAGE");
}
int16_t CPageArray::GetElementSize() const
{
    return PageRecord::kMemorySize;
}
CScoreItem* CPageArray::ConstructElement(void* record)
{
    return new (record) CPage;
}
std::unique_ptr<CStdArray> CPageArray::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CPageArray);
}

CStaffArray::CStaffArray()
{
    SetRecordSize(GetElementSize());
}
DWORD CStaffArray::GetElementTag() const
{
    return MakeTag("STAF");
}
int16_t CStaffArray::GetElementSize() const
{
    return StaffRecord::kMemorySize;
}
CScoreItem* CStaffArray::ConstructElement(void* record)
{
    return new (record) CStaff;
}
std::unique_ptr<CStdArray> CStaffArray::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CStaffArray);
}

CLineArray::CLineArray()
{
    SetRecordSize(GetElementSize());
}
DWORD CLineArray::GetElementTag() const
{
    return MakeTag("LINE");
}
int16_t CLineArray::GetElementSize() const
{
    return LineRecord::kMemorySize;
}
CScoreItem* CLineArray::ConstructElement(void* record)
{
    return new (record) CLine;
}
std::unique_ptr<CStdArray> CLineArray::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CLineArray);
}
BOOL CLineArray::CopyOwned(void* srcElement, void* dstElement) const
{
    // After the record copy both systems refer to the same staves; this gives the target its own.
    return static_cast<CLine*>(dstElement)->TakeOwnCopyOfStaves(static_cast<CLine*>(srcElement));
}
void CLineArray::ForgetOwned(void* element) const
{
    static_cast<CLine*>(element)->ForgetStaves();
}

CBarArray::CBarArray()
{
    SetRecordSize(GetElementSize());
}
DWORD CBarArray::GetElementTag() const
{
    // The tag is padded with a space to four characters.
    return MakeTag("BAR ");
}
int16_t CBarArray::GetElementSize() const
{
    return BarRecord::kMemorySize;
}
CScoreItem* CBarArray::ConstructElement(void* record)
{
    return new (record) CBar;
}
std::unique_ptr<CStdArray> CBarArray::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CBarArray);
}
BOOL CBarArray::CopyOwned(void* srcElement, void* dstElement) const
{
    return static_cast<CBar*>(dstElement)->TakeOwnCopyOfItems(static_cast<CBar*>(srcElement));
}
void CBarArray::ForgetOwned(void* element) const
{
    static_cast<CBar*>(element)->ForgetItems();
}

CTrkBarArray::CTrkBarArray()
{
    SetRecordSize(GetElementSize());
}
DWORD CTrkBarArray::GetElementTag() const
{
    return MakeTag("BDAT");
}
int16_t CTrkBarArray::GetElementSize() const
{
    return TrkBarRecord::kMemorySize;
}
CScoreItem* CTrkBarArray::ConstructElement(void* record)
{
    return new (record) CTrkBar;
}
std::unique_ptr<CStdArray> CTrkBarArray::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CTrkBarArray);
}
BOOL CTrkBarArray::CopyOwned(void* srcElement, void* dstElement) const
{
    auto* target = static_cast<CTrkBar*>(dstElement);
    // The copied record still refers to the source's buffer, so it is dropped without being freed
    // before the clone is made.
    target->ReleaseBuffer(false);
    return static_cast<CTrkBar*>(srcElement)->CloneInto(target) ? TRUE : FALSE;
}
void CTrkBarArray::ForgetOwned(void* element) const
{
    static_cast<CTrkBar*>(element)->ReleaseBuffer(false);
}
