#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/mem/GlobalMemory.h"

namespace {
// Checks that every test frees what it allocates and leaves the fault injector off.
class GlobalMemory : public ::testing::Test {
protected:
    void SetUp() override { m_liveBefore = GlobalBlockCount(); }
    void TearDown() override
    {
        SetAllocFailure(0, 0);
        EXPECT_EQ(GlobalBlockCount(), m_liveBefore) << "a block was leaked";
    }

    static std::vector<BYTE> Contents(HGLOBAL block)
    {
        const auto* p = static_cast<const BYTE*>(GlobalLock(block));
        std::vector<BYTE> bytes(p, p + GlobalSize(block));
        GlobalUnlock(block);
        return bytes;
    }

    static void Fill(HGLOBAL block)
    {
        auto* p = static_cast<BYTE*>(GlobalLock(block));
        for (SIZE_T i = 0; i < GlobalSize(block); ++i)
            p[i] = static_cast<BYTE>(i * 7 + 1);
        GlobalUnlock(block);
    }

    int m_liveBefore{0};
};
} // namespace

TEST_F(GlobalMemory, ZeroInitAndSize)
{
    HGLOBAL block = GlobalAlloc(GHND, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalBlockCount(), m_liveBefore + 1);
    EXPECT_EQ(GlobalSize(block), 64u);
    EXPECT_EQ(Contents(block), std::vector<BYTE>(64, 0));
    EXPECT_EQ(GlobalFree(block), nullptr);

    // Even an empty block has an address to lock.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    EXPECT_NE(GlobalLock(empty), nullptr);
    GlobalUnlock(empty);
    GlobalFree(empty);
}

TEST_F(GlobalMemory, HandleSurvivesResizeAndContentsAreKept)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_NE(block, nullptr);
    Fill(block);
    const std::vector<BYTE> before = Contents(block);

    struct Step {
        SIZE_T size;
        UINT flags;
    };
    const Step steps[] = {{100000, GMEM_MOVEABLE | GMEM_ZEROINIT},
                          {40, GMEM_MOVEABLE},
                          {0, GMEM_MOVEABLE},
                          {300, GMEM_MOVEABLE | GMEM_ZEROINIT}};
    SIZE_T kept = before.size();
    for (const Step& s : steps) {
        EXPECT_EQ(GlobalReAlloc(block, s.size, s.flags), block) << s.size;
        EXPECT_EQ(GlobalSize(block), s.size);
        const std::vector<BYTE> now = Contents(block);
        kept = kept < s.size ? kept : s.size;
        for (SIZE_T i = 0; i < kept; ++i)
            ASSERT_EQ(now[i], before[i]) << "size " << s.size << " byte " << i;
        if (s.flags & GMEM_ZEROINIT) {
            for (SIZE_T i = kept; i < s.size; ++i)
                ASSERT_EQ(now[i], 0) << "size " << s.size << " byte " << i;
        }
    }
    GlobalFree(block);
}

// A block grown a few bytes at a time (a measure's records as a file is read) keeps room ahead of its size, and
// shrinks and regrowths mixed in: each step keeps the bytes it had, and a zeroing growth zeroes exactly the new ones
// even where a shrink left old bytes behind the size.
TEST_F(GlobalMemory, SmallGrowthsAndShrinksKeepTheBytesAndZeroTheNew)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 1);
    ASSERT_NE(block, nullptr);
    std::vector<BYTE> expected { 0x5A };
    static_cast<BYTE*>(GlobalLock(block))[0] = expected[0];
    GlobalUnlock(block);
    for (int step = 0; step < 400; ++step) {
        // Two forward, one back: the byte given up was written, and comes back as zero.
        const SIZE_T size = expected.size() + (step % 3 == 2 ? SIZE_T(0) - 1 : 1);
        ASSERT_EQ(GlobalReAlloc(block, size, GMEM_MOVEABLE | GMEM_ZEROINIT), block) << step;
        expected.resize(size, 0);
        ASSERT_EQ(GlobalSize(block), size) << step;
        ASSERT_EQ(Contents(block), expected) << step;
        auto* bytes = static_cast<BYTE*>(GlobalLock(block));
        bytes[size - 1] = static_cast<BYTE>(step + 1);
        GlobalUnlock(block);
        expected[size - 1] = static_cast<BYTE>(step + 1);
    }
    GlobalFree(block);
}

TEST_F(GlobalMemory, LockCounting)
{
    HGLOBAL block = GlobalAlloc(GHND, 8);
    ASSERT_NE(block, nullptr);
    void* first = GlobalLock(block);
    void* second = GlobalLock(block);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(GlobalUnlock(block));  // one lock remains
    EXPECT_FALSE(GlobalUnlock(block)); // now unlocked
    EXPECT_FALSE(GlobalUnlock(block)); // unlocking an unlocked block changes nothing
    EXPECT_NE(GlobalLock(block), nullptr);
    EXPECT_FALSE(GlobalUnlock(block));
    GlobalFree(block);
}

TEST_F(GlobalMemory, NullHandles)
{
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_FALSE(GlobalUnlock(nullptr));
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GlobalReAlloc(nullptr, 10, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST_F(GlobalMemory, FaultInjectorFailsAllocationsInOrder)
{
    struct Case {
        const char* name;
        int skip;
        int count;
        std::vector<bool> succeeds; // outcome of consecutive allocations
    };
    const Case cases[] = {
        {"off", 0, 0, {true, true, true}},
        {"next fails", 0, 1, {false, true, true}},
        {"after one", 1, 1, {true, false, true}},
        {"two in a row after two", 2, 2, {true, true, false, false, true}},
    };
    for (const Case& c : cases) {
        SetAllocFailure(c.skip, c.count);
        std::vector<HGLOBAL> blocks;
        for (size_t i = 0; i < c.succeeds.size(); ++i) {
            HGLOBAL block = GlobalAlloc(GHND, 16);
            EXPECT_EQ(block != nullptr, c.succeeds[i]) << c.name << ", allocation " << i;
            if (block)
                blocks.push_back(block);
        }
        for (HGLOBAL block : blocks)
            GlobalFree(block);
        EXPECT_EQ(GlobalBlockCount(), m_liveBefore) << c.name;
    }
}

TEST_F(GlobalMemory, FailedResizeLeavesTheBlockUnchanged)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 32);
    ASSERT_NE(block, nullptr);
    Fill(block);
    const std::vector<BYTE> before = Contents(block);
    void* address = GlobalLock(block);
    GlobalUnlock(block);

    for (SIZE_T size : {SIZE_T{4096}, SIZE_T{8}, SIZE_T{0}}) {
        SetAllocFailure(0, 1);
        EXPECT_EQ(GlobalReAlloc(block, size, GMEM_MOVEABLE | GMEM_ZEROINIT), nullptr) << size;
        EXPECT_EQ(GlobalSize(block), 32u) << size;
        EXPECT_EQ(Contents(block), before) << size;
        EXPECT_EQ(GlobalLock(block), address) << size;
        GlobalUnlock(block);
    }
    // The injector is spent: the next resize works on the same handle.
    EXPECT_EQ(GlobalReAlloc(block, 64, GMEM_MOVEABLE), block);
    EXPECT_EQ(GlobalSize(block), 64u);
    GlobalFree(block);
}
