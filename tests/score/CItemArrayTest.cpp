// Item arrays: variable-length records back to back, the chunk in its stored form, and the page-text and lyric
// arrays that build their own item classes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "draw/FontRefs.h"
#include "foundation/ErrorCode.h"
#include "items/CLyricLine.h"
#include "items/CPageText.h"
#include "platform/file/CFile.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLyricArray.h"
#include "score/CPageTextArray.h"
#include "score/ItemList.h"
#include "tests/support/ItemBuilders.h"

namespace {

using fixture::Bytes;
constexpr DWORD kPgtx = MakeTag("PGTX");
constexpr DWORD kLyrc = MakeTag("LYRC");

// A page text of the given stored size, its text area holding `text`, one font run in single-run form.
Bytes PageText(int storedSize, const char* text, int16_t font = 3)
{
    Bytes b(static_cast<size_t>(storedSize), 0);
    StoreI16(b.data(), static_cast<int16_t>(storedSize));
    b[ItemRecord::kType] = kPageTextItem;
    const int length = static_cast<int>(std::strlen(text)) + 1;
    // Rounds the text with its terminator up to an even length so the font field starts on an even
    // offset: "Title" takes 6 bytes and puts the font at 50, while an empty string takes 2.
    const int even = (length + 1) & ~1;
    // A record too small for text and font stays blank past its type byte. With an empty string 44
    // + 2 + 6 = 52 bytes are needed, so sizes 44 and 48 give a bare record with a text count of 0.
    if (44 + even + 6 <= storedSize) {
        b[10] = 0x04 | (3 << 5);
        StoreI16(b.data() + 42, static_cast<int16_t>(even));
        std::memcpy(b.data() + 44, text, static_cast<size_t>(length));
        StoreI16(b.data() + 44 + even, font);
    }
    return b;
}

// A lyric line with text, runs (their font numbers) and syllables; runCountField overrides the stored run count.
Bytes LyricLine(const char* text, std::vector<int16_t> fonts, int syllables, int runCountField = -1)
{
    const int length = static_cast<int>(std::strlen(text)) + 1;
    const int even = (length + 1) & ~1;
    const int runs = static_cast<int>(fonts.size());
    const int size = 46 + even + 2 + 8 * runs + 6 * syllables + 2;
    Bytes b(static_cast<size_t>(size), 0);
    StoreI16(b.data(), static_cast<int16_t>(size));
    b[ItemRecord::kType] = kLyricLineItem;
    std::strcpy(reinterpret_cast<char*>(b.data() + 10), "Verse");
    StoreI16(b.data() + 42, static_cast<int16_t>(syllables));
    StoreI16(b.data() + 44, static_cast<int16_t>(even));
    std::memcpy(b.data() + 46, text, static_cast<size_t>(length));
    BYTE* r = b.data() + 46 + even;
    // An override changes the stored count alone. The record's size and the runs written below
    // still follow `fonts`, which is how a record can claim more runs than it has room for.
    StoreI16(r, static_cast<int16_t>(runCountField >= 0 ? runCountField : runs));
    for (int i = 0; i < runs; ++i) {
        // Each run begins with its start position, here just the index, followed by the font
        // number 2 bytes later; the last 4 of its 8 bytes stay 0.
        StoreI16(r + 2 + 8 * i, static_cast<int16_t>(i));
        StoreI16(r + 4 + 8 * i, fonts[static_cast<size_t>(i)]);
    }
    return b;
}

// Lays out the 12-byte header: tag at 0, record size at 4, count at 6, body length at 8, then the
// records. Size and count are taken as given, and lengthDelta falsifies the length, so damaged
// chunks can be built too.
Bytes Chunk(DWORD tag, int16_t recordSize, int16_t count, const std::vector<Bytes>& records, int lengthDelta = 0)
{
    const Bytes body = fixture::Concat(records);
    Bytes chunk(12);
    StoreU32(chunk.data(), tag);
    StoreI16(chunk.data() + 4, recordSize);
    StoreI16(chunk.data() + 6, count);
    StoreI32(chunk.data() + 8, static_cast<int32_t>(body.size()) + lengthDelta);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Appends stored records to an array in their memory form.
void AddStored(CItemArray& array, const Bytes& stored)
{
    // The memory form is 4 bytes longer than the stored one because of the object word, so a
    // 44-byte record needs a 48-byte buffer.
    std::vector<BYTE> memory(stored.size() + ItemRecord::kObjectWord);
    UnpackItems(stored.data(), memory.data(), 1);
    // ASSERT in a helper returns from the helper and not from the calling test, so a failed add is
    // recorded while the test goes on.
    ASSERT_NE(array.Add(memory.data()), nullptr);
}

// Copies the records in memory form, object words included, so a snapshot taken before a call
// stays comparable after it.
Bytes ArrayBytes(const CItemArray& array)
{
    const auto* base = static_cast<const BYTE*>(array.GetAt(0));
    return Bytes(base, base + array.GetByteSize());
}

TEST(ItemArray, AnEmptyArrayWritesATwelveByteChunkAndReadsBackEmpty)
{
    CPageTextArray array;
    CMemFile out;
    array.Write(out, kPgtx);
    // With no record to take a size from, the record size field is 0, like the count and the
    // length.
    EXPECT_EQ(out.Data(), Chunk(kPgtx, 0, 0, {}));
    CPageTextArray copy;
    CMemFile in(out.Data());
    copy.Read(in);
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.GetByteSize(), 0);
}

TEST(ItemArray, TwoPageTextsOfDifferentLengthsRoundTrip)
{
    // Records of 44 and 48 stored bytes: 48 and 52 with the 4-byte object word the file's sizes are counted in.
    const Bytes first = PageText(44, "");
    const Bytes second = PageText(48, "");
    CPageTextArray array;
    AddStored(array, first);
    AddStored(array, second);
    ASSERT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.GetByteSize(), 44 + 48 + 2 * ItemRecord::kObjectWord);

