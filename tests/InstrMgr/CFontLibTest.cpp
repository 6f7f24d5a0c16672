// The music-font map library: one entry per code with the faces in its fonts table, files that hold anything but
// 256 ten-byte entries refused with the library unchanged, and whole maps exchanged with the map being edited.
#include "tests/draw/ArtistTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "InstrMgr/CFontLib.h"
#include "draw/AppFontTable.h"
#include "draw/CFontArray.h"
#include "draw/CFontMap.h"
#include "draw/DrawSettings.h"
#include "foundation/ErrorCode.h"
#include "foundation/ResString.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/font/FontService.h"
#include "tests/InstrMgr/LibraryTestSupport.h"

namespace {

using namespace librarytest;

// Lists the face names in the order of the library's fonts table.
std::vector<std::string> Faces(const CLibrary& library)
{
    std::vector<std::string> faces;
    for (int i = 0; i < library.GetFonts()->GetCount(); ++i) {
        // One byte longer than a face and zeroed, so a name that fills the whole field still ends
        // in a zero.
        char face[FontRecord::kFaceSize + 1] = {};
        library.GetFonts()->GetFaceName(i, face, sizeof face);
        faces.push_back(face);
    }
    return faces;
}

// An "FMAP" file: the entry chunk as stated (record size, count, the given entry bytes) and, when faces are given,
// a font chunk naming them by the numbers given.
Bytes FontMapFile(int recordSize, int count, const Bytes& entries,
                  const std::vector<std::pair<int16_t, std::string>>& faces = {})
{
    // The kind and two bytes come first, then the chunk: its tag at 6, the record size at 10, the
    // count at 12 and the data length at 14. Entries start at 18.
    Bytes bytes { 'F', 'M', 'A', 'P', 16, 0, 'A', 'R', 'R', 'Y', 0, 0, 0, 0, 0, 0, 0, 0 };
    StoreI16(bytes.data() + 10, static_cast<int16_t>(recordSize));
    StoreI16(bytes.data() + 12, static_cast<int16_t>(count));
    // The length is that of the bytes really given, not record size times count, so a test can
    // build a file whose numbers disagree.
    StoreI32(bytes.data() + 14, static_cast<int32_t>(entries.size()));
    bytes.insert(bytes.end(), entries.begin(), entries.end());
    if (!faces.empty()) {
        // The chunk header has the same order after its tag: record size at 4, count at 6, length
        // at 8, with the records from 12.
        Bytes chunk { 'F', 'N', 'T', 'S', 0, 0, 0, 0, 0, 0, 0, 0 };
        StoreI16(chunk.data() + 4, FontRecord::kSize);
        StoreI16(chunk.data() + 6, static_cast<int16_t>(faces.size()));
        StoreI32(chunk.data() + 8, static_cast<int32_t>(faces.size() * FontRecord::kSize));
        for (const auto& [number, face] : faces) {
            Bytes record(FontRecord::kSize, 0);
            StoreI16(record.data(), number);
            // std::string::copy writes no terminator. Stopping one byte short of the field leaves
            // the last zero of the cleared record to end the name.
            face.copy(reinterpret_cast<char*>(record.data() + FontRecord::kFace), FontRecord::kFaceSize - 1);
            chunk.insert(chunk.end(), record.begin(), record.end());
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

// The 2560 entry bytes with code `code` redirected to character `character` of font `face`, moved by dx, dy.
Bytes EntriesWith(int code, int character, int16_t face, int16_t dx, int16_t dy)
{
    Bytes entries(CFontMap::kEntryCount * CFontMap::kEntrySize, 0);
    // Entries lie in code order, ten bytes each, so code 65 starts at byte 650.
    BYTE* e = entries.data() + code * CFontMap::kEntrySize;
    e[CFontMap::kEntryMapped] = 1;
    StoreU16(e + CFontMap::kEntryCode, static_cast<uint16_t>(character));
    StoreI16(e + CFontMap::kEntryFont, face);
    StoreI16(e + CFontMap::kEntryDx, dx);
    StoreI16(e + CFontMap::kEntryDy, dy);
    return entries;
}

// Adds nothing to its base, which supplies the recorded messages the tests look at; the name
// groups these tests.
class FontLibTest : public DrawingLibraryTest {};

TEST_F(FontLibTest, ANewLibraryWritesOneEntryPerCodeAndTheMusicFace)
{
    CFontLib library;
    const Bytes bytes = Saved(library);
    // Numbers are little-endian: 0A 00 is a record size of 10, 00 01 a count of 256, and 00 0A 00
    // 00 a length of 2560.
    const Bytes head { 'F', 'M', 'A', 'P', 0x10, 0, 'A', 'R', 'R', 'Y', 0x0A, 0, 0, 1, 0, 0x0A, 0, 0 };
    ASSERT_GT(bytes.size(), head.size() + 2560);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 18), head);
    const int16_t music = GetDefaultFonts().defaultMusic.face;
    // Both ends of the table and both sides of the space at 32: codes that cannot be redirected
    // still carry the music face.
    for (int code : { 0, 31, 32, 255 }) {
        // Within an entry the flag is at 0, the character at 2, the font at 4 and the offsets at 6
        // and 8.
        const BYTE* e = bytes.data() + 18 + code * 10;
        EXPECT_EQ(e[0], 0) << code;
        EXPECT_EQ(LoadU16(e + 2), 0) << code;
        EXPECT_EQ(LoadI16(e + 4), music) << code;
        EXPECT_EQ(LoadI16(e + 6), 0) << code;
        EXPECT_EQ(LoadI16(e + 8), 0) << code;
    }
    // The font chunk follows the last entry directly, at byte 18 + 2560 = 2578.
    EXPECT_EQ(std::string(bytes.begin() + 18 + 2560, bytes.begin() + 22 + 2560), "FNTS");
    CFontLib read;
    CMemFile file(bytes);
    ASSERT_TRUE(read.ReadFrom(file));
    EXPECT_EQ(Faces(read), (std::vector<std::string> { kMusicFaceName }));
    EXPECT_EQ(LoadI16(read.GetEntry(200) + CFontMap::kEntryFont), music);
    // Reading and saving again must give the same bytes, so nothing is lost or renumbered on the
    // way.
    EXPECT_EQ(Saved(read), bytes);
}

TEST_F(FontLibTest, AMapTravelsThroughAFileWithItsFacesByName)
{
    const int16_t arial = static_cast<int16_t>(FindAppFont("Arial", false));
    // A negative number means that the face was not found, and the comparisons below would then
    // prove nothing.
    ASSERT_GE(arial, 0);
    // The file numbers Arial 77; this machine's number for the face is what the entry gets.
    Bytes entries = EntriesWith(65, 'x', 77, 5, -7);
    // Codes below the space are not redirected: their bytes travel as they are, unmapped.
    StoreI16(entries.data() + 10 * CFontMap::kEntrySize + CFontMap::kEntryFont, 999);
    CFontLib library;
    CMemFile file(FontMapFile(10, 256, entries, { { 77, "Arial" } }));
    ASSERT_TRUE(library.ReadFrom(file));
    CFontMap map;
    // Marks set before the copy: if CopyToMap wrote more than the entries, the 3 and the 30 would
    // be gone.
    map.SetFont(3);
    map.SetPointSize(30);
    library.CopyToMap(map);
    const FontMapEntry entry = map.GetEntry(65);
    EXPECT_EQ(entry.mapped, 1);
    EXPECT_EQ(entry.code, 'x');
    EXPECT_EQ(entry.face, arial);
    EXPECT_EQ(entry.dx, 5);
    EXPECT_EQ(entry.dy, -7);
    // The file names no font 999, yet the number survives, because fonts are matched by name only
    // from the space on.
    EXPECT_EQ(map.GetEntry(10).face, 999);
    EXPECT_EQ(map.GetEntry(66).mapped, 0);
    EXPECT_EQ(map.GetFont(), 3) << "the map's own font is not the library's";
    EXPECT_EQ(map.GetPointSize(), 30);

    // Saved, the entry names Arial again, and the file reads back to the same map.
    const Bytes saved = Saved(library);
    CFontLib again;
    CMemFile back(saved);
    ASSERT_TRUE(again.ReadFrom(back));
    CFontMap second;
    again.CopyToMap(second);
    EXPECT_EQ(second.GetEntry(65).face, arial);
    EXPECT_EQ(second.GetEntry(10).face, 999);
    const std::vector<std::string> faces = Faces(again);
    // Only the presence of Arial is asked for, not its place in the table or what else is listed.
    EXPECT_NE(std::find(faces.begin(), faces.end(), "Arial"), faces.end());
    EXPECT_EQ(Saved(again), saved);
    EXPECT_TRUE(m_recorded.messages.empty());
}

TEST_F(FontLibTest, FilesWithoutOneTenByteEntryPerCodeAreRefusedAndTheLibraryStays)
{
    // It has no font chunk, and the control read below shows that such a file is accepted.
    const Bytes sound = FontMapFile(10, 256, EntriesWith(40, 'q', 0, 1, 1));
    Bytes vatl = sound;
    // Only the four letters of the kind change, so nothing but the kind can cause the refusal.
    vatl[0] = 'V', vatl[1] = 'A', vatl[2] = 'T', vatl[3] = 'L';
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Where the count or the record size is wrong, the data length still fits them (255 * 10 =
    // 2550, 8 * 256 = 2048), so the reader cannot rely on a length mismatch. The case cut short
    // holds 200 of the 256 entries.
    const Case cases[] = {
        { "no bytes", {} },
        { "three bytes", Bytes(sound.begin(), sound.begin() + 3) },
        { "header only", Bytes(sound.begin(), sound.begin() + 6) },
        { "entries cut short", Bytes(sound.begin(), sound.begin() + 18 + 2000) },
        { "255 entries", FontMapFile(10, 255, Bytes(2550, 0)) },
        { "257 entries", FontMapFile(10, 257, Bytes(2570, 0)) },
        { "no entries", FontMapFile(10, 0, {}) },
        { "record size 8", FontMapFile(8, 256, Bytes(2048, 0)) },
        { "record size 12", FontMapFile(12, 256, Bytes(3072, 0)) },
        { "256 counted without data", FontMapFile(10, 256, {}) },
        { "another kind's magic", vatl },
    };
    CFontLib control;
    CMemFile soundFile(sound);
    ASSERT_TRUE(control.ReadFrom(soundFile)) << "the sound form of the files loads";
    for (const Case& c : cases) {
        m_recorded.messages.clear();
        CFontLib library;
        // Mapped to 'k' with offsets 3 and 4, so the library differs from a new one and a refused
        // read that reset or partly filled it would show.
        BYTE entry[CFontMap::kEntrySize] = { 1, 0, 'k', 0, 0, 0, 3, 0, 4, 0 };
        library.SetEntry(100, entry);
        // Set by hand to show that a failed read does not clear the flag either.
        library.SetModified(true);
        const Bytes before = Saved(library);
        CMemFile file(c.bytes);
        // Cleared first, so the code checked below can only come from this read.
        SetErrorCode(kErrNone);
        EXPECT_FALSE(library.ReadFrom(file)) << c.what;
        EXPECT_EQ(GetErrorCode(), kErrNotReadable) << c.what;
        EXPECT_EQ(Saved(library), before) << c.what;
        EXPECT_TRUE(library.IsModified()) << c.what;
        EXPECT_EQ(m_recorded.messages.size(), c.bytes == vatl ? 1u : 0u) << c.what << ": only a foreign kind is told";
    }
}

TEST_F(FontLibTest, TakingAMapMarksTheLibraryModifiedOnlyWhenItDiffers)
{
    CFontLib library;
    CFontMap map;
    // Copying out first makes the map's entries equal to the library's, faces included, so taking
    // them back is no change.
    library.CopyToMap(map);
    library.TakeFromMap(map);
    EXPECT_FALSE(library.IsModified()) << "the same entries";
    // The last code, so a comparison that stopped before the end of the table would miss the
    // change.
    FontMapEntry entry = map.GetEntry(255);
    entry.mapped = 1;
    entry.code = 'z';
    entry.dy = 12;
    map.SetEntry(255, entry);
    library.TakeFromMap(map);
    EXPECT_TRUE(library.IsModified());
    CFontMap back;
    library.CopyToMap(back);
    // Only the entries are compared, as the map's own font and size do not pass through the
    // library.
    EXPECT_EQ(std::memcmp(back.Bytes() + CFontMap::kEntries, map.Bytes() + CFontMap::kEntries,
                          CFontMap::kEntryCount * CFontMap::kEntrySize),
              0);
}

TEST_F(FontLibTest, ACloneIsAWholeCopy)
{
    CFontLib library;
    // The lambda is called on the spot and builds a map with one redirected code for the library
    // to take.
    library.TakeFromMap([] {
        CFontMap map;
        map.SetEntry(50, FontMapEntry { 1, 0, 'r', 0, 2, 3 });
        return map;
    }());
    const std::unique_ptr<CLibrary> copy = library.Clone();
    ASSERT_NE(copy, nullptr);
    // Clone returns the base type, so the cast checks that the copy is still a font library and
    // not just a plain one.
    ASSERT_NE(dynamic_cast<CFontLib*>(copy.get()), nullptr);
    EXPECT_EQ(Saved(*copy), Saved(library));
    // Emptying the original after the copy was made would empty the copy too if they shared their
    // entries.
    library.RemoveAllEntries();
    EXPECT_EQ(copy->GetCount(), 256) << "the copy has its own entries";
}

} // namespace
