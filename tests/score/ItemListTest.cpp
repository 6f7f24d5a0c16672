// Item lists in their stored and memory forms, in files, and the version-tolerant read and write of one record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/ErrorCode.h"
#include "items/CNote.h"
#include "items/CTempo.h"
#include "items/NoteRecord.h"
#include "items/TempoRecord.h"
#include "platform/file/CFile.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CBarItem.h"
#include "score/CItemBuffer.h"
#include "score/ItemList.h"
#include "tests/support/ItemBuilders.h"

namespace {

using fixture::Bytes;
// The kind decides which item types a list may hold, and the reads in these tests all use this
// one.
constexpr ItemListKind kTrack = ItemListKind::trackMeasureItems;

// The three buffer fields of a record, on their own.
struct BufferFields {
    BufferFields() { buffer.Forget(); }
    // Frees the block on every way out of a test, including the early return of a failed ASSERT.
    ~BufferFields() { buffer.Free(); }
    // This has to stay ahead of buffer: members are initialised in order of declaration, and
    // buffer is built over these zeroed bytes.
    BYTE fields[CItemBuffer::kFieldsSize] {};
    CItemBuffer buffer { fields };
};

// Turns a refused read into its error code and a successful one into kErrNone. Only CUserException
// is caught, so a memory error passes through and fails the test instead of looking like a
// refusal.
WORD ReadRefusal(const Bytes& file, CItemBuffer& dest)
{
    CMemFile f(file);
    // The error code is global and keeps its last value. Clearing it stops a refusal that sets no
    // code from returning one left by an earlier case.
    SetErrorCode(kErrNone);
    try {
        ReadItemList(&f, dest, -1, kTrack);
    } catch (const CUserException&) {
        return GetErrorCode();
    }
    return kErrNone;
}

TEST(ItemList, AListOfOnlyTheEndRecord)
{
    const Bytes file = fixture::ItemList({ fixture::End() });
    // Four bytes of count and ten of end record. The count does not include itself, so it reads 10
    // and not 14.
    ASSERT_EQ(file.size(), 14u);
    EXPECT_EQ(LoadU32(file.data()), 10u);
    BufferFields b;
    CMemFile in(file);
    // A count of -1 means no fixed number of records: reading goes on until the end record.
    ReadItemList(&in, b.buffer, -1, kTrack);
    // Each record grows by one object word in memory, so a single record of 10 stored bytes takes
    // 10 plus one word.
    ASSERT_EQ(b.buffer.GetByteCount(), 10u + ItemRecord::kObjectWord);
    auto* end = reinterpret_cast<CBarItem*>(b.buffer.GetData());
    EXPECT_EQ(typeid(*end), typeid(CBarItem));
    EXPECT_EQ(end->GetType(), 0xFF);
    EXPECT_EQ(end->GetSize(), 10 + ItemRecord::kObjectWord);

    CMemFile out;
    WriteItemList(&out, b.buffer.GetData(), -1);
    EXPECT_EQ(out.Data(), file);
}

TEST(ItemList, CountingUpToTheEndRecordCountsIt)
{
    const Bytes list = fixture::Concat({ fixture::Note({}), fixture::Item({ .type = kClefItem }), fixture::End() });
    // With -1 the end record closes the count and is counted itself: note, clef and end make 3.
    EXPECT_EQ(CheckStoredItems(list.data(), static_cast<uint32_t>(list.size()), -1, kTrack), 3);
    EXPECT_EQ(CheckStoredItems(list.data(), static_cast<uint32_t>(list.size()), 3, kTrack), 3);
    // A given count has to use up the list exactly. After two records the 10 bytes of the end
    // record remain, and the answer is -1, not 2.
    EXPECT_EQ(CheckStoredItems(list.data(), static_cast<uint32_t>(list.size()), 2, kTrack), -1) << "bytes left over";
}

TEST(ItemList, UnpackAndPackConvertBetweenTheTwoForms)
{
    // The second head adds 16 bytes to the note's 34, giving 50. The mark adds 8 to the rest's 16,
    // giving 24.
    const Bytes list =
        fixture::Concat({ fixture::Note({ .time = 5, .heads = { {}, {} } }),
                          fixture::Note({ .type = kRestItem, .marks = { { 24, 8 } } }), fixture::End() });
    alignas(8) BYTE memory[256] = {};
    // The result is the size of the memory form: the stored bytes plus one object word for each of
    // the three records.
    ASSERT_EQ(UnpackItems(list.data(), memory, 3), list.size() + 3 * ItemRecord::kObjectWord);
    auto* note = reinterpret_cast<CNote*>(memory);
    EXPECT_EQ(typeid(*note), typeid(CNote));
    EXPECT_EQ(note->GetSize(), 50 + ItemRecord::kObjectWord);
    EXPECT_EQ(note->GetTime(), 5);
    EXPECT_EQ(note->GetHeadCount(), 2);
    // GetNext steps by the size field, so unpacking has to raise that field by the object word as
    // well. With the stored size left in it, the step would land inside the note.
    auto* rest = note->GetNext();
    EXPECT_EQ(rest->GetType(), kRestItem);
    EXPECT_EQ(rest->GetSize(), 24 + ItemRecord::kObjectWord);
    Bytes packed(list.size());
    // Packing takes the object words out and lowers the size fields again, which returns the
    // original bytes exactly.
    ASSERT_EQ(PackItems(memory, packed.data(), 3), list.size());
    EXPECT_EQ(packed, list);
}

TEST(ItemList, SelectionMarksNeverReachTheFileAndTheLiveItemsKeepThem)
{
    // The marks sit in two places, the item's flags byte and the first head's shape byte. The
    // second head has none and must come through unchanged.
    const Bytes note = fixture::Note({ .flags = BarItemRecord::kSelected | BarItemRecord::kPartSelected,
                                       .heads = { { .shapeBits = HeadRecord::kSelected }, { .line = 2 } } });
    BufferFields b;
    CMemFile in(fixture::ItemList({ note, fixture::End() }));
    ReadItemList(&in, b.buffer, -1, kTrack);
    CMemFile out;
    WriteItemList(&out, b.buffer.GetData(), 2);

    // Reading keeps the marks and only writing drops them, so the expected file is the input note
    // with just those two bytes cleared.
    Bytes expected = note;
    expected[BarItemRecord::kFlags] = 0;
    expected[NoteRecord::kHeads + HeadRecord::kShape] = 0;
    EXPECT_EQ(out.Data(), fixture::ItemList({ expected, fixture::End() }));
    // Writing must not clear the marks in the live records, or saving a score would lose the
    // current selection.
    auto* live = reinterpret_cast<CNote*>(b.buffer.GetData());
    EXPECT_EQ(live->GetFlags(), BarItemRecord::kSelected | BarItemRecord::kPartSelected);
    EXPECT_EQ(live->GetHead(0)[HeadRecord::kShape], HeadRecord::kSelected);
}

// The record is taken by value, so each damaged one is a fresh copy and the caller's good record
// stays as it was. The offset must leave room for two bytes.
Bytes WithI16(Bytes b, int offset, int16_t v)
{
    StoreI16(b.data() + offset, v);
    return b;
}

Bytes WithU8(Bytes b, int offset, BYTE v)
{
    b[static_cast<size_t>(offset)] = v;
    return b;
}

TEST(ItemList, DamagedListsAreRefusedWith101AndLeaveTheBufferAsItWas)
{
    const Bytes note = fixture::Note({ .marks = { { 24, 8 } } });
    const Bytes rest = fixture::Note({ .type = kRestItem, .marks = { { 24, 8 } } });
    const Bytes end = fixture::End();
    // The first mark follows directly after the note's single head, and its first two bytes are
    // its size.
    const int markOffset = NoteRecord::kHeads + NoteRecord::kHeadSize;
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes lengthTooLong = fixture::ItemList({ note, end });
    // The count is set to the size of the whole file, its own four bytes included, so it promises
    // four bytes more than follow it.
    StoreU32(lengthTooLong.data(), static_cast<uint32_t>(lengthTooLong.size()));
    Bytes truncated = fixture::ItemList({ note, end });
    // The count is left alone, so it now promises three bytes that are not there.
    truncated.erase(truncated.end() - 3, truncated.end());
    Bytes hugeLength = fixture::ItemList({ end });
    // So close to the 32-bit limit, adding even 16 to the count wraps round to 0, so a bounds
    // check by addition could be fooled.
    StoreU32(hugeLength.data(), 0xFFFFFFF0u);
    // One byte over the limit. The memory size is a signed 16-bit field that has to hold the
    // stored size plus the object word, so not every size a file can state is usable.
    Bytes oversized(ItemRecord::kMaxStoredSize + 1, 0);
    StoreI16(oversized.data(), static_cast<int16_t>(oversized.size()));
    oversized[ItemRecord::kType] = kTextItem;

    // Most cases break one value and leave the rest intact. A size of 8 is enough for an array
    // item but not for a bar item's 10-byte header. A head count of 2 needs 50 bytes where the
    // record has 42. A mark size of 10 or 12 runs past the 8 bytes left for it, and a size of 0
    // would keep a walk over the marks on the same spot.
    const Case cases[] = {
        { "empty list", fixture::ItemList({}) },
        { "no end record", fixture::ItemList({ note }) },
        { "size 0", fixture::ItemList({ WithI16(note, 0, 0), end }) },
        { "negative size", fixture::ItemList({ WithI16(note, 0, -2), end }) },
        { "size below the header", fixture::ItemList({ WithI16(end, 0, 3) }) },
        { "bar item below its header", fixture::ItemList({ WithI16(end, 0, 8), Bytes { 0, 0 } }) },
        { "size runs past the list", fixture::ItemList({ note, WithI16(end, 0, 12) }) },
        { "bytes after the end record", fixture::ItemList({ note, end, end }) },
        { "byte count beyond the file", lengthTooLong },
        { "list cut short", truncated },
        { "huge byte count", hugeLength },
        { "record too large for memory", fixture::ItemList({ oversized, end }) },
        { "note without heads", fixture::ItemList({ WithU8(note, NoteRecord::kHeadCount, 0), end }) },
        { "heads past the record", fixture::ItemList({ WithU8(note, NoteRecord::kHeadCount, 2), end }) },
        { "mark past the record", fixture::ItemList({ WithI16(note, markOffset, 10), end }) },
        { "mark of size 0", fixture::ItemList({ WithI16(note, markOffset, 0), end }) },
        { "more marks than bytes", fixture::ItemList({ WithU8(note, NoteRecord::kValue, 0x3E), end }) },
        { "rest mark past the record", fixture::ItemList({ WithI16(rest, NoteRecord::kRestFixedSize, 12), end }) },
        { "beat chart slots past the record",
          fixture::ItemList({ WithI16(fixture::Item({ .type = kBeatChartItem }), 10, 2), end }) },
        { "tuplet shorter than its kind",
          fixture::ItemList({ fixture::Item({ .type = kTupletItem, .storedSize = 28 }), end }) },
    };
    for (const Case& c : cases) {
        BufferFields b;
        // The buffer holds a good list before the damaged one is read, so there is something to
        // lose if the read stores anything before its checks are done.
        CMemFile keep(fixture::ItemList({ fixture::Note({ .time = 7 }), end }));
        ReadItemList(&keep, b.buffer, -1, kTrack);
        const Bytes before(b.buffer.GetData(), b.buffer.GetData() + b.buffer.GetByteCount());
        EXPECT_EQ(ReadRefusal(c.file, b.buffer), kErrNotReadable) << c.name;
        // The data pointer is fetched again after the read, and the contents are compared rather
        // than the address.
        EXPECT_EQ(Bytes(b.buffer.GetData(), b.buffer.GetData() + b.buffer.GetByteCount()), before) << c.name;
    }
}

TEST(ItemList, ATrackMeasuresListRefusesKindsThatLiveElsewhere)
{
    struct Case {
        const char* name;
        Bytes record;
    };
    // Each record stands between a good note and an end record, which leaves its kind as the
    // reason for the refusal.
    const Case cases[] = {
        { "a page", fixture::Item({ .type = kPageItem }) },
        { "a system", fixture::Item({ .type = kLineItem }) },
        { "a staff", fixture::Item({ .type = kStaffItem }) },
        { "a track", fixture::Item({ .type = kTrackItem }) },
        { "a track measure", fixture::Item({ .type = kTrkBarItem, .storedSize = 20 }) },
        { "a measure", fixture::Item({ .type = kBarItemType }) },
        { "a page text", fixture::Item({ .type = kPageTextItem }) },
        { "a lyric line", fixture::Item({ .type = kLyricLineItem, .storedSize = 60 }) },
        { "a chord suffix", fixture::Item({ .type = kSuffixItem }) },
    };
    for (const Case& c : cases) {
        BufferFields b;
        CMemFile keep(fixture::ItemList({ fixture::Note({ .time = 7 }), fixture::End() }));
        ReadItemList(&keep, b.buffer, -1, kTrack);
        const Bytes before(b.buffer.GetData(), b.buffer.GetData() + b.buffer.GetByteCount());
        EXPECT_EQ(ReadRefusal(fixture::ItemList({ fixture::Note({}), c.record, fixture::End() }), b.buffer),
                  kErrNotReadable)
            << c.name;
        EXPECT_EQ(Bytes(b.buffer.GetData(), b.buffer.GetData() + b.buffer.GetByteCount()), before) << c.name;
    }
    // Every kind of bar item, and a code with no kind, stays readable there.
    for (BYTE type : std::vector<BYTE> { kClefItem, kTextItem, kTempoItem, kBeatChartItem, kRestItem, 200 }) {
        BufferFields b;
        // A rest comes from the note builder, which lays out its own fields and marks. Code 200 is
        // given its size outright: 12 bytes, enough for the 10-byte bar item header.
        const Bytes record = type == kRestItem ? fixture::Note({ .type = kRestItem })
                             : type == 200     ? fixture::Item({ .type = type, .storedSize = 12 })
                                               : fixture::Item({ .type = type });
        EXPECT_EQ(ReadRefusal(fixture::ItemList({ record, fixture::End() }), b.buffer), kErrNone) << int { type };
    }
}

TEST(ItemList, ReadingWhenMemoryRunsOutRaisesTheMemoryError)
{
    BufferFields b;
    CMemFile in(fixture::ItemList({ fixture::Note({}), fixture::End() }));
    // The file is built first and the setting is put back right after the read, so the failure is
    // aimed at the read alone. EXPECT_THROW catches the exception, so the line that restores it is
    // reached either way.
    SetAllocFailure(0, 1);
    EXPECT_THROW(ReadItemList(&in, b.buffer, -1, kTrack), CMemoryException);
    SetAllocFailure(0, 0);
    EXPECT_EQ(GetErrorCode(), kErrOutOfMemory);
    // The buffer was empty before the read and has to be empty after it, with no size recorded for
    // a block that was never obtained.
    EXPECT_EQ(b.buffer.GetByteCount(), 0u);
}

// A file whose writes fail.
class FailingFile : public CMemFile {
public:
    void Write(const void* buffer, UINT count) override
    {
        // Failed calls are counted too. With m_allowed at 0 the first write throws; with 1 the
        // first goes through and the second throws.
        if (m_writes++ >= m_allowed) {
            AfxThrowFileException(CFileException::diskFull);
        }
        CMemFile::Write(buffer, count);
    }
    int m_allowed { 0 };
    int m_writes { 0 };
};

// tempo points into the fixture's own bytes, so a copied fixture would still refer to the
// original. Create it where it is used and do not copy it.
struct TempoRecordFixture {
    TempoRecordFixture()
    {
        tempo = new (bytes) CTempo;
        // Every byte after the header holds its own offset, so a wrong value shows where it came
        // from.
        for (int i = ItemRecord::kHeaderSize; i < TempoRecord::kStoredSize; ++i) {
            tempo->Rec()[i] = static_cast<BYTE>(i);
        }
    }
    alignas(8) BYTE bytes[128] {};
    CTempo* tempo;
};

TEST(RecordReadWrite, WriteGivesTheStoredFormAndAFailedWriteKeepsTheSizeField)
{
    TempoRecordFixture t;
    CMemFile out;
    // The file gets the stored size 68 while the live field holds 68 plus the object word. The
    // comparison therefore starts at byte 2, behind the size.
    t.tempo->Write(&out);
    ASSERT_EQ(out.Data().size(), 68u);
    EXPECT_EQ(LoadI16(out.Data().data()), 68);
    EXPECT_EQ(Bytes(out.Data().begin() + 2, out.Data().end()), Bytes(t.tempo->Rec() + 2, t.tempo->Rec() + 68));

    // Allowing one write still ends in an exception, so Write calls the file at least twice. Both
    // points of failure are tried because the live size field must hold the memory size whichever
    // call throws.
    for (int allowed : { 0, 1 }) {
        FailingFile failing;
        failing.m_allowed = allowed;
        EXPECT_THROW(t.tempo->Write(&failing), CFileException) << allowed;
        EXPECT_EQ(t.tempo->GetSize(), 68 + ItemRecord::kObjectWord) << allowed;
    }
}

TEST(RecordReadWrite, LongerAndShorterStoredRecordsReadByTheirOwnSize)
{
    struct Case {
        const char* name;
        int storedSize;
    };
    const Case cases[] = { { "same size", 68 },
                           { "written by a later version", 80 },
                           { "written by an earlier version", 40 } };
    for (const Case& c : cases) {
        Bytes file(static_cast<size_t>(c.storedSize), 0);
        StoreI16(file.data(), static_cast<int16_t>(c.storedSize));
        file[2] = kTempoItem;
        for (int i = 3; i < c.storedSize; ++i) {
            // File bytes are 0xC0 plus their offset and record bytes are the bare offset, so the
            // two never agree at the same place. The sum wraps at offset 64, where it becomes 0.
            file[static_cast<size_t>(i)] = static_cast<BYTE>(0xC0 + i);
        }
        file.push_back(0x99); // the next record's first byte
        TempoRecordFixture t;
        CMemFile in(file);
        t.tempo->Read(&in);
        // For the 80-byte record the 12 bytes this class has no room for must be skipped. Stopping
        // at 68 would make the next read start in the middle of the record.
        EXPECT_EQ(in.GetPosition(), static_cast<ULONGLONG>(c.storedSize)) << c.name << ": consumes the whole record";
        EXPECT_EQ(t.tempo->GetSize(), 68 + ItemRecord::kObjectWord)
            << c.name << ": the memory size stays this version's";
        for (int i = 3; i < 68; ++i) {
            // With a stored size of 40, bytes 3 to 39 come from the file and 40 to 67 keep what
            // the record held before. Missing fields are neither zeroed nor filled from the record
            // that follows.
            const BYTE expected = i < c.storedSize ? static_cast<BYTE>(0xC0 + i) : static_cast<BYTE>(i);
            EXPECT_EQ(t.tempo->Rec()[i], expected) << c.name << ": byte " << i;
        }
    }
}

TEST(RecordReadWrite, DamagedRecordsAreRefusedAndLeaveTheRecordAsItWas)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    // The bytes 0xFE 0xFF are -2 as a little-endian 16-bit value. The last case has only one of
    // the size field's two bytes.
    const Case cases[] = {
        { "size below the header", { 3, 0, kTempoItem } },
        { "negative size", { 0xFE, 0xFF, kTempoItem, 0 } },
        { "cut short", { 68, 0, kTempoItem, 0, 1, 2, 3 } },
        { "longer record cut short",
          [] {
              // 70 bytes are present and 90 are claimed, so all 68 that the tempo can hold could
              // be read. The record must still be refused and left unchanged, which means the
              // missing tail has to be noticed before anything is kept.
              Bytes b(70, 0);
              StoreI16(b.data(), 90);
              return b;
          }() },
        { "no size at all", { 68 } },
    };
    for (const Case& c : cases) {
        TempoRecordFixture t;
        // The copy takes in the size and type fields and the spare bytes behind the record, so a
        // write past its end is caught as well.
        const Bytes before(t.bytes + ItemRecord::kObjectWord, t.bytes + sizeof t.bytes);
        CMemFile in(c.file);
        SetErrorCode(kErrNone);
        EXPECT_THROW(t.tempo->Read(&in), CUserException) << c.name;
        EXPECT_EQ(GetErrorCode(), kErrNotReadable) << c.name;
        EXPECT_EQ(Bytes(t.bytes + ItemRecord::kObjectWord, t.bytes + sizeof t.bytes), before) << c.name;
    }
}

} // namespace