    CMemFile out;
    array.Write(out, kPgtx);
    // The header's record size is in memory terms, 48 + 4 = 52, although the records behind it are
    // in stored form.
    const Bytes expected = Chunk(kPgtx, 52, 2, { first, second });
    EXPECT_EQ(out.Data(), expected);
    // The length counts stored bytes, 44 + 48 = 92, without the two object words that bring the
    // array to 100 bytes in memory.
    EXPECT_EQ(LoadI32(out.Data().data() + 8), 92);

    CPageTextArray copy;
    CMemFile in(out.Data());
    copy.Read(in);
    // Reading must stop exactly behind the chunk, 12 + 92 = 104 bytes, or whatever follows in a
    // file would be read from the wrong place.
    EXPECT_EQ(in.GetPosition(), expected.size());
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetByteSize(), 92 + 2 * ItemRecord::kObjectWord);
    EXPECT_EQ(static_cast<BYTE*>(copy.GetAt(1)) - static_cast<BYTE*>(copy.GetAt(0)), 44 + ItemRecord::kObjectWord);
    for (int i = 0; i < 2; ++i) {
        auto* item = static_cast<CScoreItem*>(copy.GetAt(i));
        // typeid on the dereferenced pointer gives the dynamic type, so this checks the class the
        // object was really built as, not the pointer's type.
        EXPECT_EQ(typeid(*item), typeid(CPageText)) << i;
    }
    EXPECT_EQ(static_cast<CScoreItem*>(copy.GetAt(1))->GetSize(), 48 + ItemRecord::kObjectWord)
        << "the record keeps its own length";
    EXPECT_EQ(ArrayBytes(copy).size(), ArrayBytes(array).size());

    CMemFile again;
    copy.Write(again, kPgtx);
    // Writing what was read must give the same bytes, so opening and saving leaves the chunk
    // unchanged.
    EXPECT_EQ(again.Data(), expected);
}

