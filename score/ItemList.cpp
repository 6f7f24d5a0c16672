#include "score/ItemList.h"

#include <cstring>
#include <memory>

#include "foundation/ErrorCode.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/RecordIo.h"
#include "items/BeamRecord.h"
#include "items/BeatChartRecord.h"
#include "items/CBend.h"
#include "items/LyricLineRecord.h"
#include "items/NoteRecord.h"
#include "items/SuffixRecord.h"
#include "platform/file/CFile.h"
#include "score/CItemBuffer.h"
#include "score/CScoreItem.h"
#include "score/ItemFactory.h"
#include "score/ItemTypes.h"

namespace {

struct ItemListFreeMemDeleter {
    void operator()(BYTE* p) const { FreeMem(p); }
};
using TempBlock = std::unique_ptr<BYTE[], ItemListFreeMemDeleter>;

TempBlock AllocTemp(uint32_t bytes)
{
    // A zero-byte list still gets a block, so a null answer always means memory ran out.
    TempBlock block(static_cast<BYTE*>(AllocMem(bytes > 0 ? bytes : 1)));
    if (!block) {
        ThrowMemoryError();
    }
    return block;
}

// Smallest stored record the kind can have: the size its constructor gives, or its fixed part for kinds
// that grow with their contents.
int MinStoredSize(BYTE type, BYTE subtype)
{
    switch (type) {
    case kBeatChartItem:
        return BeatChartRecord::kSlots;
    case kLyricLineItem:
        return LyricLineRecord::kFixedSize;
    case kSuffixItem:
        return SuffixRecord::kElements;
    default:
        break;
    }
    const int tableSize = GetStoredItemSize(type, subtype);
    return tableSize > 0 ? tableSize : BarItemRecord::kHeaderSize;
}

// The marks of a note or rest from `offset` on must lie inside the record.
bool MarksFit(const BYTE* stored, int size, int offset)
{
    const int count = (LoadU8(stored + NoteRecord::kValue) & NoteRecord::kMarkCountMask) >> NoteRecord::kMarkCountShift;
    for (int i = 0; i < count; ++i) {
        if (offset + MarkRecord::kHeaderSize > size) {
            return false;
        }
        const int markSize = LoadI16(stored + offset + MarkRecord::kSize);
        if (markSize < MarkRecord::kHeaderSize || offset + markSize > size) {
            return false;
        }
        offset += markSize;
    }
    return true;
}

// The points of a bend or the changes of a pedal must lie inside the record.
bool BendPointsFit(const BYTE* stored, int size)
{
    return CBend::PointCountFits(LoadI16(stored + BendRecord::kPointCount), size);
}

} // namespace

bool ListAcceptsKind(ItemListKind list, BYTE type)
{
    switch (list) {
    case ItemListKind::pageTexts:
        return type == kPageTextItem;
    case ItemListKind::lyricLines:
        return type == kLyricLineItem;
    case ItemListKind::chordSuffixes:
        return type == kSuffixItem;
    case ItemListKind::measureItems:
    case ItemListKind::trackMeasureItems:
        break;
    }
    switch (type) {
    case kPageItem:
    case kLineItem:
    case kStaffItem:
    case kTrackItem:
    case kTrkBarItem:
    case kBarItemType:
    case kPageTextItem:
    case kLyricLineItem:
    // A chord suffix is no bar item: it has no time or position in a measure.
    case kSuffixItem:
        return false;
    // Notes, rests, raw notes and the end record belong to a track.
    case kNoteItem:
    case kRestItem:
    case kRawNoteItem:
    case kEndItem:
        return list == ItemListKind::trackMeasureItems;
    default:
        return true;
    }
}

bool IsSoundStoredRecord(const BYTE* stored, int size)
{
    if (size < ItemRecord::kHeaderSize || size > ItemRecord::kMaxStoredSize) {
        return false;
    }
    const BYTE type = LoadU8(stored + ItemRecord::kType);
    const BYTE subtype = size > BarItemRecord::kSubtype ? LoadU8(stored + BarItemRecord::kSubtype) : 0;
    if (size < MinStoredSize(type, subtype)) {
        return false;
    }
    switch (type) {
    case kNoteItem:
    case kRawNoteItem: {
        const int heads = LoadU8(stored + NoteRecord::kHeadCount);
        const int marks = NoteRecord::kHeads + NoteRecord::kHeadSize * heads;
        return heads >= 1 && marks <= size && MarksFit(stored, size, marks);
    }
    case kRestItem:
        return MarksFit(stored, size, NoteRecord::kRestFixedSize);
    case kBeatChartItem: {
        const int count = LoadI16(stored + BeatChartRecord::kCount);
        return count >= 0 && BeatChartRecord::kSlots + BeatChartRecord::kSlotSize * count <= size;
    }
    case kBendItem:
    case kPedalItem:
        return BendPointsFit(stored, size);
    case kSuffixItem:
        // Exactly its elements, tones that fit their field and a root that is a pitch class: drawing and chord
        // codes read the record by these counts.
        return size == SuffixRecord::kElements +
                           SuffixRecord::Element::kSize * LoadU8(stored + SuffixRecord::kElementCount) &&
               LoadU8(stored + SuffixRecord::kToneCount) <= SuffixRecord::kMaxTones &&
               LoadU8(stored + SuffixRecord::kRootOffset) <= 11;
    case kBeamItem: {
        // At least the primary, and every segment inside the record.
        const int segments = LoadU8(stored + BeamRecord::kSegmentCount);
        return segments >= 1 && BeamRecord::kSegments + BeamRecord::kSegmentSize * segments <= size;
    }
    default:
        return true;
    }
}

