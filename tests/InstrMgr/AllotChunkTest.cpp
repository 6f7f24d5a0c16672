// The document's allotment table as its "ALOT" chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/AllotTable.h"

namespace {

using Bytes = std::vector<BYTE>;

// The header overwrites the first 8 fill bytes. The trailing NEXT is not counted in `length`, so a
// reader that stops exactly at the chunk's end gets it as its next four bytes.
Bytes FilledChunk(const char* tag, uint32_t length, BYTE fill)
{
    Bytes b(8 + length, fill);
    std::memcpy(b.data(), tag, 4);
    StoreU32(b.data() + 4, length);
    b.insert(b.end(), { 'N', 'E', 'X', 'T' });
    return b;
}

TEST(AllotChunk, ReadsSixtyFourBytesAndSkipsTheRest)
{
    struct Case {
        const char* name;
        Bytes file;
        BYTE first, last;
    };
    BYTE builtIn[kAllotTableSize];
    SetBuiltInAllotTable(builtIn);
    // With 80 bytes, 16 are left over to skip. With 10, only table[0] to table[9] are replaced, so
    // table[63] keeps its built-in value. A foreign tag leaves the table alone, yet its payload is
    // still consumed.
    const std::vector<Case> cases = {
        { "64 bytes", FilledChunk("ALOT", 64, 0x11), 0x11, 0x11 },
        { "80 bytes", FilledChunk("ALOT", 80, 0x12), 0x12, 0x12 },
        { "shorter chunk", FilledChunk("ALOT", 10, 0x13), 0x13, builtIn[63] },
        { "another tag", FilledChunk("ALOX", 64, 0x14), builtIn[0], builtIn[63] },
    };
    for (const Case& c : cases) {
        CMemFile file(c.file);
        BYTE table[kAllotTableSize];
        SetBuiltInAllotTable(table);
        ReadAllotChunk(table, file);
        EXPECT_EQ(table[0], c.first) << c.name;
        EXPECT_EQ(table[63], c.last) << c.name;
        BYTE next[4];
        ASSERT_EQ(file.Read(next, 4), 4u) << c.name;
        EXPECT_EQ(std::memcmp(next, "NEXT", 4), 0) << c.name;
    }
    Bytes cut = FilledChunk("ALOT", 64, 0);
    // The header still promises 64 bytes but only 30 - 8 = 22 follow. Running out of file throws,
    // unlike a chunk that declares a short length.
    cut.resize(30);
    CMemFile file(cut);
    BYTE table[kAllotTableSize] {};
    EXPECT_THROW(ReadAllotChunk(table, file), CUserException);
}

TEST(AllotChunk, WritesTagLengthAndTable)
{
    BYTE table[kAllotTableSize];
    SetBuiltInAllotTable(table);
    CMemFile file;
    WriteAllotChunk(table, file);
    // 4 tag bytes + 4 length bytes + 64 table bytes; the stored length leaves out the header.
    ASSERT_EQ(file.Data().size(), 72u);
    EXPECT_EQ(std::memcmp(file.Data().data(), "ALOT", 4), 0);
    EXPECT_EQ(LoadU32(file.Data().data() + 4), 64u);
    EXPECT_EQ(std::memcmp(file.Data().data() + 8, table, kAllotTableSize), 0);
}

} // namespace
