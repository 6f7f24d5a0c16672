// The track measure's item buffer: insertion place, resizing, heads, purge, item order, the sorted view, voice
// queries, cloning and releasing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/MemoryBlocks.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/CTuplet.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CBlockIdTable.h"
#include "score/CScoreCursor.h"
#include "score/CTrkBar.h"
#include "score/ItemList.h"
#include "tests/support/ItemBuilders.h"

namespace {

using fixture::Bytes;
using fixture::Item;
using fixture::Note;
using fixture::Span;
using fixture::TrkBarFixture;

// Position values tag records so a test can name them.
std::vector<int> Positions(CTrkBar& bar, bool withRemoved = false)
{
    // Order matters here: the tags come out in buffer order, so comparing this vector with an
    // expected list checks where records sit as well as which ones exist. The end record is not in
    // the list, so an empty measure gives an empty vector.
    std::vector<int> out;
    for (CBarItem* rec : fixture::Records(bar, withRemoved)) {
        out.push_back(rec->GetPos());
    }
    return out;
}

// The BYTE(0) keeps both arms of the conditional byte-sized. A plain 0 would turn the expression
// into an int, which brace initialization refuses to narrow into a byte field.
Bytes Marker(int16_t time, uint16_t tag, bool removed = false)
{
    return Item({ .type = kTextItem, .time = time, .pos = tag, .flags = removed ? BarItemRecord::kRemoved : BYTE(0) });
}

TEST(TrkBar, AnEmptyMeasureHoldsOnlyTheEndRecord)
{
    TrkBarFixture bar;
    EXPECT_EQ(bar->CountRecords(), 1);
    EXPECT_EQ(bar->CountParts(), 0);
    // The stored end record takes 10 bytes, and each item in the buffer carries one object word on
    // top of its stored bytes. Size checks throughout these tests therefore add kObjectWord once
    // per record.
    EXPECT_EQ(bar->GetByteCount(), 10u + ItemRecord::kObjectWord);
    EXPECT_EQ(bar->GetTotalSize(), 10 + ItemRecord::kObjectWord);
    EXPECT_TRUE(bar->GetItemBuffer()->IsEndRecord());
}

TEST(TrkBar, NewRecordsGoBehindEveryLiveRecordOfEqualOrEarlierTime)
{
    struct Case {
        const char* name;
        std::vector<Bytes> records;
        int16_t time;
        std::vector<int> expected; // positions in buffer order, removed records included; the new one is 99
    };
    // The walk passes removed records whatever their time and stops at the first live record with
    // a later time. In the fifth case, time 240 passes 0, passes the removed 960 and stops at 480,
    // which puts 99 between tags 2 and 3.
    const Case cases[] = {
        { "empty measure", {}, 0, { 99 } },
        { "behind equal times", { Marker(0, 1), Marker(0, 2), Marker(0, 3) }, 0, { 1, 2, 3, 99 } },
        { "before a later time", { Marker(0, 1), Marker(480, 2) }, 240, { 1, 99, 2 } },
        { "before everything", { Marker(0, 1), Marker(0, 2) }, -10, { 99, 1, 2 } },
        { "a removed later record does not stop the walk",
          { Marker(0, 1), Marker(960, 2, true), Marker(480, 3) },
          240,
          { 1, 2, 99, 3 } },
        { "behind removed records up to the end", { Marker(960, 1, true) }, 0, { 1, 99 } },
    };
    for (const Case& c : cases) {
        TrkBarFixture bar(c.records);
        const Bytes inserted = Marker(c.time, 99);
        // UnpackItems turns the stored bytes into an item that is then used as an object, so the
        // array is aligned for one and leaves room beyond the stored size.
        alignas(8) BYTE source[64] = {};
        UnpackItems(inserted.data(), source, 1);
        CBarItem* copy = bar->InsertItem(reinterpret_cast<CBarItem*>(source));
        ASSERT_NE(copy, nullptr) << c.name;
        // GetTime yields the unsigned 16-bit reading, so -10 comes back as 65526. The insertion
        // order still treats it as signed, because the "before everything" case expects this
        // record ahead of time 0.
        EXPECT_EQ(copy->GetTime(), static_cast<uint16_t>(c.time)) << c.name;
        EXPECT_EQ(Positions(bar.Bar(), true), c.expected) << c.name;
        // One is added for the new record and one for the end record, which CountRecords includes.
        EXPECT_EQ(bar->CountRecords(), static_cast<int>(c.records.size()) + 2) << c.name;
    }
}

TEST(TrkBar, InsertFromEventPutsAMarkedCopyAtTheCursorOrLeavesTheMeasureAlone)
{
    // The cursor supplies voice, time and position, and these replace what the item brings along.
    // Voice 11 is 8 + 3, and the copy is expected in voice 3.
    CScoreCursor cursor;
    cursor.voice = 11; // only the voice bits count
    cursor.time = 480;
    cursor.position = 300;
    for (const bool memory : { true, false }) {
        SCOPED_TRACE(memory ? "memory" : "no memory");
        TrkBarFixture bar({ Marker(0, 1), Marker(480, 2), Marker(960, 3) });
        // The buffer address is fetched anew on each call because an insertion may move the
        // buffer. The copy covers the whole byte count, end record included, so a failed insertion
        // that changed anything at all would show up.
        auto bufferBytes = [&bar] {
            const auto* start = reinterpret_cast<const BYTE*>(bar->GetItemBuffer());
            return Bytes(start, start + bar->GetByteCount());
        };
        const Bytes before = bufferBytes();
        // A chord symbol, as step input enters one.
        alignas(8) BYTE source[128] = {};
        UnpackItems(Item({ .type = kChordItem, .time = 0, .pos = 99 }).data(), source, 1);
        auto* item = reinterpret_cast<CBarItem*>(source);
        // Failure is switched on just before the call under test and cleared right after it, so
        // the checks below run under normal allocation. The arguments 0, 0 mean no failure, which
        // is also what the memory run passes.
        SetAllocFailure(0, memory ? 0 : 1000);
        const BOOL inserted = bar->InsertFromEvent(cursor, item);
        SetAllocFailure(0, 0);
        if (!memory) {
            EXPECT_FALSE(inserted);
            EXPECT_EQ(bufferBytes(), before);
            continue;
        }
        ASSERT_TRUE(inserted);
        const auto records = fixture::Records(bar.Bar());
        ASSERT_EQ(records.size(), 4u);
        // Index 2 follows from the insertion rule: time 480 goes behind the existing marker at 480
        // and before the one at 960.
        CBarItem* copy = records[2];
        EXPECT_EQ(Positions(bar.Bar()), (std::vector<int> { 1, 2, 300, 3 })) << "behind the record of equal time";
        EXPECT_EQ(copy->GetTime(), 480);
        EXPECT_EQ(copy->GetVoice(), 3);
        // The mark belongs to the copy in the buffer. The caller's item takes on the cursor's time
        // but stays unmarked, and so do the neighbouring records.
        EXPECT_NE(copy->GetFlags() & BarItemRecord::kPartSelected, 0) << "the copy is marked as just put in";
        EXPECT_EQ(item->GetFlags() & BarItemRecord::kPartSelected, 0) << "the item itself is not";
        EXPECT_EQ(item->GetTime(), 480) << "the item is set to the cursor too";
        for (CBarItem* other : { records[0], records[1], records[3] }) {
            EXPECT_EQ(other->GetFlags() & BarItemRecord::kPartSelected, 0);
        }
    }
}

// The source pointer refers to the very buffer that has to grow. If the record were read after the
// buffer was reallocated or its tail shifted, the copy would hold stale or foreign bytes.
TEST(TrkBar, InsertingACopyOfARecordOfTheSameBufferCopiesItBeforeTheBufferMoves)
{
    TrkBarFixture bar({ Note({ .time = 0, .pos = 7, .heads = { { .line = 3 }, { .line = 5 } } }) });
    for (int i = 0; i < 40; ++i) {
        // The first record is looked up again in each round, since the previous insertion may have
        // moved the buffer and left the old pointer dangling.
        CBarItem* first = bar->GetItemBuffer();
        ASSERT_NE(bar->InsertItem(first), nullptr) << i;
    }
    const auto records = fixture::Records(bar.Bar());
    ASSERT_EQ(records.size(), 41u);
    for (CBarItem* rec : records) {
        // The original and its 40 copies share time 0, so each copy lands behind the earlier ones.
        // Comparing stored bytes covers both heads as well as the fixed fields.
        EXPECT_EQ(fixture::StoredBytesOf(rec), fixture::StoredBytesOf(records[0]));
    }
}

TEST(TrkBar, AddNewItemBuildsTheKindWithItsTableSize)
{
    TrkBarFixture bar({ Marker(0, 1) });
    CBarItem* tuplet = bar->AddNewItem(kTupletItem, 120);
    ASSERT_NE(tuplet, nullptr);
    // Applying typeid to the dereferenced pointer checks the dynamic type, so the new record must
    // have been constructed as a CTuplet and not merely given the tuplet's type code.
    EXPECT_EQ(typeid(*tuplet), typeid(CTuplet));
    EXPECT_EQ(tuplet->GetSize(), 38 + ItemRecord::kObjectWord);
    EXPECT_EQ(tuplet->GetTime(), 120);
    // A kind that cannot be built is answered with null, so callers have to test the result before
    // using it.
    EXPECT_EQ(bar->AddNewItem(13, 0), nullptr) << "a code with no size";
    EXPECT_EQ(bar->AddNewItem(kTrkBarItem, 0), nullptr);
}

TEST(TrkBar, ResizeAndDuplicateMoveOnlyWhatFollows)
{
    // The rest is the record being resized and the marker is the one that has to shift with it.
    // The stored bytes of both are saved up front so that each later step can be compared with
    // them.
    TrkBarFixture bar({ Note({ .type = kRestItem, .pos = 1 }), Marker(10, 2) });
    const Bytes rest = fixture::StoredBytesOf(fixture::RecordAt(bar.Bar(), 0));
    const Bytes marker = fixture::StoredBytesOf(fixture::RecordAt(bar.Bar(), 1));
    const uint32_t count = bar->GetByteCount();

    // A change of 0 is a valid request: it returns the record with its bytes and the byte count
    // untouched.
    CBarItem* same = bar->ResizeItem(fixture::RecordAt(bar.Bar(), 0), 0);
    EXPECT_EQ(fixture::StoredBytesOf(same), rest);
    EXPECT_EQ(bar->GetByteCount(), count);

    // The record is looked up afresh because a pointer held across a resize may refer to the old
    // buffer. The returned pointer is the one to go on with.
    CBarItem* grown = bar->ResizeItem(fixture::RecordAt(bar.Bar(), 0), 6);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->GetSize(), 16 + ItemRecord::kObjectWord + 6);
    EXPECT_EQ(bar->GetByteCount(), count + 6);
    // The rest stores 16 bytes, so growing by 6 adds offsets 16 to 21 at its end. They must read
    // as zero and not as leftovers of the marker that stood there before.
    for (int i = 16; i < 22; ++i) {
        EXPECT_EQ(grown->Rec()[i], 0) << "new bytes are zeroed: " << i;
    }
    EXPECT_EQ(fixture::StoredBytesOf(fixture::RecordAt(bar.Bar(), 1)), marker);

