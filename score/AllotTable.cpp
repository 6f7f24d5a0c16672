/*
 * Works on tables as raw little-endian bytes laid out alike in memory and in the file, so a chunk
 * is read and written as a plain copy, while single values go through LoadI16 and StoreI16. The
 * built-in numbers seed the program's one current table, and that table seeds a document's own
 * copy. Lookups clamp both indexes, so a class or column out of range gives a border value.
 */
#include "score/AllotTable.h"

#include <algorithm>
#include <cstring>

#include "foundation/ChunkIo.h"
#include "foundation/RecordIo.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"

namespace {

const int16_t kBuiltIn[kAllotRows][4] = {
    { 120, 120, 120, 0 }, { 80, 100, 70, 0 }, { 60, 80, 50, 0 }, { 40, 60, 35, 0 },
    { 30, 40, 30, 0 },    { 25, 30, 25, 0 },  { 20, 25, 20, 0 }, { 0, 0, 0, 0 },
};

struct CurrentTable {
    BYTE bytes[kAllotTableSize];
    CurrentTable() { SetBuiltInAllotTable(bytes); }
};

} // namespace

void SetBuiltInAllotTable(BYTE* table)
{
    for (int row = 0; row < kAllotRows; ++row)
        for (int column = 0; column < 4; ++column)
            StoreI16(table + (row * 4 + column) * 2, kBuiltIn[row][column]);
}

BYTE* GetCurrentAllotTable()
{
    // Built on the first call. Callers get the storage itself, so a change shows in tables
    // initialised later, not in copies already made.
    static CurrentTable current;
    return current.bytes;
}

void InitAllotTable(BYTE* documentTable)
{
    std::memcpy(documentTable, GetCurrentAllotTable(), kAllotTableSize);
}

int GetAllotValue(const BYTE* table, int durationClass, int column)
{
    int row = durationClass - 1;
    row = row < 0 ? 0 : row >= kAllotRows ? kAllotRows - 1 : row;
    column = column < 0 ? 0 : column > 3 ? 3 : column;
    return LoadI16(table + (row * 4 + column) * 2);
}

int GetAllotSpacing(const BYTE* table, int durationClass, bool dotted, bool triplet)
{
    const int value = GetAllotValue(table, durationClass, dotted ? 1 : triplet ? 2 : 0);
    // Turns 1/20 into 1/120 of a space: a plain quarter, class 3, stores 60 and gives 360.
    return value * 120 / 20;
}

void ReadAllotChunk(BYTE* table, CFile& file)
{
    const ChunkHead head = ReadChunkHead(file);
    if (head.tag != MakeTag("ALOT")) {
        SkipBytes(&file, head.length);
        return;
    }
    const uint32_t known = std::min<uint32_t>(head.length, kAllotTableSize);
    BYTE bytes[kAllotTableSize];
    ReadExact(&file, bytes, known);
    SkipBytes(&file, head.length - known);
    // Copied only once the whole read is through, so a read that throws leaves the table
    // unchanged.
    std::memcpy(table, bytes, known);
}

void WriteAllotChunk(const BYTE* table, CFile& file)
{
    WriteChunkHead(file, MakeTag("ALOT"), kAllotTableSize);
    file.Write(table, kAllotTableSize);
}
