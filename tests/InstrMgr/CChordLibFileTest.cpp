// The chord library as a library kind: its longer header, suffix records of their own lengths, fonts through the
// library's fonts table, and damaged suffix records refused with the library unchanged.
#include "tests/draw/ArtistTestSupport.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "draw/AppFontTable.h"
#include "draw/CFontArray.h"
#include "draw/DrawSettings.h"
#include "foundation/ErrorCode.h"
#include "items/CSuffix.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/font/FontService.h"
#include "tests/InstrMgr/LibraryTestSupport.h"

namespace {

using namespace librarytest;


// Adds a minor seventh: the minor quality in Arial, a raised "7" and a flat glyph, 12 points.
void AddMinorSeventh(CChordLib& library)
{
    // The suffix is built in this buffer by placement new, so the buffer is aligned for the object
    // and sized for its word, the header and all three elements. The zero fill gives every field
    // not set below a known value in the saved bytes.
    alignas(8) BYTE memory[ItemRecord::kObjectWord + SuffixRecord::kElements + 3 * SuffixRecord::Element::kSize] {};
    auto* suffix = new (memory) CSuffix;
    const int tones[] = { 0, 3, 7, 10 };
    suffix->SetChord(0, 4, tones);
    // A new suffix's size already counts room for one element, and AddElement adds to that size.
    // Starting from the bare header makes the final size agree with the three elements in the
    // buffer.
    suffix->SetSize(static_cast<int16_t>(ItemRecord::kObjectWord + SuffixRecord::kElements));
    const int16_t arial = static_cast<int16_t>(FindAppFont("Arial", false));
    for (int piece : { 1, 16, 30 }) {
        BYTE* e = suffix->AddElement();
        StoreI16(e + SuffixRecord::Element::kYOffset, static_cast<int16_t>(library.GetElementRise(piece)));
        // The flat glyph is given Arial like the other two pieces, which lets the round-trip test
        // see the music font take its place.
        FontSpec { arial, 12, 0, 0 }.Store(e + SuffixRecord::Element::kFont);
        e[SuffixRecord::Element::kPiece] = static_cast<BYTE>(piece);
    }
    // The buffer ends with this function, so callers rely on the library holding an entry of its
    // own. A failed assertion here returns from this helper only, and the calling test goes on.
    ASSERT_NE(library.AddEntry(suffix), nullptr);
}

// A "VCSL" file with the default header fields and the given stored records.
Bytes ChordFile(int count, const Bytes& records)
{
    // The tag and a low-byte-first 16 take six bytes, so header field n lies at file offset 6 + n;
    // the tests that patch or read the header count on this.
    Bytes bytes { 'V', 'C', 'S', 'L', 16, 0 };
    Bytes header(CChordLib::kHeaderFieldsSize, 0);
    FontSpec { -1, 14, 0, 0 }.Store(header.data());
    FontSpec { -1, 16, 0, 0 }.Store(header.data() + 6);
    // Field 13 lands at file offset 19, where the first test expects the chord library's own
    // version. The four spelling choices follow it from field 14 and stay zero here.
    header[13] = 16;
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), { 'A', 'R', 'R', 'Y', 0x2E, 0 });
    // Only the low byte of the 16-bit count is taken from the argument, so the helper suits counts
    // up to 255.
    bytes.push_back(static_cast<BYTE>(count));
    bytes.push_back(0);
    // The length is that of the bytes really present, whatever size a record claims for itself. A
    // refused file therefore fails on the record and not on the block around it. Two 44-byte
    // records give 88, written as 58 00 00 00 in hex.
    const uint32_t length = static_cast<uint32_t>(records.size());
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<BYTE>(length >> shift));
    bytes.insert(bytes.end(), records.begin(), records.end());
    // Nothing follows the records, not even a fonts table; the sound records below load without
    // one.
    return bytes;
}