TEST(ItemArray, ReconstructingGivesEveryRecordTheArraysClassAndKeepsItsLength)
{
    CPageTextArray array;
    AddStored(array, PageText(60, "Title"));
    AddStored(array, PageText(44, ""));
    // Built by their type code as texts, they become page texts.
    for (int i = 0; i < 2; ++i) {
        static_cast<CScoreItem*>(array.GetAt(i))->ConvertType(kTextItem);
    }
    array.ReconstructElements();
    EXPECT_EQ(typeid(*static_cast<CScoreItem*>(array.GetAt(0))), typeid(CPageText));
    // The lengths differ on purpose, 64 and 48 in memory. The second record is found through the
    // first one's length, so losing that would also break the lookup of the second.
    EXPECT_EQ(static_cast<CScoreItem*>(array.GetAt(0))->GetSize(), 60 + ItemRecord::kObjectWord);
    EXPECT_EQ(static_cast<CScoreItem*>(array.GetAt(1))->GetSize(), 44 + ItemRecord::kObjectWord);
}

TEST(ItemArray, LyricLinesRoundTripAsLyricLinesAndResolveTheirFonts)
{
    const Bytes verse = LyricLine("la la", { 4, 7 }, 2);
    // A record of just the 46-byte fixed part: it ends before the place where a run count would
    // stand, and has to survive the round trip as well.
    const Bytes empty = [] {
        Bytes b(46, 0);
        StoreI16(b.data(), 46);
        b[ItemRecord::kType] = kLyricLineItem;
        return b;
    }();
    // The run count claims more runs than the record holds: only the ones inside are touched.
    const Bytes lying = LyricLine("o", { 9 }, 0, 400);
    CLyricArray array;
    AddStored(array, verse);
    AddStored(array, empty);
    AddStored(array, lying);
    CMemFile out;
    array.Write(out, kLyrc);
    // The header's record size comes from the last record, not the largest: 60 + 4 = 64 here,
    // although the first verse takes 88 bytes in memory. The false run count is written back as it
    // was.
    EXPECT_EQ(out.Data(), Chunk(kLyrc, static_cast<int16_t>(lying.size() + 4), 3, { verse, empty, lying }));

    CLyricArray copy;
    CMemFile in(out.Data());
    copy.Read(in);
    ASSERT_EQ(copy.GetCount(), 3);
    auto* line = static_cast<CLyricLine*>(copy.GetAt(0));
    EXPECT_EQ(typeid(*line), typeid(CLyricLine));
    EXPECT_STREQ(line->GetName(), "Verse");
    EXPECT_STREQ(reinterpret_cast<char*>(line->GetText()), "la la");
    EXPECT_EQ(line->GetRunCount(), 2);
    EXPECT_NE(line->GetSyllable(1), nullptr);
    // Valid syllable indexes run from 0 to 1 here; an index equal to the count gives null instead
    // of a pointer into the closing bytes.
    EXPECT_EQ(line->GetSyllable(2), nullptr);

    // The translation is set through a free function and not on the array, so it is cleared right
    // after use to keep it from reaching later tests. Adding 100 makes a translated number easy to
    // tell from an untouched one.
    SetFontTranslation([](CFontArray*, int16_t* number) { *number = static_cast<int16_t>(*number + 100); });
    copy.ResolveFonts(nullptr);
    SetFontTranslation(nullptr);
    std::vector<int16_t> fonts;
    // The callback gets the address of the number inside the record, not its value, hence the
    // load.
    line->ForEachFontNumber([&](BYTE* n) { fonts.push_back(LoadI16(n)); });
    EXPECT_EQ(fonts, (std::vector<int16_t> { 104, 107 }));
    auto* last = static_cast<CLyricLine*>(copy.GetAt(2));
    fonts.clear();
    last->ForEachFontNumber([&](BYTE* n) { fonts.push_back(LoadI16(n)); });
    // One number comes back, 9 + 100 = 109, because the walk is bounded by the record's size and
    // not by the stored count of 400.
    EXPECT_EQ(fonts, (std::vector<int16_t> { 109 }));
    // GetSize includes the object word, so 4 is taken off to stay within the bytes that begin at
    // Rec.
    const Bytes lastBytes(last->Rec(), last->Rec() + last->GetSize() - ItemRecord::kObjectWord);
    Bytes expectedLast = lying;
    // The one run's font sits behind the fixed part, 2 bytes of text, the run count and the run's
    // start position: offset 46 + 2 + 4 = 52.
    StoreI16(expectedLast.data() + 46 + 2 + 4, 109);
    // In memory the size field includes the object word, so it reads 64 where the stored record
    // has 60.
    StoreI16(expectedLast.data(), static_cast<int16_t>(lying.size() + ItemRecord::kObjectWord));
    EXPECT_EQ(lastBytes, expectedLast) << "nothing outside the record's runs changed";

    line->SetName("A much longer name than the thirty-one characters");
    // The name field spans offsets 10 to 41, 32 bytes, which leaves 31 characters and the
    // terminator. A longer name is cut, so it can't run into the syllable count at 42.
    EXPECT_EQ(std::string(line->GetName()).size(), 31u);
}

