/*
 * Checks the plain memory calls and the resizable global blocks, above all what callers are left
 * holding when an allocation is refused. SetAllocFailure arms a counter that the allocation calls
 * consume, so the order of calls inside a test decides which one fails. Tests that arm it declare
 * an AllocFailureReset first, and blocks are released at the end of the test that made them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/ErrorCode.h"
#include "foundation/MemoryBlocks.h"
#include "platform/mem/GlobalMemory.h"
#include "tests/support/AllocFailureReset.h"

TEST(MemoryBlocks, AllocMemHonoursTheFaultInjector)
{
    AllocFailureReset reset;
    void* p = AllocMem(0);
    EXPECT_NE(p, nullptr) << "0 bytes still answer an address";
    FreeMem(p);

    // Lets one allocation through and then fails two: the first 16 bytes succeed, AllocMem and
    // AllocMemZeroed answer null, and the fourth call succeeds. The zeroing variant draws on the
    // same counter.
    SetAllocFailure(1, 2);
    void* first = AllocMem(16);
    EXPECT_NE(first, nullptr) << "skipped by the injector";
    EXPECT_EQ(AllocMem(16), nullptr);
    EXPECT_EQ(AllocMemZeroed(16), nullptr);
    void* last = AllocMem(16);
    EXPECT_NE(last, nullptr) << "the injector ran out of failures";
    FreeMem(last);
    FreeMem(first);
}

TEST(MemoryBlocks, AllocMemZeroedClearsTheBytes)
{
    auto* p = static_cast<unsigned char*>(AllocMemZeroed(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(p[i], 0) << "byte " << i;
    FreeMem(p);
    FreeMem(nullptr);
}

TEST(MemoryBlocks, ReAllocGlobalBlockKeepsTheHandleWhenItFails)
{
    AllocFailureReset reset;
    HGLOBAL block = AllocGlobalBlock(4);
    ASSERT_NE(block, nullptr);
    std::memcpy(LockGlobalBlock(block), "abcd", 4);
    UnlockGlobalBlock(block);

    // The resize takes the handle by address and may rewrite it, so block keeps the old value for
    // comparison.
    HGLOBAL handle = block;
    SetAllocFailure(0, 1);
    EXPECT_EQ(ReAllocGlobalBlock(&handle, 100), kErrOutOfMemory);
    EXPECT_EQ(handle, block);
    EXPECT_EQ(GetGlobalBlockSize(handle), 4u);
    EXPECT_EQ(std::memcmp(GetGlobalBlockPtr(handle), "abcd", 4), 0);

    // The single armed failure is used up, so the same request now goes through.
    EXPECT_EQ(ReAllocGlobalBlock(&handle, 100), kErrNone);
    EXPECT_EQ(GetGlobalBlockSize(handle), 100u);
    EXPECT_EQ(std::memcmp(GetGlobalBlockPtr(handle), "abcd", 4), 0) << "resizing keeps the bytes";
    EXPECT_EQ(ReAllocGlobalBlock(nullptr, 8), kErrOutOfMemory);
    // Discards handle, not block, since the successful resize may have replaced the value.
    DiscardGlobalBlock(handle);
}

TEST(MemoryBlocks, DiscardReleasesALockedBlock)
{
    // Counting relative to the start keeps blocks held elsewhere in the process from upsetting the
    // result.
    const int before = GlobalBlockCount();
    HGLOBAL block = AllocGlobalBlock(32);
    ASSERT_NE(block, nullptr);
    EXPECT_NE(LockGlobalBlock(block), nullptr);
    EXPECT_NE(LockGlobalBlock(block), nullptr);
    EXPECT_EQ(GlobalBlockCount(), before + 1);
    // Two locks are still outstanding here; discarding must not depend on matching unlocks.
    DiscardGlobalBlock(block);
    EXPECT_EQ(GlobalBlockCount(), before);
    DiscardGlobalBlock(nullptr);
}

TEST(MemoryBlocks, GetGlobalBlockPtrKeepsNoLock)
{
    HGLOBAL block = AllocGlobalBlock(8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetGlobalBlockPtr(block), LockGlobalBlock(block));
    // A lock left behind by GetGlobalBlockPtr would keep the count above zero and make this unlock
    // answer true.
    EXPECT_FALSE(UnlockGlobalBlock(block)) << "the only lock left was the one taken here";
    EXPECT_EQ(GetGlobalBlockPtr(nullptr), nullptr);
    DiscardGlobalBlock(block);
}