// One stored suffix record with its fields as given: `size` bytes, or 44 bytes saying size 0.
Bytes SuffixBytes(int size, int type, int elements, int tones, int rootOffset)
{
    Bytes record(static_cast<size_t>(size > 0 ? size : SuffixRecord::kElements), 0);
    StoreI16(record.data(), static_cast<int16_t>(size));
    record[2] = static_cast<BYTE>(type);
    // The code is that of the tones 0, 3, 7 and 10 whatever tone count is passed. The sound record
    // with 12 tones loads all the same, so reading does not hold the two against each other.
    StoreU16(record.data() + SuffixRecord::kCode, 0x0489);
    record[SuffixRecord::kRootOffset] = static_cast<BYTE>(rootOffset);
    record[SuffixRecord::kElementCount] = static_cast<BYTE>(elements);
    record[SuffixRecord::kToneCount] = static_cast<BYTE>(tones);
    return record;
}

// The fixture adds nothing to its base. The tests read the base's m_recorded to learn which
// messages a load put up.
class ChordLibFile : public DrawingLibraryTest {};

TEST_F(ChordLibFile, ANewLibraryWritesItsLongerHeaderAndItsTriadAndReadsItBack)
{
    CChordLib library;
    const Bytes bytes = Saved(library);
    // The records start at byte 44: 6 bytes of tag and version, 26 of header fields and 12 of
    // array header. The triad fills the next 44, which puts the fonts table at 88.
    ASSERT_GE(bytes.size(), 44u + 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VCSL");
    EXPECT_EQ(LoadU16(bytes.data() + 4), 16);
    // Root font: the default text font at 14 points; accidental font: the music font at 16.
    EXPECT_EQ(FontSpec::Load(bytes.data() + 6), (FontSpec { -1, 14, 0, 0 }));
    const FontSpec accidental = FontSpec::Load(bytes.data() + 12);
    EXPECT_EQ(accidental.size, 16);
    EXPECT_EQ(bytes[19], 16) << "the chord library's own version";
    EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 36), "ARRY");
    EXPECT_EQ(LoadI16(bytes.data() + 38), 1) << "one entry";
    EXPECT_EQ(LoadI32(bytes.data() + 40), 44) << "the triad is its header alone";
    EXPECT_EQ(LoadI16(bytes.data() + 44), 44);
    EXPECT_EQ(bytes[46], 14);
    // The code has one bit for each tone of the triad: bits 0, 4 and 7 make 1 + 16 + 128 = 0x91.
    EXPECT_EQ(LoadU16(bytes.data() + 48), 0x0091);
    EXPECT_EQ(std::string(bytes.begin() + 88, bytes.begin() + 92), "FNTS");

    CChordLib read;
    CMemFile file(bytes);
    ASSERT_TRUE(read.ReadFrom(file));
    // Comparing the whole file after a second save also covers the fields that have no check of
    // their own above.
    EXPECT_EQ(Saved(read), bytes);
}

TEST_F(ChordLibFile, EntriesFontsAndStyleChoicesTravelWithTheFile)
{
    CChordLib library;
    library.SetRootFont(FontSpec { static_cast<int16_t>(FindAppFont("Times", false)), 12, 0, 0 });
    // Quality 1 is minor and choices count from zero, so 2 is the third of its four spellings.
    library.SetStyleChoice(1, 2);
    AddMinorSeventh(library);
    const Bytes bytes = Saved(library);

    CChordLib read;
    CMemFile file(bytes);
    ASSERT_TRUE(read.ReadFrom(file));
    // A new library already holds its triad. Two entries, not three, show that the file's entries
    // replace those present instead of joining them.
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetStyleChoice(1), 2);
    EXPECT_EQ(read.GetRootFont().face, FindAppFont("Times", false));
    CSuffix* m7 = read.GetEntry(1);
    EXPECT_EQ(m7->GetCode(), 0x0489);
    ASSERT_EQ(m7->GetElementCount(), 3);
    EXPECT_EQ(LoadI16(m7->GetElement(0) + SuffixRecord::Element::kFont), FindAppFont("Arial", false));
    // The flat glyph is drawn with the music font whatever the record said.
    EXPECT_EQ(LoadI16(m7->GetElement(2) + SuffixRecord::Element::kFont), GetDefaultFonts().defaultMusic.face);
    EXPECT_EQ(read.FindChord(0x0489), 1);
    // The file names its faces: Times, the music face, Arial.
    std::vector<std::string> faces;
    // A face is listed once, in the order it is first needed: the header's root and accidental
    // fonts, then those of the suffix. The flat glyph adds none, because the accidental font has
    // already brought in the music face.
    for (int i = 0; i < read.GetFonts()->GetCount(); ++i) {
        char face[40];
        read.GetFonts()->GetFaceName(i, face, sizeof face);
        faces.push_back(face);
    }
    EXPECT_EQ(faces, (std::vector<std::string> { "Times", kMusicFaceName, "Arial" }));
    EXPECT_EQ(Saved(read), bytes);
}