    // Shrinking by the same amount restores the stored bytes exactly, the record's own size
    // included, and pulls the marker back to where it was.
    CBarItem* shrunk = bar->ResizeItem(grown, -6);
    EXPECT_EQ(fixture::StoredBytesOf(shrunk), rest);
    EXPECT_EQ(bar->GetByteCount(), count);
    EXPECT_EQ(fixture::StoredBytesOf(fixture::RecordAt(bar.Bar(), 1)), marker);

    // The duplicate goes directly behind its original, giving rest, rest, marker. The buffer grows
    // by one full rest: 16 stored bytes plus the object word.
    CBarItem* first = bar->DuplicateItem(shrunk);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(bar->GetByteCount(), count + 16 + ItemRecord::kObjectWord);
    EXPECT_EQ(fixture::StoredBytesOf(fixture::RecordAt(bar.Bar(), 0)), rest);
    EXPECT_EQ(fixture::StoredBytesOf(fixture::RecordAt(bar.Bar(), 1)), rest);
    EXPECT_EQ(fixture::StoredBytesOf(fixture::RecordAt(bar.Bar(), 2)), marker);

    // Taking away the full size would leave a record of 0 bytes, so the request is refused with
    // null. The byte count checked further down shows that nothing was removed.
    EXPECT_EQ(bar->ResizeItem(fixture::RecordAt(bar.Bar(), 0), -(16 + ItemRecord::kObjectWord)), nullptr)
        << "no record below its header";
    SetAllocFailure(0, 1);
    EXPECT_EQ(bar->ResizeItem(fixture::RecordAt(bar.Bar(), 0), 4), nullptr);
    SetAllocFailure(0, 0);
    EXPECT_EQ(bar->GetByteCount(), count + 16 + ItemRecord::kObjectWord)
        << "a failed growth leaves the buffer as it was";
}

