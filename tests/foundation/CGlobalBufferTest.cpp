/*
 * Checks the two ways a CGlobalBuffer changes: Append adds bytes and counts a record, while
 * SetSize sets the byte size and leaves the count alone. Failed allocations are provoked with
 * SetAllocFailure, after which the earlier contents must still be there. Comparing
 * GlobalBlockCount before and after a scope shows that the destructor gives the memory back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/CGlobalBuffer.h"
#include "platform/mem/GlobalMemory.h"
#include "tests/support/AllocFailureReset.h"

namespace {

std::string BufferText(const CGlobalBuffer& b)
{
    // The length is passed because the data is raw bytes with no terminating zero to rely on.
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetByteSize());
}

} // namespace

TEST(CGlobalBuffer, NewBufferHasNoData)
{
    CGlobalBuffer b;
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetCount(), 0u);
    EXPECT_EQ(b.GetByteSize(), 0u);
}

TEST(CGlobalBuffer, AppendingZeroBytesAllocatesAndCountsARecord)
{
    const int blocks = GlobalBlockCount();
    {
        CGlobalBuffer b;
        ASSERT_TRUE(b.Append("x", 0));
        // Even an empty record allocates a block, so non-null data tells a used buffer from a new
        // one when both have size 0.
        EXPECT_NE(b.GetData(), nullptr);
        EXPECT_EQ(b.GetCount(), 1u);
        EXPECT_EQ(b.GetByteSize(), 0u);
        EXPECT_EQ(GlobalBlockCount(), blocks + 1);
    }
    EXPECT_EQ(GlobalBlockCount(), blocks) << "the destructor frees the block";
}

TEST(CGlobalBuffer, AppendConcatenatesAndCounts)
{
    CGlobalBuffer b;
    ASSERT_TRUE(b.Append("abc", 3));
    ASSERT_TRUE(b.Append("", 0));
    ASSERT_TRUE(b.Append("defgh", 5));
    EXPECT_EQ(BufferText(b), "abcdefgh");
    EXPECT_EQ(b.GetCount(), 3u);
}

TEST(CGlobalBuffer, AppendThatRunsOutOfMemoryAppendsNothing)
{
    AllocFailureReset reset;
    CGlobalBuffer empty;
    // Makes just the next allocation fail. The Append calls further down succeed again without any
    // reset.
    SetAllocFailure(0, 1);
    EXPECT_FALSE(empty.Append("abc", 3));
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_EQ(empty.GetCount(), 0u);

    CGlobalBuffer b;
    ASSERT_TRUE(b.Append("abc", 3));
    SetAllocFailure(0, 1);
    EXPECT_FALSE(b.Append("def", 3));
    EXPECT_EQ(BufferText(b), "abc");
    EXPECT_EQ(b.GetCount(), 1u);
    ASSERT_TRUE(b.Append("def", 3)) << "the block is still usable after a failure";
    EXPECT_EQ(BufferText(b), "abcdef");
}

TEST(CGlobalBuffer, SetSizeGivesExactlyThatManyBytes)
{
    AllocFailureReset reset;
    const int blocks = GlobalBlockCount();
    {
        CGlobalBuffer b;
        BYTE* p = b.SetSize(8192);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p, b.GetData());
        EXPECT_EQ(b.GetByteSize(), 8192u);
        EXPECT_EQ(b.GetCount(), 0u) << "SetSize does not count records";
        std::memcpy(p, "keep", 4);

        // Shrinking from 8192 to 4 bytes keeps the first four. The pointer is taken anew because a
        // resize may move the block.
        p = b.SetSize(4);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(BufferText(b), "keep");

        SetAllocFailure(0, 1);
        EXPECT_EQ(b.SetSize(100000), nullptr);
        EXPECT_EQ(BufferText(b), "keep") << "a failed resize leaves the buffer as it was";

        // Append continues at the size SetSize left, here after byte 4, and this first record
        // brings the count from 0 to 1.
        ASSERT_TRUE(b.Append("!", 1));
        EXPECT_EQ(BufferText(b), "keep!");
        EXPECT_EQ(b.GetCount(), 1u);
        // Size 0 still returns a block, so null from SetSize means failure and not emptiness.
        EXPECT_NE(b.SetSize(0), nullptr);
        EXPECT_EQ(b.GetByteSize(), 0u);

        CGlobalBuffer failed;
        SetAllocFailure(0, 1);
        EXPECT_EQ(failed.SetSize(16), nullptr);
        EXPECT_EQ(failed.GetData(), nullptr);
    }
    EXPECT_EQ(GlobalBlockCount(), blocks);
}