TEST(ItemArray, DamagedChunksAreRefusedWith101AndLeaveTheArrayAsItWas)
{
    const Bytes text = PageText(60, "Title");
    // A size of 0 would keep a walk on the same record forever.
    Bytes zeroSize = text;
    StoreI16(zeroSize.data(), 0);
    // The record claims 200 bytes where the chunk holds 60.
    Bytes tooLong = text;
    StoreI16(tooLong.data(), 200);
    Bytes shortLyric(20, 0);
    StoreI16(shortLyric.data(), 20);
    shortLyric[ItemRecord::kType] = kLyricLineItem;
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        { "count larger than the records", Chunk(kPgtx, 64, 2, { text }) },
        { "count smaller than the records", Chunk(kPgtx, 64, 1, { text, text }) },
        { "negative count", Chunk(kPgtx, 64, -1, { text }) },
        { "records but no bytes", Chunk(kPgtx, 64, 3, {}) },
        { "length beyond the file", Chunk(kPgtx, 64, 1, { text }, 10) },
        { "record of size 0", Chunk(kPgtx, 64, 1, { zeroSize }) },
        { "record running past the chunk", Chunk(kPgtx, 64, 1, { tooLong }) },
        { "lyric line shorter than its fixed part", Chunk(kPgtx, 64, 1, { shortLyric }) },
        { "header cut short", Bytes { 'P', 'G', 'T', 'X', 1, 0 } },
    };
    for (const Case& c : cases) {
        CPageTextArray array;
        // The array starts with one record, so an array left alone can be told from one that was
        // emptied or half filled before the error.
        AddStored(array, PageText(44, ""));
        const Bytes before = ArrayBytes(array);
        CMemFile in(c.file);
        // Reset for each case; otherwise the code left by the previous case would satisfy the
        // check below.
        SetErrorCode(kErrNone);
        EXPECT_THROW(array.Read(in), CUserException) << c.name;
        EXPECT_EQ(GetErrorCode(), kErrNotReadable) << c.name;
        EXPECT_EQ(array.GetCount(), 1) << c.name;
        EXPECT_EQ(ArrayBytes(array), before) << c.name;
    }
}