// Growing a note opens a gap between its old heads and its marks, so the marks have to move to the
// new end. The second note must shift as well without losing its contents.
TEST(TrkBar, AddHeadsPutsTheNewHeadsBehindTheOldOnesAndMovesTheMarks)
{
    struct Case {
        const char* name;
        bool fromBuffer;
        bool zeroed;
    };
    const Case cases[] = { { "heads given", false, false },
                           { "heads from this very buffer", true, false },
                           { "zeroed heads", false, true } };
    for (const Case& c : cases) {
        TrkBarFixture bar({ Note({ .heads = { { .line = 1, .key = 50 } }, .marks = { { 24, 8 }, { 0, 16 } } }),
                            Note({ .time = 480, .heads = { { .line = 7, .key = 70 }, { .line = 9, .key = 72 } } }) });
        auto* note = static_cast<CNote*>(fixture::RecordAt(bar.Bar(), 0));
        // GetMark(2) is one past the last of the two marks, so the range covers both. They are
        // copied now because the note pointer may no longer be valid after AddHeads.
        const Bytes marks(note->GetMark(0), note->GetMark(2));
        BYTE given[32] = {};
        // Different values at byte 5 of the two 16-byte heads make them distinguishable, so heads
        // copied in the wrong order would be noticed.
        given[5] = 7;
        given[16 + 5] = 9;
        // In the second case the heads lie in the second note, which moves when the first note
        // grows. AddHeads therefore has to cope with a source pointer into its own buffer. A null
        // pointer asks for zeroed heads.
        const BYTE* heads = c.zeroed       ? nullptr
                            : c.fromBuffer ? static_cast<CNote*>(fixture::RecordAt(bar.Bar(), 1))->GetHead(0)
                                           : given;
        // The expected bytes are taken before the call, since the source pointer may be stale
        // afterwards. Two heads of 16 bytes give the 32.
        const Bytes expectedHeads = heads ? Bytes(heads, heads + 32) : Bytes(32, 0);
        CRawNote* grown = bar->AddHeads(note, 2, heads);
        ASSERT_NE(grown, nullptr) << c.name;
        EXPECT_EQ(grown->GetHeadCount(), 3) << c.name;
        // The fixed part takes 18 bytes, the old head 16, the marks 8 + 16 = 24 and the two new
        // heads 32, which makes 90 stored bytes plus the object word.
        EXPECT_EQ(grown->GetSize(), 18 + 16 + 24 + 32 + ItemRecord::kObjectWord) << c.name;
        EXPECT_EQ(grown->CalcSize(), grown->GetSize()) << c.name;
        EXPECT_EQ(grown->GetHeadLine(0), 1) << c.name;
        EXPECT_EQ(Bytes(grown->GetHead(1), grown->GetHead(3)), expectedHeads) << c.name;
        EXPECT_EQ(Bytes(grown->GetMark(0), grown->GetMark(2)), marks) << c.name;
        // The end of the last mark must coincide with the end of the stored bytes. A gap or an
        // overrun there would mean the marks moved by the wrong distance.
        EXPECT_EQ(grown->GetMark(2) - grown->Rec(), grown->GetSize() - ItemRecord::kObjectWord) << c.name;
        EXPECT_EQ(fixture::RecordAt(bar.Bar(), 1)->GetTime(), 480) << c.name;
    }
}

