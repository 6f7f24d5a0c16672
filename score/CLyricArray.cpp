/*
 * Loads lyric lines and brings their records into one form before they are used as objects. The
 * order is fixed: the base class reads the records, those short of their last word are lengthened
 * by a zero word, and then objects are built on them. Font numbers are not touched while reading;
 * ResolveFonts is a separate call.
 */
#include "score/CLyricArray.h"

#include <cstring>
#include <new>
#include <vector>

#include "foundation/ErrorCode.h"
#include "items/CLyricLine.h"
#include "items/LyricLineRecord.h"
#include "score/ItemRecord.h"

void CLyricArray::ReadData(CFile& file)
{
    CItemArray::ReadData(file);
    // Works on plain record bytes and replaces whole records, so it runs before objects are built
    // on them.
    AddReservedWords();
    ReconstructElements();
}

int64_t CLyricArray::FullStoredSize(int16_t textLength, int16_t runs, int16_t syllables)
{
    if (textLength <= 0) {
        return LyricLineRecord::kFixedSize;
    }
    // A text length of 5 with 1 run and 2 syllables gives 46 + 5 + 2 + 8 + 12 + 2 = 75.
    return int64_t { LyricLineRecord::kFixedSize } + textLength + 2 + int64_t { LyricLineRecord::kRunSize } * runs +
           int64_t { LyricLineRecord::kSyllableSize } * syllables + 2;
}

void CLyricArray::AddReservedWords()
{
    using namespace LyricLineRecord;
    for (int i = 0; i < m_count; ++i) {
        auto* record = static_cast<BYTE*>(GetAt(i));
        const BYTE* stored = StoredPart(record);
        const int memorySize = LoadI16(stored + ItemRecord::kSize);
        const int size = memorySize - ItemRecord::kObjectWord;
        const int16_t length = LoadI16(stored + kTextLength);
        // Only a line that holds everything its counts name but the last word is one of those; any other stays
        // as read (its parts are found only where the record holds them).
        if (length <= 0 || size < kFixedSize + length + 2) {
            continue;
        }
        // The run count sits behind the text, so it can be read only after the size check above.
        const int16_t runs = LoadI16(stored + kText + length + kRunCount);
        const int16_t syllables = LoadI16(stored + kSyllableCount);
        const int64_t full = FullStoredSize(length, runs, syllables);
        if (runs < 0 || syllables < 0 || full != size + 2 || full > ItemRecord::kMaxStoredSize) {
            continue;
        }
        // The copy is made before RemoveAt because `record` points into the array. Reinserting at
        // i keeps the line order.
        std::vector<BYTE> grown(static_cast<size_t>(memorySize) + 2, 0);
        std::memcpy(grown.data(), record, static_cast<size_t>(memorySize));
        StoreI16(StoredPart(grown.data()) + ItemRecord::kSize, static_cast<int16_t>(memorySize + 2));
        RemoveAt(i);
        if (InsertCopyAt(i, grown.data()) == nullptr) {
            ThrowMemoryError();
        }
    }
}

CScoreItem* CLyricArray::ConstructElement(void* record)
{
    return new (record) CLyricLine;
}

std::unique_ptr<CStdArray> CLyricArray::NewEmpty() const
{
    // Returns an empty pointer when memory runs out, as this allocation does not throw.
    return std::unique_ptr<CStdArray>(new (std::nothrow) CLyricArray);
}

void CLyricArray::ResolveFonts(CFontArray* table)
{
    ForEachResolveFonts(table);
}