TEST_F(ChordLibFile, DamagedSuffixRecordsAreRefusedAndTheLibraryStaysAsItWas)
{
    struct Case {
        const char* what;
        Bytes record;
    };
    // The size must be exactly 44 plus 14 for each element. With 2 elements that is 72, so 58 is
    // one element short; with 1 element it is 58, so 72 is one too long. The remaining cases each
    // put one field out of range and keep the size right.
    const Case cases[] = {
        { "size 0", SuffixBytes(0, 14, 0, 4, 0) },
        { "size 43", SuffixBytes(43, 14, 0, 4, 0) },
        { "size 58 with 2 elements", SuffixBytes(58, 14, 2, 4, 0) },
        { "size 72 with 1 element", SuffixBytes(72, 14, 1, 4, 0) },
        { "13 tones", SuffixBytes(44, 14, 0, 13, 0) },
        { "root offset 12", SuffixBytes(44, 14, 0, 4, 12) },
        { "type 13", SuffixBytes(44, 13, 0, 4, 0) },
        { "a note's type", SuffixBytes(44, 1, 0, 4, 0) },
    };
    // The sound forms of the same records load, so each refusal is the field's.
    for (const Bytes& sound : { SuffixBytes(44, 14, 0, 12, 11), SuffixBytes(72, 14, 2, 4, 0) }) {
        // These two records stand on the limits: 12 tones and root offset 11 are one below the
        // refused values, and 72 bytes is exactly right for 2 elements.
        CChordLib library;
        CMemFile file(ChordFile(1, sound));
        EXPECT_TRUE(library.ReadFrom(file));
        EXPECT_EQ(library.GetCount(), 1);
    }
    for (const Case& c : cases) {
        // The added entry makes the library differ from a new one, so a failed load that reset it
        // to the built-in triad would be noticed as well.
        CChordLib library;
        AddMinorSeventh(library);
        const Bytes before = Saved(library);
        // A damaged record first, and after a sound one.
        Bytes twoRecords = SuffixBytes(44, 14, 0, 3, 0);
        // With the bad record second, the reader has already taken in a good one when it fails.
        // This catches a load that changes the library record by record.
        twoRecords.insert(twoRecords.end(), c.record.begin(), c.record.end());
        for (const Bytes& file : { ChordFile(1, c.record), ChordFile(2, twoRecords) }) {
            CMemFile input(file);
            // The code is cleared for each file, since one left by the round before would satisfy
            // the check below.
            SetErrorCode(kErrNone);
            EXPECT_FALSE(library.ReadFrom(input)) << c.what;
            EXPECT_EQ(GetErrorCode(), kErrNotReadable) << c.what;
            EXPECT_EQ(Saved(library), before) << c.what;
        }
    }
    // Damage is told through the return value and the error code alone; no message box appears in
    // any of the rounds.
    EXPECT_TRUE(m_recorded.messages.empty());
}

TEST_F(ChordLibFile, AShortHeaderAndAnotherKindAreRefused)
{
    CChordLib library;
    const Bytes before = Saved(library);
    // Twenty bytes end inside the header fields, which run up to byte 32, so the array is never
    // reached.
    Bytes shortHeader(before.begin(), before.begin() + 20);
    Bytes allotment = before;
    // Only the tag differs from a file that would load, so the refusal can come from nothing else.
    std::memcpy(allotment.data(), "VATL", 4);
    for (const Bytes& bytes : { shortHeader, allotment }) {
        CMemFile file(bytes);
        EXPECT_FALSE(library.ReadFrom(file));
        EXPECT_EQ(GetErrorCode(), kErrNotReadable);
        EXPECT_EQ(Saved(library), before);
    }
    // Two files are refused but one message is expected: the cut-off file goes by silently, while
    // the one of another kind is reported.
    EXPECT_EQ(m_recorded.messages.size(), 1u) << "the wrong kind is named once";
}