TEST(TrkBar, PurgeDropsRemovedRecordsClearsPartSelectionAndResizesToContents)
{
    const BYTE removed = BarItemRecord::kRemoved;
    const BYTE part = BarItemRecord::kPartSelected;
    // A note whose record is 16 bytes longer than its one head needs.
    Bytes roomy = Note({ .pos = 50, .flags = part, .heads = { {}, {} } });
    // Lowering the head count without shortening the record leaves 16 bytes of slack, the size of
    // one head. That is the amount the last case below expects purge to recover.
    roomy[NoteRecord::kHeadCount] = 1;
    struct Case {
        const char* name;
        std::vector<Bytes> records;
        std::vector<int> expected;
        int bytesDropped;
    };
    // Removed records at the start, at the end, side by side and alone cover the different ways
    // the surviving runs have to close up. Each removed clef frees 14 stored bytes plus its object
    // word, so the third case drops three times that amount.
    const Case cases[] = {
        { "nothing removed", { Marker(0, 1), Marker(10, 2) }, { 1, 2 }, 0 },
        { "first and last removed",
          { Item({ .type = kClefItem, .pos = 1, .flags = removed }), Marker(0, 2), Marker(10, 3),
            Item({ .type = kClefItem, .pos = 4, .flags = removed }) },
          { 2, 3 },
          2 * (14 + ItemRecord::kObjectWord) },
        { "runs between removed records",
          { Marker(0, 1), Item({ .type = kClefItem, .pos = 2, .flags = removed }), Marker(0, 3), Marker(0, 4),
            Item({ .type = kClefItem, .pos = 5, .flags = removed }),
            Item({ .type = kClefItem, .pos = 6, .flags = removed }), Marker(0, 7) },
          { 1, 3, 4, 7 },
          3 * (14 + ItemRecord::kObjectWord) },
        { "everything removed",
          { Item({ .type = kClefItem, .pos = 1, .flags = removed }) },
          {},
          14 + ItemRecord::kObjectWord },
        { "a record that needs less room shrinks", { Marker(0, 1), roomy }, { 1, 50 }, 16 },
    };
    for (const Case& c : cases) {
        std::vector<Bytes> records = c.records;
        for (Bytes& r : records) {
            // The selection bit is set on each record so that clearing it is tested in all cases.
            // Combining it with |= keeps a removed flag that is already there.
            r[BarItemRecord::kFlags] |= part;
        }
        TrkBarFixture bar(records);
        const uint32_t count = bar->GetByteCount();
        bar->PurgeDeleted();
        // Removed records are asked for too, so one that was merely left marked in the buffer
        // would appear in the list and fail the comparison.
        EXPECT_EQ(Positions(bar.Bar(), true), c.expected) << c.name;
        EXPECT_EQ(bar->GetByteCount(), count - static_cast<uint32_t>(c.bytesDropped)) << c.name;
        EXPECT_EQ(bar->CountRecords(), static_cast<int>(c.expected.size()) + 1) << c.name;
        for (CBarItem* rec : fixture::Records(bar.Bar(), true)) {
            EXPECT_EQ(rec->GetFlags() & part, 0) << c.name;
        }
        CBarItem* end = fixture::RecordAt(bar.Bar(), static_cast<int>(c.expected.size()));
        EXPECT_TRUE(end->IsEndRecord()) << c.name;
        // The last byte of the end record must be the last byte of the buffer. This ties the byte
        // count to the actual layout, which a count adjusted without moving the records would not
        // satisfy.
        EXPECT_EQ(reinterpret_cast<BYTE*>(end) + end->GetSize(),
                  reinterpret_cast<BYTE*>(bar->GetItemBuffer()) + bar->GetByteCount())
            << c.name << ": the end record closes the buffer";
    }
}

