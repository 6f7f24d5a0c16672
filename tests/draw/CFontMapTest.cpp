// The music-font map's chunk: written and read back byte for byte (reserved fields included), a short chunk read
// for its length with the rest at a new map's defaults, a longer one read for the map and the rest skipped, a
// foreign chunk skipped whole, a chunk running past the file refused.
#include <gtest/gtest.h>

#include "draw/CFontMap.h"
#include "draw/DrawSettings.h"
#include "foundation/ErrorCode.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "tests/support/TaggedChunk.h"

#include <vector>

namespace {

// A map whose every byte is set, reserved ones too.
CFontMap PatternedMap()
{
    CFontMap map;
    for (int i = 0; i < CFontMap::kSize; ++i)
        map.Bytes()[i] = static_cast<BYTE>(i * 7 + 3);
    return map;
}

} // namespace

TEST(CFontMap, ANewMapStartsFromTheDefaultMusicFontWithNoEntries)
{
    const DefaultFonts saved = GetDefaultFonts();
    GetDefaultFonts().defaultMusic = FontSpec { 17, 24, 0, 0 };
    const CFontMap map;
    EXPECT_EQ(map.GetFont(), 17);
    EXPECT_EQ(map.GetPointSize(), 24);
    EXPECT_EQ(LoadU32(map.Bytes() + CFontMap::kReserved), 0u);
    for (int i = CFontMap::kEntries; i < CFontMap::kSize; ++i)
        ASSERT_EQ(map.Bytes()[i], 0) << i;
    GetDefaultFonts() = saved;
}

TEST(CFontMap, EntriesLieAtTheirStoredOffsets)
{
    CFontMap map;
    map.SetEntry(255, FontMapEntry { 1, 9, 0x1234, -2, 300, -400 });
    const BYTE* e = map.Bytes() + 8 + 10 * 255;
    EXPECT_EQ(e[0], 1);
    EXPECT_EQ(e[1], 9);
    EXPECT_EQ(LoadU16(e + 2), 0x1234);
    EXPECT_EQ(LoadI16(e + 4), -2);
    EXPECT_EQ(LoadI16(e + 6), 300);
    EXPECT_EQ(LoadI16(e + 8), -400);
    const FontMapEntry back = map.GetEntry(255);
    EXPECT_EQ(back.code, 0x1234);
    EXPECT_EQ(back.dy, -400);
    EXPECT_EQ(map.GetEntry(254).mapped, 0);
}

TEST(CFontMap, RoundTripsAllItsBytes)
{
    const CFontMap map = PatternedMap();
    CMemFile out;
    map.Write(out);
    ASSERT_EQ(out.Data().size(), 8u + 2568u);
    EXPECT_EQ(std::memcmp(out.Data().data(), "FMAP", 4), 0);
    EXPECT_EQ(LoadU32(out.Data().data() + 4), 2568u);
    CMemFile in(out.Data());
    CFontMap read;
    read.Read(in);
    EXPECT_EQ(std::memcmp(read.Bytes(), map.Bytes(), CFontMap::kSize), 0);
    CMemFile again;
    read.Write(again);
    EXPECT_EQ(again.Data(), out.Data());
}

TEST(CFontMap, ChunksOfOtherLengthsAndTags)
{
    const CFontMap pattern = PatternedMap();
    const std::vector<BYTE> body(pattern.Bytes(), pattern.Bytes() + CFontMap::kSize);
    const std::vector<BYTE> next { 'N', 'E', 'X', 'T' };

    // Short: what is there is read, the rest keeps a new map's values, and the file goes on after the chunk.
    {
        std::vector<BYTE> file = TaggedChunk("FMAP", std::vector<BYTE>(body.begin(), body.begin() + 100), 100);
        file.insert(file.end(), next.begin(), next.end());
        CMemFile in(file);
        CFontMap map;
        const CFontMap fresh;
        map.Read(in);
        EXPECT_EQ(std::memcmp(map.Bytes(), body.data(), 100), 0);
        EXPECT_EQ(std::memcmp(map.Bytes() + 100, fresh.Bytes() + 100, CFontMap::kSize - 100), 0);
        EXPECT_EQ(in.GetPosition(), 108u);
    }
    // Longer: the map's bytes, the rest skipped.
    {
        std::vector<BYTE> longer = body;
        longer.insert(longer.end(), 32, 0xEE);
        std::vector<BYTE> file = TaggedChunk("FMAP", longer, static_cast<uint32_t>(longer.size()));
        file.insert(file.end(), next.begin(), next.end());
        CMemFile in(file);
        CFontMap map;
        map.Read(in);
        EXPECT_EQ(std::memcmp(map.Bytes(), body.data(), CFontMap::kSize), 0);
        EXPECT_EQ(in.GetPosition(), 8u + 2568u + 32u);
    }
    // Another tag: skipped whole, the map as it was.
    {
        CMemFile in(TaggedChunk("XMAP", body, CFontMap::kSize));
        CFontMap map;
        const CFontMap fresh;
        map.Read(in);
        EXPECT_EQ(std::memcmp(map.Bytes(), fresh.Bytes(), CFontMap::kSize), 0);
        EXPECT_EQ(in.GetPosition(), 8u + 2568u);
    }
    // Running past the file: refused, the map as it was.
    {
        CMemFile in(TaggedChunk("FMAP", std::vector<BYTE>(body.begin(), body.begin() + 50), 2568));
        CFontMap map;
        const CFontMap fresh;
        SetErrorCode(kErrNone);
        EXPECT_THROW(map.Read(in), CUserException);
        EXPECT_EQ(GetErrorCode(), kErrNotReadable);
        EXPECT_EQ(std::memcmp(map.Bytes(), fresh.Bytes(), CFontMap::kSize), 0);
    }
}