TEST_F(ChordLibFile, SpellingsPastTheirMenusAreRefusedAsDamage)
{
    // Major has 7 spellings, minor 4, diminished and augmented 3 each: the last of each reads, one more is refused.
    const int counts[4] = { 7, 4, 3, 3 };
    for (int quality = 0; quality < 4; ++quality) {
        // For major these are 6, 7 and 255: the last valid index, the first invalid one and the
        // largest value the byte can hold.
        for (const int choice : { counts[quality] - 1, counts[quality], 255 }) {
            SCOPED_TRACE(std::to_string(quality) + " spelled " + std::to_string(choice));
            Bytes bytes = ChordFile(1, SuffixBytes(44, 14, 0, 3, 0));
            // The spelling bytes start at file offset 20, one for each quality in order, so
            // augmented, quality 3, is at 23.
            bytes[6 + 14 + quality] = static_cast<BYTE>(choice);
            CChordLib library;
            const Bytes before = Saved(library);
            CMemFile file(bytes);
            SetErrorCode(kErrNone);
            const bool sound = choice < counts[quality];
            // ReadFrom answers a BOOL, in which any nonzero value means success; comparing it with
            // FALSE first makes it fit to compare with a bool.
            EXPECT_EQ(library.ReadFrom(file) != FALSE, sound);
            if (sound) {
                EXPECT_EQ(library.GetStyleChoice(quality), choice);
            } else {
                EXPECT_EQ(GetErrorCode(), kErrNotReadable);
                EXPECT_EQ(Saved(library), before);
            }
        }
    }
    EXPECT_TRUE(m_recorded.messages.empty());
}

TEST_F(ChordLibFile, ACloneIsWholeAndSwappingInAFileKeepsTheOriginalUntouchedOnFailure)
{
    CChordLib library;
    library.SetStyleChoice(3, 2);
    AddMinorSeventh(library);
    std::unique_ptr<CLibrary> copy = library.Clone();
    ASSERT_NE(copy, nullptr);
    // The clone comes back as the base type, and the cast relies on Clone having made the same
    // kind of library.
    auto& chords = static_cast<CChordLib&>(*copy);
    EXPECT_EQ(Saved(chords), Saved(library));
    EXPECT_EQ(chords.GetStyleChoice(3), 2);
    // The copy has its own entries.
    library.RemoveEntry(1);
    // The entry removed from the original is still in the clone, so the two do not share a list of
    // entries.
    EXPECT_EQ(chords.GetCount(), 2);
    EXPECT_EQ(library.GetCount(), 1);
    // The copy now goes the other way, into a library with more entries. One entry afterwards
    // shows that the target's contents are replaced and not merged.
    EXPECT_TRUE(library.CopyTo(chords));
    EXPECT_EQ(chords.GetCount(), 1);
}

TEST_F(ChordLibFile, AnEntryMadeWithRoomToSpareIsKeptExactlyItsElementsLongAndReloads)
{
    // As a new suffix is made: room for the header and one element, then an element appended behind that room.
    alignas(8) BYTE memory[ItemRecord::kObjectWord + SuffixRecord::kStoredSize + SuffixRecord::Element::kSize] {};
    auto* suffix = new (memory) CSuffix;
    const int tones[] = { 0, 5, 7 };
    suffix->SetChord(0, 3, tones);
    // Only the piece is set; the element's other fields keep the zeros of the buffer.
    suffix->AddElement()[SuffixRecord::Element::kPiece] = 4;
    ASSERT_EQ(suffix->GetSize(), ItemRecord::kObjectWord + SuffixRecord::kStoredSize + SuffixRecord::Element::kSize);
    CChordLib library;
    CSuffix* added = library.AddEntry(suffix);
    ASSERT_NE(added, nullptr);
    // Behind the object word the suffix measured 72 bytes with one element, and the entry is kept
    // at 58. Unless it is trimmed, the saved record would be the "size 72 with 1 element" that
    // reading refuses, and the library could not load its own file.
    EXPECT_EQ(added->GetSize(), ItemRecord::kObjectWord + SuffixRecord::kElements + SuffixRecord::Element::kSize);
    const Bytes bytes = Saved(library);
    CChordLib read;
    CMemFile file(bytes);
    ASSERT_TRUE(read.ReadFrom(file));
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetEntry(1)->GetElementCount(), 1);
}

} // namespace