// The walk has to survive a buffer that moves under it, so it cannot rely on a raw pointer kept
// from before the loop body ran. The edits below insert, grow and remove while an item is in hand.
TEST(TrkBar, LiveItemsSkipRemovedRecordsAndFollowEditsMadeDuringTheWalk)
{
    const BYTE part = BarItemRecord::kPartSelected;
    // A record big enough that inserting it reallocates the buffer.
    fixture::ItemFixture big(Item({ .type = kTextItem, .time = 900, .pos = 99, .storedSize = 20000 }));
    struct Case {
        const char* name;
        std::vector<Bytes> records;
        // Done to the buffer while the walk holds the item tagged `at`.
        uint16_t at;
        // A plain function pointer takes only lambdas without captures, so the large record is
        // passed in as an argument. The void return is required by the ASSERT macros used inside.
        void (*edit)(CTrkBar& bar, CBarItem* item, CBarItem* big);
        std::vector<int> visited;
        std::vector<int> after; // positions of the live records afterwards
        bool moves;             // the edit reallocates the buffer
    };
    // The inserted record has time 900 and lands behind time 20, so the walk meets it last. In the
    // growing case tag 2 becomes 20000 bytes longer, and stepping by its old size would land
    // inside it instead of on tag 3.
    const Case cases[] = {
        { "removed records are skipped, the first and last included",
          { Marker(0, 1, true), Marker(0, 2), Marker(10, 3, true), Marker(20, 4), Marker(30, 5, true) },
          0,
          nullptr,
          { 2, 4 },
          { 2, 4 },
          false },
        { "a record inserted behind the item in hand moves the buffer and is reached",
          { Marker(0, 1), Marker(10, 2), Marker(20, 3) },
          1,
          [](CTrkBar& bar, CBarItem*, CBarItem* rec) { ASSERT_NE(bar.InsertItem(rec), nullptr); },
          { 1, 2, 3, 99 },
          { 1, 2, 3, 99 },
          true },
        { "the item in hand grows and the walk goes on behind its new end",
          { Marker(0, 1), Marker(10, 2), Marker(20, 3) },
          2,
          [](CTrkBar& bar, CBarItem* item, CBarItem*) { ASSERT_NE(bar.ResizeItem(item, 20000), nullptr); },
          { 1, 2, 3 },
          { 1, 2, 3 },
          true },
        { "an item marked removed ahead of the walk is not reached",
          { Marker(0, 1), Marker(10, 2), Marker(20, 3) },
          1,
          [](CTrkBar& bar, CBarItem*, CBarItem*) { fixture::RecordAt(bar, 1)->CBarItem::Delete(); },
          { 1, 3 },
          { 1, 3 },
          false },
        { "only the end record", {}, 0, nullptr, {}, {}, false },
    };
    for (const Case& c : cases) {
        std::vector<Bytes> records = c.records;
        for (Bytes& r : records) {
            r[BarItemRecord::kFlags] |= part;
        }
        TrkBarFixture bar(records);
        // This address is kept for comparison and is not dereferenced later, because the buffer it
        // names may be gone by then.
        const BYTE* before = reinterpret_cast<BYTE*>(bar->GetItemBuffer());
        std::vector<int> visited;
        for (CBarItem* item : bar->LiveItems()) {
            // The position is recorded before the edit runs. Afterwards the item pointer may refer
            // to the old buffer, so the loop body does not touch it again.
            visited.push_back(item->GetPos());
            if (c.edit != nullptr && item->GetPos() == c.at) {
                c.edit(bar.Bar(), item, static_cast<CBarItem*>(big.Item()));
            }
        }
        EXPECT_EQ(visited, c.visited) << c.name;
        EXPECT_EQ(Positions(bar.Bar()), c.after) << c.name;
        if (c.moves) {
            EXPECT_NE(reinterpret_cast<BYTE*>(bar->GetItemBuffer()), before) << c.name << ": the buffer moved";
        }
        for (CBarItem* rec : fixture::Records(bar.Bar(), true)) {
            // The record tagged 99 was built without the selection bit and is exempt. The others
            // were given the bit above and must still carry it, in contrast to PurgeDeleted, which
            // clears it.
            if (rec->GetPos() != 99) {
                EXPECT_NE(rec->GetFlags() & part, 0) << c.name << ": the walk clears nothing";
            }
        }
    }
    // A track measure without a buffer has nothing to walk.
    TrkBarFixture empty;
    // After the release there is not even an end record to stop at, so the walk has to handle a
    // null buffer by itself.
    empty->ReleaseBuffer(true);
    int count = 0;
    for (CBarItem* item : empty->LiveItems()) {
        (void)item;
        ++count;
    }
    EXPECT_EQ(count, 0);
}

// The first head's start offset is a parameter because the sort uses it to order notes that share
// a time.
Bytes NoteAt(int16_t time, uint16_t tag, int16_t firstHead = 0, BYTE type = kNoteItem)
{
    return Note({ .type = type, .time = time, .pos = tag, .heads = { { .startOffset = firstHead } } });
}
// The end position matters to the sort: of the tuplets at one time, the one reaching furthest
// comes first.
Bytes Tuplet(int16_t time, uint16_t tag, uint16_t endPos)
{
    return Span({ .type = kTupletItem, .time = time, .pos = tag, .endPos = endPos });
}
Bytes Of(BYTE type, int16_t time, uint16_t tag, bool removed = false)
{
    return Item({ .type = type, .time = time, .pos = tag, .flags = removed ? BarItemRecord::kRemoved : BYTE(0) });
}