TEST(ItemArray, RecordsOfKindsThatDoNotLiveInTheArrayAreRefusedWith101)
{
    constexpr DWORD kBdat = MakeTag("BDAT");
    auto kind = [](BYTE type, int storedSize = 0) { return fixture::Item({ .type = type, .storedSize = storedSize }); };
    // Its size field says 2: the record ends before its own type byte.
    const Bytes shortText { 2, 0 };
    // Names the array a record is read into, since the same kind can belong in one and be refused
    // by another.
    enum class Array { measure, pageText, lyric };
    struct Case {
        const char* name;
        Array array;
        Bytes record;
    };
    const Case cases[] = {
        { "a page in a measure's items", Array::measure, kind(kPageItem) },
        { "a system in a measure's items", Array::measure, kind(kLineItem) },
        { "a staff in a measure's items", Array::measure, kind(kStaffItem) },
        { "a track in a measure's items", Array::measure, kind(kTrackItem) },
        { "a track measure in a measure's items", Array::measure, kind(kTrkBarItem, 20) },
        { "a measure in a measure's items", Array::measure, kind(kBarItemType) },
        { "a note in a measure's items", Array::measure, fixture::Note({}) },
        { "an end record in a measure's items", Array::measure, fixture::End() },
        { "a page text in a measure's items", Array::measure, PageText(44, "") },
        { "a lyric line in a measure's items", Array::measure, LyricLine("la", { 1 }, 1) },
        { "a chord suffix in a measure's items", Array::measure, kind(kSuffixItem) },
        { "a note in the page texts", Array::pageText, fixture::Note({}) },
        { "a measure text in the page texts", Array::pageText, kind(kTextItem) },
        { "a dynamic in the page texts", Array::pageText, kind(kDynamicItem) },
        { "a lyric line in the page texts", Array::pageText, LyricLine("la", { 1 }, 1) },
        { "a text record 2 bytes long", Array::pageText, shortText },
        { "a page text shorter than its class", Array::pageText, kind(kPageTextItem, 40) },
        { "a page text in the lyric lines", Array::lyric, PageText(60, "Title") },
        { "a note in the lyric lines", Array::lyric, fixture::Note({}) },
    };
    for (const Case& c : cases) {
        CItemArray measure;
        CPageTextArray pageTexts;
        CLyricArray lyrics;
        // The casts give the inner choice a common type: the two derived array classes don't
        // convert to each other, only to their base.
        CItemArray& array = c.array == Array::measure    ? measure
                            : c.array == Array::pageText ? static_cast<CItemArray&>(pageTexts)
                                                         : static_cast<CItemArray&>(lyrics);
        // This record just has to be there to be found unchanged afterwards. Add takes a tempo
        // item into the page texts too; the check on kinds under test is the one in Read.
        AddStored(array, c.array == Array::lyric ? LyricLine("kept", { 1 }, 1) : kind(kTempoItem));
        const Bytes before = ArrayBytes(array);
        const DWORD tag = c.array == Array::measure ? kBdat : c.array == Array::pageText ? kPgtx : kLyrc;
        // The wrong record comes second behind one that belongs there.
        const Bytes good = c.array == Array::measure    ? kind(kTempoItem)
                           : c.array == Array::pageText ? PageText(44, "")
                                                        : LyricLine("x", { 1 }, 0);
        // As the first record is acceptable, the error arises after one record has already passed.
        // The array must still be untouched, so Read can't replace its contents record by record.
        CMemFile in(Chunk(tag, 0, 2, { good, c.record }));
        SetErrorCode(kErrNone);
        EXPECT_THROW(array.Read(in), CUserException) << c.name;
        EXPECT_EQ(GetErrorCode(), kErrNotReadable) << c.name;
        EXPECT_EQ(ArrayBytes(array), before) << c.name;
    }
}

// The counterpart to the refusals: records that belong are accepted. The chunks carry a record
// size of 0, so reading has to go by each record's own size.
TEST(ItemArray, EachArrayReadsTheKindsThatLiveInIt)
{
    CItemArray measure;
    CMemFile bar(Chunk(MakeTag("BDAT"), 0, 3,
                       { fixture::Item({ .type = kTempoItem }), fixture::Item({ .type = kJumperItem, .subtype = 8 }),
                         fixture::Item({ .type = 200, .storedSize = 12 }) }));
    measure.Read(bar);
    EXPECT_EQ(measure.GetCount(), 3) << "a code with no kind is a bare bar item";
    CPageTextArray pageTexts;
    CMemFile texts(Chunk(kPgtx, 0, 1, { PageText(60, "Title") }));
    pageTexts.Read(texts);
    EXPECT_EQ(pageTexts.GetCount(), 1);
    CLyricArray lyrics;
    CMemFile lines(Chunk(kLyrc, 0, 1, { LyricLine("la", { 1 }, 1) }));
    lyrics.Read(lines);
    EXPECT_EQ(lyrics.GetCount(), 1);
}

