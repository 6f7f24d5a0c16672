// The document font table, the music-font map chunk and the printer settings chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/CFontArray.h"
#include "draw/CFontMap.h"
#include "draw/CPaper.h"
#include "draw/CPrinterSetup.h"
#include "foundation/ErrorCode.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "tests/support/TaggedChunk.h"

namespace {

using Bytes = std::vector<BYTE>;

TEST(FontTable, KeepsNumbersWithTheirFacesAndReadsOnlyWholeRecords)
{
    CFontArray table;
    EXPECT_EQ(table.GetRecordSize(), FontRecord::kSize);
    EXPECT_EQ(table.AddFont(4, "Times New Roman"), 0);
    // The answer is the entry's position, not its font number. Of the 40 letters 31 remain, since
    // the 32-byte face field also holds the terminator.
    EXPECT_EQ(table.AddFont(7, std::string(40, 'f').c_str()), 1);
    EXPECT_EQ(table.FindNumber(7), 1);
    EXPECT_EQ(table.FindNumber(5), -1);
    char face[64];
    table.GetFaceName(1, face, sizeof face);
    EXPECT_EQ(std::string(face), std::string(31, 'f')) << "cut to its field";
    table.GetFaceName(9, face, sizeof face);
    EXPECT_STREQ(face, "");

    CMemFile file;
    // The records begin 12 bytes into the written chunk, so the offset used next is the face field
    // of the second record. Filling all of it overwrites the terminator.
    table.Write(file, MakeTag("FNTS"));
    // A face that fills its field without a terminator is read no further than the field.
    std::memset(file.Data().data() + 12 + FontRecord::kSize + FontRecord::kFace, 'g', FontRecord::kFaceSize);
    // Writing left the file position at the end, so reading has to start over from the beginning.
    file.SeekToBegin();
    CFontArray read;
    read.Read(file);
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetFontNumber(0), 4);
    read.GetFaceName(1, face, sizeof face);
    EXPECT_EQ(std::string(face), std::string(32, 'g'));

    // A bare 12-byte header: the record size is at offset 4 and the count at 6, claiming three
    // records that do not follow. The failed read must leave the two entries loaded earlier in
    // place.
    Bytes counted(12, 0);
    StoreI16(counted.data() + 4, FontRecord::kSize);
    StoreI16(counted.data() + 6, 3);
    CMemFile withoutRecords(counted);
    EXPECT_THROW(read.Read(withoutRecords), CUserException) << "a count without its records";
    EXPECT_EQ(read.GetCount(), 2);
}

TEST(FontMapChunk, ReadsNoFurtherThanItsChunk)
{
    struct Case {
        const char* name;
        Bytes file;
        BYTE firstByte;
        BYTE lastByte;
    };
    Bytes whole(CFontMap::kSize, 0x22);
    Bytes longer(CFontMap::kSize + 10, 0x33);
    // A chunk of 100 bytes fills only the front of the map, which is why the last byte is expected
    // to be 0.
    Bytes shorter(100, 0x44);
    const std::vector<Case> cases = {
        { "whole map", TaggedChunk("FMAP", whole, CFontMap::kSize), 0x22, 0x22 },
        { "longer chunk", TaggedChunk("FMAP", longer, CFontMap::kSize + 10), 0x33, 0x33 },
        { "shorter chunk", TaggedChunk("FMAP", shorter, 100), 0x44, 0x00 },
        // A map left as it was holds a new map's bytes: the default music font's number first.
        { "another tag", TaggedChunk("XMAP", whole, CFontMap::kSize), CFontMap().Bytes()[0], 0x00 },
    };
    for (const Case& c : cases) {
        Bytes file = c.file;
        // The marker shows where reading stopped: the 10 surplus bytes of the longer chunk and the
        // whole body of a chunk with another tag must have been skipped to reach it.
        file.insert(file.end(), { 'N', 'E', 'X', 'T' });
        CMemFile memFile(file);
        CFontMap map;
        map.Read(memFile);
        EXPECT_EQ(map.Bytes()[0], c.firstByte) << c.name;
        EXPECT_EQ(map.Bytes()[CFontMap::kSize - 1], c.lastByte) << c.name;
        BYTE next[4];
        ASSERT_EQ(memFile.Read(next, 4), 4u) << c.name;
        EXPECT_EQ(std::memcmp(next, "NEXT", 4), 0) << c.name << ": the next chunk is where it was";
    }
    // The header promises a full map but only 10 bytes follow, which must throw instead of passing
    // for a short chunk.
    CMemFile cut(TaggedChunk("FMAP", Bytes(10, 0), CFontMap::kSize));
    CFontMap map;
    EXPECT_THROW(map.Read(cut), CUserException);

    CMemFile out;
    map.Write(out);
    // Eight bytes precede the map, the tag and then the length at offset 4, and that length counts
    // the map alone.
    EXPECT_EQ(out.Data().size(), 8u + CFontMap::kSize);
    EXPECT_EQ(LoadU32(out.Data().data() + 4), static_cast<uint32_t>(CFontMap::kSize));
}

TEST(PrinterSetupChunk, KeepsSettingsOfARecordsLengthAndWritesNothingWithoutAny)
{
    Bytes settings(DeviceModeRecord::kMinSize, 0);
    std::memcpy(settings.data(), "Office Laser 5", 14);
    // Offset 36 holds the record's own length, here equal to the bytes supplied. The nonzero last
    // byte makes a record cut short or padded with zeros show up in the comparisons.
    StoreU16(settings.data() + 36, DeviceModeRecord::kMinSize);
    settings.back() = 0x5A;
    CMemFile in(TaggedChunk("RPNT", settings, static_cast<uint32_t>(settings.size())));
    CPrinterSetup printer;
    EXPECT_EQ(printer.ReadChunk(in), 1) << "stored settings of a printer not installed are not applied";
    EXPECT_EQ(printer.Bytes(), settings);
    CMemFile out;
    printer.WriteChunk(out);
    EXPECT_EQ(out.Data(), TaggedChunk("RPNT", settings, static_cast<uint32_t>(settings.size())));

    CPrinterSetup none;
    CMemFile empty;
    none.WriteChunk(empty);
    EXPECT_TRUE(empty.Data().empty()) << "no settings, no chunk";
}

TEST(Paper, PrintableAreaInPoints)
{
    // A new paper is 612 points wide with 36 points, half an inch, kept free at the left and
    // right, so the right limit is 612 - 36 = 576.
    CPaper paper;
    RECT rect;
    paper.GetPrintableRect(rect);
    EXPECT_EQ(rect.left, 36);
    EXPECT_EQ(rect.top, 36);
    EXPECT_EQ(rect.right, 576);
    EXPECT_EQ(rect.bottom, 756);
    EXPECT_EQ(paper.GetWidth(), 612);
}

} // namespace