TEST(TrkBar, SortOrdersByTimeThenByKindAndIsStable)
{
    struct Case {
        const char* name;
        std::vector<Bytes> records;
        std::vector<int> expected;
    };
    // This record is assembled by hand: a 16-bit size at the front, then type, position and time,
    // with the rest zero. Its 9000 bytes fit the signed size field and make it the one that
    // exceeds the scratch area in the last case.
    Bytes big(9000, 0);
    StoreI16(big.data(), 9000);
    big[ItemRecord::kType] = kTextItem;
    StoreU16(big.data() + BarItemRecord::kPos, 9);
    StoreI16(big.data() + BarItemRecord::kTime, 480);
    // Times compare as signed values. Within one time, clefs and ottavas come first, then other
    // items, then notes, rests and raw notes. A rest ties with the notes beside it, so offsets 5,
    // rest, 1 stay put although the two notes alone would swap. The relation is thus not a strict
    // weak ordering, and another sorting algorithm could give a different result.
    const Case cases[] = {
        { "times ascend", { Of(kTextItem, 480, 1), Of(kClefItem, 0, 2), NoteAt(240, 3) }, { 2, 3, 1 } },
        { "negative times first", { Of(kTextItem, 0, 1), Of(kTextItem, -5, 2) }, { 2, 1 } },
        { "a clef before a note", { NoteAt(0, 1), Of(kClefItem, 0, 2) }, { 2, 1 } },
        { "clef and ottava keep their order", { Of(kOttavaItem, 0, 1), Of(kClefItem, 0, 2) }, { 1, 2 } },
        { "other items after clefs and ottavas",
          { Of(kTextItem, 0, 1), Of(kOttavaItem, 0, 2), Of(kClefItem, 0, 3) },
          { 2, 3, 1 } },
        { "notes, rests and raw notes after other items",
          { NoteAt(0, 1), Of(kRestItem, 0, 2), NoteAt(0, 3, 0, kRawNoteItem), Of(kTextItem, 0, 4) },
          { 4, 1, 2, 3 } },
        { "tuplets by descending end position",
          { Tuplet(0, 1, 300), Tuplet(0, 2, 500), Tuplet(0, 3, 400) },
          { 2, 3, 1 } },
        { "notes by first-head offset",
          { NoteAt(0, 1, 5), NoteAt(0, 2, -3), NoteAt(0, 3, 0, kRawNoteItem) },
          { 2, 3, 1 } },
        { "a rest stays between notes", { NoteAt(0, 1, 5), Of(kRestItem, 0, 2), NoteAt(0, 3, 1) }, { 1, 2, 3 } },
        { "equal items keep their order",
          { Of(kTextItem, 0, 1), Of(kSymbolItem, 0, 2), Of(kTextItem, 0, 3) },
          { 1, 2, 3 } },
        { "removed records take part", { Of(kTextItem, 480, 1, true), Of(kClefItem, 0, 2) }, { 2, 1 } },
        { "records beyond the scratch area",
          { big, Of(kClefItem, 0, 2), NoteAt(480, 3), Of(kClefItem, 480, 4) },
          { 2, 4, 9, 3 } },
    };
    // A record's stored bytes, by the tag its position holds: the sort moves whole records of differing sizes.
    auto contents = [](CTrkBar& bar) {
        // Tags must be unique within a case, since a second record with the same tag would
        // overwrite the first in the map and hide a lost record.
        std::map<int, Bytes> byTag;
        for (CBarItem* rec : fixture::Records(bar, true)) {
            byTag[rec->GetPos()] = Bytes(rec->Rec(), rec->Rec() + rec->GetSize() - ItemRecord::kObjectWord);
        }
        return byTag;
    };
    for (const Case& c : cases) {
        TrkBarFixture bar(c.records);
        const uint32_t count = bar->GetByteCount();
        const std::map<int, Bytes> before = contents(bar.Bar());
        bar->SortItems();
        EXPECT_EQ(Positions(bar.Bar(), true), c.expected) << c.name;
        // Both maps are keyed by tag, so this check ignores order and catches bytes damaged or
        // mixed up while records of different lengths changed places.
        EXPECT_EQ(contents(bar.Bar()), before) << c.name << ": each record keeps its bytes";
        EXPECT_EQ(bar->GetByteCount(), count) << c.name;
        EXPECT_TRUE(fixture::RecordAt(bar.Bar(), static_cast<int>(c.records.size()))->IsEndRecord()) << c.name;
    }
}

// Here the position is the sort key, unlike SortItems, which goes by time. The times are free to
// serve as tags except in the case where notes share a position.
TEST(TrkBar, SortedViewLeavesOutDataAndRemovedItemsAndPutsKeySignaturesFirst)
{
    struct Case {
        const char* name;
        std::vector<Bytes> records;
        std::vector<int> expectedTimes; // times tag the records here, positions are the keys
    };
    auto at = [](BYTE type, uint16_t pos, int16_t time, bool removed = false) {
        return Item({ .type = type, .time = time, .pos = pos, .flags = removed ? BarItemRecord::kRemoved : BYTE(0) });
    };
    auto note = [](uint16_t pos, int16_t time, int16_t firstHead, BYTE type = kNoteItem) {
        return Note({ .type = type, .time = time, .pos = pos, .heads = { { .startOffset = firstHead } } });
    };
    // For notes at one position the key is time plus first-head offset: 10 + 5 = 15 and 12 + 0 =
    // 12, with the rest counting as 13, hence 12, 13, 10. Unlike in SortItems, the rest takes part
    // with its own time. A key signature gets precedence at position 0, while at 30 it follows the
    // clef at 20.
    const Case cases[] = {
        { "positions ascend", { at(kTextItem, 500, 1), at(kTextItem, 100, 2) }, { 2, 1 } },
        { "data and removed items are left out",
          { at(kControllerItem, 0, 1), at(kTextItem, 10, 2, true), at(kTextItem, 20, 3), at(kPitchBendItem, 0, 4) },
          { 3 } },
        { "a key signature at position 0 first", { at(kClefItem, 0, 1), at(kKeySigItem, 0, 2) }, { 2, 1 } },
        { "a key signature elsewhere by its position", { at(kKeySigItem, 30, 1), at(kClefItem, 20, 2) }, { 2, 1 } },
        { "notes after other items at one position", { note(40, 1, 0), at(kTextItem, 40, 2) }, { 2, 1 } },
        { "notes by time plus first-head offset",
          { note(40, 10, 5), note(40, 12, 0), Note({ .type = kRestItem, .time = 13, .pos = 40 }) },
          { 12, 13, 10 } },
        { "equal other items keep their order",
          { at(kTextItem, 40, 1), at(kSymbolItem, 40, 2), at(kTextItem, 40, 3) },
          { 1, 2, 3 } },
    };
    for (const Case& c : cases) {
        TrkBarFixture bar(c.records);
        HGLOBAL block = nullptr;
        const int count = bar->GetSortedItems(&block);
        // The count has to match before the loop below indexes the array, so this is an ASSERT and
        // not an EXPECT.
        ASSERT_EQ(count, static_cast<int>(c.expectedTimes.size())) << c.name;
        // The block holds an array of item pointers, not copies of the records. The caller
        // receives the block and has to discard it, as done at the end of each round.
        auto** items = static_cast<CBarItem**>(GetGlobalBlockPtr(block));
        std::vector<int> times;
        for (int i = 0; i < count; ++i) {
            times.push_back(items[i]->GetSignedTime());
        }
        EXPECT_EQ(times, c.expectedTimes) << c.name;
        DiscardGlobalBlock(block);
    }
}

