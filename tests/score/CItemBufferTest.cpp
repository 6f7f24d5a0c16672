// The growable item buffer on its own: the first record, refused sizes, and a list without its end record.
#include <gtest/gtest.h>

#include "platform/mem/GlobalMemory.h"
#include "score/CBarItem.h"
#include "score/CBlockIdTable.h"
#include "score/CItemBuffer.h"
#include "score/ItemList.h"
#include "tests/support/ItemBuilders.h"

namespace {

// The buffer works over bytes, so bytes is declared first: members are built in declaration order.
// Forget readies the zeroed fields, and Free in the destructor releases what a test inserted.
struct Fields {
    Fields() { buffer.Forget(); }
    ~Fields() { buffer.Free(); }
    BYTE bytes[CItemBuffer::kFieldsSize] {};
    CItemBuffer buffer { bytes };
};

TEST(ItemBuffer, AnEmptyBufferTakesItsFirstRecordAtOffsetZero)
{
    Fields f;
    EXPECT_EQ(f.buffer.GetData(), nullptr);
    BYTE* record = f.buffer.InsertAt(240, 10 + ItemRecord::kObjectWord);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, f.buffer.GetData());
    EXPECT_EQ(f.buffer.GetByteCount(), 10u + ItemRecord::kObjectWord);
    EXPECT_EQ(RecordTime(record), 240);
    EXPECT_EQ(RecordSize(record), 0) << "size and type are the caller's to fill";
    // The address field stays 0 although GetData answers a pointer, so code must not read the
    // record's place from that field.
    EXPECT_EQ(LoadU32(f.bytes + CItemBuffer::kAddress), 0u);
}

TEST(ItemBuffer, RefusesRecordsThatCannotBeBarItemsAndListsWithoutAnEnd)
{
    Fields f;
    EXPECT_EQ(f.buffer.InsertAt(0, 4), nullptr);
    EXPECT_EQ(f.buffer.InsertAt(0, 40000), nullptr);
    // A record that is not the end record fills the buffer: there is no place for another.
    BYTE* record = f.buffer.InsertAt(0, 10 + ItemRecord::kObjectWord);
    // InsertAt hands out bare bytes, so the object is built in place. A default CBarItem has the
    // end type 0xFF, and SetType turns it into an ordinary record.
    new (record) CBarItem;
    static_cast<CBarItem*>(static_cast<void*>(record))->SetType(kClefItem);
    EXPECT_EQ(f.buffer.InsertAt(10, 10 + ItemRecord::kObjectWord), nullptr);
    EXPECT_EQ(f.buffer.GetByteCount(), 10u + ItemRecord::kObjectWord);
    EXPECT_EQ(f.buffer.Resize(record + 1, 4), nullptr) << "not a record of the buffer";
}

TEST(ItemBuffer, AFailedGrowthLeavesTheBufferAsItWas)
{
    Fields f;
    BYTE* end = f.buffer.InsertAt(0, 10 + ItemRecord::kObjectWord);
    new (end) CBarItem;
    const int ids = CBlockIdTable::CountInUse();
    // The failure is armed for this one insert and switched off before the checks, so it can't
    // reach later allocations.
    SetAllocFailure(0, 1);
    EXPECT_EQ(f.buffer.InsertAt(0, 10 + ItemRecord::kObjectWord), nullptr);
    SetAllocFailure(0, 0);
    EXPECT_EQ(f.buffer.GetByteCount(), 10u + ItemRecord::kObjectWord);
    EXPECT_EQ(RecordType(f.buffer.GetData()), 0xFF);
    // The refused insert must not keep a block id either.
    EXPECT_EQ(CBlockIdTable::CountInUse(), ids);
}

} // namespace