int32_t CheckStoredItems(const BYTE* stored, uint32_t bytes, int16_t count, ItemListKind list)
{
    uint32_t offset = 0;
    int32_t records = 0;
    while (count < 0 || records < count) {
        if (offset + ItemRecord::kHeaderSize > bytes) {
            return -1;
        }
        const int size = LoadI16(stored + offset + ItemRecord::kSize);
        if (size < ItemRecord::kHeaderSize || offset + static_cast<uint32_t>(size) > bytes ||
            !ListAcceptsKind(list, LoadU8(stored + offset + ItemRecord::kType)) ||
            !IsSoundStoredRecord(stored + offset, size)) {
            return -1;
        }
        const bool isEnd = LoadU8(stored + offset + ItemRecord::kType) == ItemRecord::kEndType;
        offset += static_cast<uint32_t>(size);
        ++records;
        if (count < 0 && isEnd) {
            break;
        }
        if (records > 32767) {
            return -1;
        }
    }
    // A list ends with its last record: nothing may follow it.
    return offset == bytes ? records : -1;
}

uint32_t UnpackItems(const BYTE* stored, BYTE* memory, int16_t count)
{
    uint32_t written = 0;
    for (int i = 0; i < count; ++i) {
        const int16_t size = LoadI16(stored + ItemRecord::kSize);
        BYTE* dest = memory + written;
        std::memmove(StoredPart(dest), stored, static_cast<size_t>(size));
        CreateItem(LoadU8(stored + ItemRecord::kType), dest);
        const int16_t memorySize = static_cast<int16_t>(size + ItemRecord::kObjectWord);
        StoreI16(StoredPart(dest) + ItemRecord::kSize, memorySize);
        stored += size;
        written += static_cast<uint32_t>(memorySize);
    }
    return written;
}

uint32_t PackItems(const BYTE* memory, BYTE* stored, int16_t count)
{
    uint32_t written = 0;
    for (int i = 0; i < count; ++i) {
        const int16_t memorySize = LoadI16(StoredPart(memory) + ItemRecord::kSize);
        const int16_t size = static_cast<int16_t>(memorySize - ItemRecord::kObjectWord);
        BYTE* dest = stored + written;
        std::memmove(dest, StoredPart(memory), static_cast<size_t>(size));
        StoreI16(dest + ItemRecord::kSize, size);
        memory += memorySize;
        written += static_cast<uint32_t>(size);
    }
    return written;
}

void ReadItemList(CFile* file, CItemBuffer& dest, int16_t count, ItemListKind list)
{
    BYTE lengthField[4];
    ReadExact(file, lengthField, sizeof lengthField);
    const uint32_t bytes = LoadU32(lengthField);
    if (bytes > BytesLeft(file)) {
        ThrowUserError(kErrNotReadable);
    }
    TempBlock temp = AllocTemp(bytes);
    ReadExact(file, temp.get(), bytes);
    const int32_t records = CheckStoredItems(temp.get(), bytes, count, list);
    if (records < 0) {
        ThrowUserError(kErrNotReadable);
    }
    const uint64_t memoryBytes = bytes + static_cast<uint64_t>(ItemRecord::kObjectWord) * records;
    if (!dest.SetSize(static_cast<uint32_t>(memoryBytes))) {
        ThrowMemoryError();
    }
    UnpackItems(temp.get(), dest.GetData(), static_cast<int16_t>(records));
}

void ClearSelectionMarks(BYTE* memory, int16_t count)
{
    for (int i = 0; i < count; ++i) {
        auto* item = reinterpret_cast<CScoreItem*>(memory);
        item->Deselect();
        memory += item->GetSize();
    }
}

void WriteItemList(CFile* file, const BYTE* memory, int16_t count)
{
    uint32_t memoryBytes = 0;
    int records = 0;
    for (const BYTE* p = memory; count < 0 || records < count;) {
        const int16_t size = LoadI16(StoredPart(p) + ItemRecord::kSize);
        if (size < BarItemRecord::kEndMemorySize) {
            break;
        }
        memoryBytes += static_cast<uint32_t>(size);
        ++records;
        const bool isEnd = LoadU8(StoredPart(p) + ItemRecord::kType) == ItemRecord::kEndType;
        p += size;
        if (count < 0 && isEnd) {
            break;
        }
    }
    TempBlock temp = AllocTemp(memoryBytes);
    // A track measure without a buffer yet has no records to copy.
    if (memoryBytes > 0) {
        std::memcpy(temp.get(), memory, memoryBytes);
    }
    // The copies carry the live records' object words, so each one deselects itself.
    ClearSelectionMarks(temp.get(), static_cast<int16_t>(records));
    const uint32_t bytes = PackItems(temp.get(), temp.get(), static_cast<int16_t>(records));
    BYTE lengthField[4];
    StoreU32(lengthField, bytes);
    file->Write(lengthField, sizeof lengthField);
    file->Write(temp.get(), bytes);
}