TEST(ItemArray, WalksStayInsideTheRecords)
{
    CItemArray array;
    AddStored(array, PageText(44, ""));
    AddStored(array, PageText(48, ""));
    auto* base = static_cast<BYTE*>(array.GetAt(0));
    // An index at or past the count gives the end of the data, base + 100 here, and not null, so
    // callers can't detect a bad index by a null check.
    EXPECT_EQ(static_cast<BYTE*>(array.GetAt(2)), base + array.GetByteSize());
    EXPECT_EQ(static_cast<BYTE*>(array.GetAt(40)), base + array.GetByteSize());
    // A record size field that runs past the bytes ends the walk there.
    StoreI16(StoredPart(base), 500);
    EXPECT_EQ(static_cast<BYTE*>(array.GetAt(1)), base + array.GetByteSize());
    // Restores the true length, 44 + 4 = 48, before the removal, which needs to know where the
    // first record ends.
    StoreI16(StoredPart(base), 44 + ItemRecord::kObjectWord);
    array.Remove(array.GetAt(0));
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.GetByteSize(), 48 + ItemRecord::kObjectWord);
    // The record is fetched afresh because the removal moves the remaining one to the front;
    // `base` still refers to the earlier layout.
    EXPECT_EQ(static_cast<CScoreItem*>(array.GetAt(0))->GetSize(), 48 + ItemRecord::kObjectWord);
}

} // namespace

// What a file holds never depends on the selection: a selected measure item or page text writes the bytes of an
// unselected one (the live record stays selected), and one that a file stored selected opens unselected, since
// nothing in an opened document's selection would hold it.
TEST(ItemArray, SelectionMarksNeitherReachTheFileNorComeBackFromIt)
{
    // Both selection bits are tested together, so clearing just one of them on the way in or out
    // would fail.
    constexpr BYTE kMarks = BarItemRecord::kSelected | BarItemRecord::kPartSelected;
    const struct Case {
        const char* name;
        bool pageText;
        Bytes plain;
        Bytes marked;
    } cases[] = {
        { "tempo mark", false, fixture::Item({ .type = kTempoItem }),
          fixture::Item({ .type = kTempoItem, .flags = kMarks }) },
        { "beat chart", false, fixture::Item({ .type = kBeatChartItem }),
          fixture::Item({ .type = kBeatChartItem, .flags = kMarks }) },
        { "ending", false, fixture::Item({ .type = kJumperItem, .subtype = kJumperFirstEnding }),
          fixture::Item({ .type = kJumperItem, .flags = kMarks, .subtype = kJumperFirstEnding }) },
        { "page text", true, PageText(60, "Title"), [] {
             Bytes b = PageText(60, "Title");
             b[BarItemRecord::kFlags] = kMarks;
             return b;
         }() },
    };
    for (const Case& c : cases) {
        const DWORD tag = c.pageText ? kPgtx : MakeTag("BDAT");
        CPageTextArray pageTexts;
        CItemArray measure;
        CItemArray& array = c.pageText ? pageTexts : measure;
        // The write half starts from an unmarked record selected in memory, the read half from
        // bytes already marked, so a fault in one direction can't be hidden by the other.
        AddStored(array, c.plain);
        auto* item = static_cast<CBarItem*>(array.GetAt(0));
        item->Select();
        ASSERT_TRUE(item->IsSelected(-32767)) << c.name;
        CMemFile out;
        array.Write(out, tag);
        // Skips the 12-byte header and compares the record alone with its unselected form.
        EXPECT_EQ(Bytes(out.Data().begin() + 12, out.Data().end()), c.plain) << c.name;
        // Checked after the write because the marks must be dropped from the written bytes, not
        // from the record that is still in use.
        EXPECT_TRUE(item->IsSelected(-32767)) << c.name << ": the live record keeps its mark";

        CPageTextArray pageTextsRead;
        CItemArray measureRead;
        CItemArray& read = c.pageText ? pageTextsRead : measureRead;
        CMemFile in(Chunk(tag, 0, 1, { c.marked }));
        read.Read(in);
        ASSERT_EQ(read.GetCount(), 1) << c.name;
        // Masked so the check concerns the selection bits alone, whatever other flags the item
        // has.
        EXPECT_EQ(static_cast<CBarItem*>(read.GetAt(0))->GetFlags() & kMarks, 0) << c.name;
    }
}
