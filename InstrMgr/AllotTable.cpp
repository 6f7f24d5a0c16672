/*
 * Keeps the spacing table the program is using as raw bytes in one static buffer, answers how much
 * room a slot gets, and moves a table to and from its chunk in a file. The buffer fills itself
 * from the built-in values on first use, and new document tables are copied from it.
 */
#include "InstrMgr/AllotTable.h"

#include <algorithm>
#include <cstring>

#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/ChunkIo.h"
#include "score/RecordIo.h"

namespace {

constexpr int kRows = 8;
constexpr int kRowSize = 8;
constexpr int kPlain = 0;
constexpr int kDotted = 2;
constexpr int kTriplet = 4;

constexpr int16_t kBuiltIn[kRows][4] = {
    { 120, 120, 120, 0 }, { 80, 100, 70, 0 }, { 60, 80, 50, 0 }, { 40, 60, 35, 0 },
    { 30, 40, 30, 0 },    { 25, 30, 25, 0 },  { 20, 25, 20, 0 }, { 0, 0, 0, 0 },
};

const DWORD kAllotTag = MakeTag("ALOT");

BYTE* CurrentTable()
{
    static BYTE table[kAllotTableSize];
    static bool made = false;
    // Only the first call fills the table. Later calls return the same bytes, so what a caller
    // writes through the pointer stays in force.
    if (!made) {
        SetBuiltInAllotTable(table);
        made = true;
    }
    return table;
}

} // namespace

BYTE* GetCurrentAllotTable()
{
    return CurrentTable();
}

void SetBuiltInAllotTable(BYTE* table)
{
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < 4; ++c) {
            StoreI16(table + r * kRowSize + 2 * c, kBuiltIn[r][c]);
        }
    }
}

void InitAllotTable(BYTE* documentTable)
{
    std::memcpy(documentTable, CurrentTable(), kAllotTableSize);
}

int GetAllotSpacing(const BYTE* table, int durationClass, bool dotted, bool triplet)
{
    const int row = std::clamp(durationClass - 1, 0, kRows - 1);
    const int column = dotted ? kDotted : triplet ? kTriplet : kPlain;
    // Class 2 dotted holds 100, which gives 100 * 120 / 20 = 600, or five spaces.
    return LoadI16(table + row * kRowSize + column) * 120 / 20;
}

void ReadAllotChunk(BYTE* table, CFile& file)
{
    const ChunkHead head = ReadChunkHead(file);
    if (head.tag != kAllotTag) {
        SkipBytes(&file, head.length);
        return;
    }
    const uint32_t known = std::min<uint32_t>(head.length, kAllotTableSize);
    BYTE bytes[kAllotTableSize];
    // The bytes go into a local buffer first, so a read that throws leaves the table unchanged.
    ReadExact(&file, bytes, known);
    SkipBytes(&file, head.length - known);
    std::memcpy(table, bytes, known);
}

void WriteAllotChunk(const BYTE* table, CFile& file)
{
    WriteChunkHead(file, kAllotTag, kAllotTableSize);
    file.Write(table, kAllotTableSize);
}
