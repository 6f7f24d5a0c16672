/*
 * Exercises CStorage as a growable array of fixed-size raw elements, and the signed ordering that
 * SignedKey gives to keys. Each storage test calls StorageInit first to set element size and
 * growth step, then changes the count and looks at count, capacity and raw bytes through the
 * helpers. The rules checked throughout are that capacity is a whole number of growth steps, that
 * elements newly exposed read as zero, and that a refused or failed call leaves the contents as
 * they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/CCollection.h"
#include "platform/mem/GlobalMemory.h"
#include "tests/support/AllocFailureReset.h"

namespace {

// Copies raw memory, so the range may run past the count into spare capacity, but not past the
// capacity. The storage must hold data, because StorageElementAt(0) is null once it has been
// freed.
std::vector<BYTE> Bytes(const CStorage& s, int fromElement, int toElement)
{
    const BYTE* p = s.StorageElementAt(fromElement);
    return std::vector<BYTE>(p, p + s.StorageByteSize(toElement - fromElement));
}

bool AllZero(const std::vector<BYTE>& bytes)
{
    for (BYTE b : bytes)
        if (b != 0)
            return false;
    return true;
}

// Covers only the elements within the count; spare capacity keeps its zeros, which later checks
// depend on.
void FillElements(CStorage& s, BYTE value)
{
    std::memset(s.StorageElementAt(0), value, s.StorageByteSize(s.GetCount()));
}

} // namespace

TEST(CStorage, SetCountRoundsCapacityToWholeGrowthSteps)
{
    struct Case {
        const char* name;
        int step;
        int count;
        int capacity;
    };
    // Capacity is the count rounded up to a multiple of the step: 9 elements at step 8 need two
    // steps, so 16. A step of 0 must not divide by zero or stall growth, so 3 elements give
    // capacity 3.
    const Case cases[] = {
        {"one element, step 8", 8, 1, 8},     {"exactly one step", 8, 8, 8},
        {"one past a step", 8, 9, 16},        {"step 1", 1, 5, 5},
        {"step 16, 17 elements", 16, 17, 32}, {"zero step acts as 1", 0, 3, 3},
    };
    for (const Case& c : cases) {
        CStorage s;
        s.StorageInit(4, c.step, 0);
        ASSERT_TRUE(s.StorageSetCount(c.count)) << c.name;
        EXPECT_EQ(s.GetCount(), c.count) << c.name;
        EXPECT_EQ(s.GetCapacity(), c.capacity) << c.name;
        EXPECT_TRUE(AllZero(Bytes(s, 0, s.GetCapacity()))) << c.name;
    }
}

TEST(CStorage, SetCountZeroOrBelowFreesTheData)
{
    // A negative count is not an error: it succeeds and frees the block just as 0 does.
    for (int n : {0, -1, -100}) {
        CStorage s;
        s.StorageInit(8, 4, 0);
        ASSERT_TRUE(s.StorageSetCount(10));
        ASSERT_TRUE(s.StorageSetCount(n)) << n;
        EXPECT_EQ(s.GetCount(), 0) << n;
        EXPECT_EQ(s.GetCapacity(), 0) << n;
        EXPECT_EQ(s.StorageElementAt(0), nullptr) << n;
    }
}

TEST(CStorage, ShrinkingAndGrowingAgainExposesZeroedElements)
{
    CStorage s;
    s.StorageInit(4, 8, 0);
    ASSERT_TRUE(s.StorageSetCount(20)); // capacity 24
    FillElements(s, 0xAB);
    // Three elements of 4 bytes survive, hence the 12 bytes of 0xAB below. Elements 3 to 7 held
    // 0xAB as well and must be cleared at this point, as growing back within capacity 8 has to
    // show zeros.
    ASSERT_TRUE(s.StorageSetCount(3)); // capacity 8: shrinks in whole steps
    EXPECT_EQ(s.GetCapacity(), 8);
    EXPECT_EQ(Bytes(s, 0, 3), std::vector<BYTE>(12, 0xAB));
    EXPECT_TRUE(AllZero(Bytes(s, 3, 8)));
    ASSERT_TRUE(s.StorageSetCount(6)); // same capacity: the dropped elements come back as zero
    EXPECT_TRUE(AllZero(Bytes(s, 3, 6)));
    ASSERT_TRUE(s.StorageSetCount(30));
    EXPECT_EQ(s.GetCapacity(), 32);
    EXPECT_EQ(Bytes(s, 0, 3), std::vector<BYTE>(12, 0xAB));
    EXPECT_TRUE(AllZero(Bytes(s, 3, 32)));
}

TEST(CStorage, GrowthThatRunsOutOfMemoryChangesNothing)
{
    AllocFailureReset reset;
    CStorage s;
    s.StorageInit(4, 4, 0);
    ASSERT_TRUE(s.StorageSetCount(4));
    FillElements(s, 0x11);
    // Kept to prove that a failed growth leaves the same block in place, not merely equal
    // contents.
    const BYTE* before = s.StorageElementAt(0);

    // Count 4 fills the capacity of 4, so a fifth element needs memory. The failure is armed again
    // before the insert, so that each call meets its own.
    SetAllocFailure(0, 1);
    EXPECT_FALSE(s.StorageSetCount(5));
    EXPECT_EQ(s.GetCount(), 4);
    EXPECT_EQ(s.GetCapacity(), 4);
    EXPECT_EQ(s.StorageElementAt(0), before);
    SetAllocFailure(0, 1);
    EXPECT_FALSE(s.StorageInsertAt(0, 1));
    EXPECT_EQ(s.GetCount(), 4);
    EXPECT_EQ(Bytes(s, 0, 4), std::vector<BYTE>(16, 0x11));
    SetAllocFailure(0, 0);

    // Growth inside the present capacity needs no memory, and shrinking never fails.
    ASSERT_TRUE(s.StorageSetCount(2));
    // With failures still armed, success shows that no allocation was needed: count 3 fits in the
    // capacity of 4, and removing all three only releases memory.
    SetAllocFailure(0, 10);
    EXPECT_TRUE(s.StorageSetCount(3));
    EXPECT_TRUE(s.StorageRemoveAt(0, 3));
    EXPECT_EQ(s.GetCount(), 0);
}

TEST(CStorage, InsertAndRemoveMoveTheTailAndCheckTheirRange)
{
    CStorage s;
    s.StorageInit(1, 4, 0);
    ASSERT_TRUE(s.StorageSetCount(5));
    for (int i = 0; i < 5; ++i)
        *s.StorageElementAt(i) = static_cast<BYTE>('a' + i);

    // The tail c, d, e moves up by three and the gap is zeroed, not left with old bytes.
    ASSERT_TRUE(s.StorageInsertAt(2, 3));
    EXPECT_EQ(Bytes(s, 0, 8), (std::vector<BYTE>{'a', 'b', 0, 0, 0, 'c', 'd', 'e'}));
    ASSERT_TRUE(s.StorageInsertAt(8, 1)); // at the count: appends
    EXPECT_EQ(s.GetCount(), 9);
    // Takes out b and the three inserted zeros. The 0 that ends the expected five elements is the
    // one appended at index 8.
    ASSERT_TRUE(s.StorageRemoveAt(1, 4));
    EXPECT_EQ(Bytes(s, 0, 5), (std::vector<BYTE>{'a', 'c', 'd', 'e', 0}));
    EXPECT_TRUE(AllZero(Bytes(s, 5, s.GetCapacity()))) << "removed elements leave zero behind";

    struct Range {
        const char* name;
        int index;
        int n;
    };
    // The count is 5 here, so index 5 would append and 6 is the first index out of range.
    const Range badInserts[] = {{"negative index", -1, 1}, {"beyond count", 6, 1}, {"negative n", 0, -1}};
    for (const Range& r : badInserts) {
        EXPECT_FALSE(s.StorageInsertAt(r.index, r.n)) << r.name;
        EXPECT_EQ(s.GetCount(), 5) << r.name;
    }
    // Index and length are checked together: 4 + 2 passes the count of 5. An index beyond the
    // count is refused even when there is nothing to remove.
    const Range badRemoves[] = {
        {"negative index", -1, 1}, {"past the end", 4, 2}, {"negative n", 0, -1}, {"index beyond", 6, 0}};
    for (const Range& r : badRemoves) {
        EXPECT_FALSE(s.StorageRemoveAt(r.index, r.n)) << r.name;
        EXPECT_EQ(s.GetCount(), 5) << r.name;
    }
    EXPECT_TRUE(s.StorageRemoveAt(0, 5));
    EXPECT_EQ(s.GetCapacity(), 0);
}

TEST(CStorage, InitialCountLeavesNothingAllocated)
{
    CStorage s;
    // The third argument of 20 does not become the count and allocates nothing; elements appear
    // only through later calls.
    s.StorageInit(8, 8, 20);
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.GetElementSize(), 8);
    EXPECT_EQ(s.GetGrowthStep(), 8);
}

// The top bit counts as a sign, so 0x80000000 is the smallest 32-bit key and an all-ones pointer
// orders as -1, below 1. The size checks keep pointer keys at full pointer width, since a cut key
// could make two addresses equal.
TEST(SignedKey, OrdersKeysAsSignedNumbersOfTheirWidth)
{
    EXPECT_LT(SignedKey(0x80000000u), SignedKey(0x7FFFFFFFu));
    EXPECT_LT(SignedKey(static_cast<int32_t>(-1)), SignedKey(static_cast<int32_t>(0)));
    EXPECT_LT(SignedKey(reinterpret_cast<void*>(~uintptr_t{0})), SignedKey(reinterpret_cast<void*>(1)));
    static_assert(sizeof(SignedKey(uint32_t{})) == 4);
    static_assert(sizeof(SignedKey(static_cast<void*>(nullptr))) == sizeof(void*));
}