TEST(TrkBar, SortedViewGrowsItsBlockAndAnswersMinusOneWhenMemoryRunsOut)
{
    std::vector<Bytes> records;
    for (int i = 0; i < 300; ++i) {
        // Positions run from 300 down to 1, so the view has to reverse the whole list. The checks
        // on the first and last entry would fail if it came back in buffer order.
        records.push_back(Of(kTextItem, 0, static_cast<uint16_t>(300 - i)));
    }
    TrkBarFixture bar(records);
    HGLOBAL block = nullptr;
    ASSERT_EQ(bar->GetSortedItems(&block), 300);
    auto** items = static_cast<CBarItem**>(GetGlobalBlockPtr(block));
    EXPECT_EQ(items[0]->GetPos(), 1);
    EXPECT_EQ(items[299]->GetPos(), 300);
    DiscardGlobalBlock(block);

    // The number of blocks is noted before the failing call, so a partly filled block left behind
    // on the error path would show as a difference.
    const int blocks = GlobalBlockCount();
    SetAllocFailure(1, 1);
    EXPECT_EQ(bar->GetSortedItems(&block), -1);
    SetAllocFailure(0, 0);
    // On failure the handle is null along with the -1, so the caller has nothing to discard.
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(GlobalBlockCount(), blocks);
}

// The result is the end time of the voice's last counted note or rest whose position lies strictly
// before the given one. Grace notes and removed notes do not count.
TEST(TrkBar, VoiceEndBeforeAPosition)
{
    const std::vector<Bytes> records = {
        Note({ .time = 0, .pos = 0, .voice = 0, .value = 3 }),                                   // ends 480
        Note({ .time = 480, .pos = 300, .voice = 0, .value = 4, .grace = true }),                // grace: ignored
        Note({ .type = kRestItem, .time = 480, .pos = 400, .voice = 0, .value = 4, .dots = 1 }), // ends 840
        Note({ .time = 0, .pos = 0, .voice = 1, .value = 1 }), // other voice, ends 1920
        Note({ .time = 840, .pos = 600, .voice = 0, .flags = BarItemRecord::kRemoved, .value = 2 }),
        Note({ .time = 840, .pos = 700, .voice = 0, .value = 4, .tupletCount = 3, .tupletNormal = 2 }), // 1000
    };
    TrkBarFixture bar(records);
    struct Case {
        BYTE voice;
        uint16_t position;
        int32_t expected;
    };
    // Value 3 lasts 480 ticks and value 4 lasts 240. At position 400 the rest there is not yet
    // included, so 480 stands; at 401 its dotted length gives 480 + 360 = 840. The removed note at
    // 600 changes nothing. At 701 the triplet note adds 240 * 2 / 3 = 160, giving 1000. A voice
    // with no notes yields 0.
    const Case cases[] = { { 0, 0, 0 },     { 0, 1, 480 },    { 0, 400, 480 },   { 0, 401, 840 },
                           { 0, 700, 840 }, { 0, 701, 1000 }, { 1, 1024, 1920 }, { 2, 1024, 0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(bar->GetVoiceEndBefore(c.voice, c.position), c.expected)
            << "voice " << int(c.voice) << " position " << c.position;
    }
}

TEST(TrkBar, VoiceSpanIsFreeOnlyWhereNoNoteOverlapsIt)
{
    // Voice 0: a quarter at 480 (to 960). Voice 1 has a half at 0. Rests never block.
    const std::vector<Bytes> records = {
        Note({ .time = 480, .voice = 0, .value = 3 }),
        Note({ .time = 0, .voice = 1, .value = 2 }),
        Note({ .type = kRestItem, .time = 0, .voice = 0, .value = 3 }),
        Note({ .time = 960, .voice = 0, .flags = BarItemRecord::kRemoved, .value = 3 }),
    };
    TrkBarFixture bar(records);
    struct Case {
        const char* name;
        int32_t start;
        int32_t length;
        bool expected;
    };
    // Spans are half-open: 0 to 480 stops just short of the note, while a length of 481 reaches
    // its first tick. A note with exactly the same start and length does not block, but one that
    // merely shares the start does, whether longer or shorter. The half note in voice 1 covers
    // much of the same time and has no effect on voice 0.
    const Case cases[] = {
        { "before the note", 0, 480, true },
        { "a note starts inside", 0, 481, false },
        { "exactly the note", 480, 480, true },
        { "the note is longer", 480, 240, false },
        { "the note is shorter", 480, 960, false },
        { "inside the note", 600, 100, false },
        { "after the note, over a removed one", 960, 480, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bar->CheckVoiceSpan(0, c.start, c.length), c.expected) << c.name;
    }
}

TEST(TrkBar, VoiceUsageCountsNotesAndAveragesTheirFirstLine)
{
    {
        TrkBarFixture bar({ Note({ .type = kRestItem }), Of(kClefItem, 0, 1) });
        VoiceUsage usage;
        // Rests and clefs do not make a voice used. Without notes the answer falls back to one
        // voice, and voice 0 is reported with a count of 1 though it holds no note.
        EXPECT_EQ(bar->GetVoiceUsage(&usage), 1) << "no notes: one voice";
        EXPECT_EQ(usage.voices[0].count, 1);
    }
    TrkBarFixture bar({
        Note({ .voice = 0, .heads = { { .line = 4 }, { .line = -8 } } }),
        Note({ .voice = 0, .heads = { { .line = -1 } } }),
        Note({ .voice = 3, .heads = { { .line = -6 } } }),
        Note({ .voice = 3, .flags = BarItemRecord::kRemoved, .heads = { { .line = 20 } } }),
        Note({ .type = kRawNoteItem, .voice = 5, .heads = { { .line = 2 } } }),
    });
    VoiceUsage usage;
    EXPECT_EQ(bar->GetVoiceUsage(&usage), 2);
    EXPECT_EQ(usage.voicesInUse, 2);
    EXPECT_EQ(usage.voices[0].count, 2);
    // Just the first head of each note enters the average, so the -8 of the second head is left
    // out. The sum is 3, and integer division by 2 gives 1.
    EXPECT_EQ(usage.voices[0].line, 1) << "(4 + -1) / 2, truncated";
    EXPECT_EQ(usage.voices[3].count, 1);
    EXPECT_EQ(usage.voices[3].line, -6);
    // Raw notes are not counted, so voice 5 stays at 0 and is missing from the two voices in use.
    EXPECT_EQ(usage.voices[5].count, 0);
}

TEST(TrkBar, CountsRecordsAndParts)
{
    TrkBarFixture bar({ Note({ .heads = { {}, {}, {} } }), Note({ .type = kRawNoteItem, .heads = { {}, {} } }),
                        Of(kClefItem, 0, 1), Of(kClefItem, 0, 2, true) });
    // The five are two notes, the live clef, the removed clef and the end record: removed records
    // still occupy the buffer and are counted until a purge.
    EXPECT_EQ(bar->CountRecords(), 5);
    // A note contributes one part per head and another item one part. The removed clef and the end
    // record contribute none.
    EXPECT_EQ(bar->CountParts(), 3 + 2 + 1);
}

TEST(TrkBar, CloneGivesTheTargetItsOwnCopyAndReleaseClearsTheByteCount)
{
    TrkBarFixture source({ Of(kClefItem, 0, 1), Note({ .time = 10 }) }, 2, 7);
    TrkBarFixture target({ Of(kTextItem, 0, 5) }, 0, 0);
    // Cloning allocates one buffer for the target and frees the one it had, so the number of ids
    // in use must come out unchanged.
    const int ids = CBlockIdTable::CountInUse();
    ASSERT_TRUE(source->CloneInto(&target.Bar()));
    EXPECT_EQ(CBlockIdTable::CountInUse(), ids) << "the target's old buffer was freed";
    EXPECT_EQ(target->GetMeasure(), 7);
    EXPECT_EQ(target->GetTrackIndex(), 2);
    EXPECT_EQ(target->GetByteCount(), source->GetByteCount());
    EXPECT_NE(target->GetItemBuffer(), source->GetItemBuffer());
    EXPECT_EQ(Positions(target.Bar()), Positions(source.Bar()));
    // Writing through the target and reading the source shows that the two share no storage, which
    // the differing addresses alone would not prove for the contents.
    target->GetItemBuffer()->SetPos(99);
    EXPECT_EQ(source->GetItemBuffer()->GetPos(), 1);

    // When the allocation fails, the target must still have its previous contents. Its old buffer
    // may therefore be given up only once the new one has been obtained.
    const Bytes before = fixture::StoredBytesOf(target->GetItemBuffer());
    SetAllocFailure(0, 1);
    EXPECT_FALSE(source->CloneInto(&target.Bar()));
    SetAllocFailure(0, 0);
    EXPECT_EQ(fixture::StoredBytesOf(target->GetItemBuffer()), before);

    target->ReleaseBuffer(true);
    EXPECT_EQ(target->GetItemBuffer(), nullptr);
    EXPECT_EQ(target->GetByteCount(), 0u);
    // A released measure counts 0 records, whereas an empty one counts 1, because the end record
    // goes away with the buffer.
    EXPECT_EQ(target->CountRecords(), 0);
}

} // namespace
