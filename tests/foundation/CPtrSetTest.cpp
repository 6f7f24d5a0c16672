/*
 * Checks that CPtrSet keeps distinct pointers in ascending signed order, and that CSet offers the
 * same behaviour for a typed pointer. FindIndex gives the position of a key or the place where it
 * would be inserted, and the other operations are checked against that order. FakePointer turns
 * chosen integers into pointers, so the order can be tested without real objects. A random run
 * compares the set with std::set after each edit.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/CPtrSet.h"
#include "foundation/CSet.h"
#include "platform/mem/GlobalMemory.h"
#include "tests/support/AllocFailureReset.h"
#include "tests/support/FakePointer.h"

namespace {

std::vector<void*> SetContents(const CPtrSet& s)
{
    std::vector<void*> out;
    for (int i = 0; i < s.GetCount(); ++i)
        out.push_back(s.GetAt(i));
    return out;
}

} // namespace

TEST(CPtrSet, FindIndexIsALowerBound)
{
    CPtrSet s(4, 0);
    EXPECT_EQ(s.FindIndex(FakePointer(5)), 0) << "empty set";
    for (intptr_t v : {10, 20, 30, 40, 50})
        ASSERT_TRUE(s.Add(FakePointer(v)));

    // The index equals the number of smaller keys. For 25 these are 10 and 20, so the result is 2;
    // for 51 it is 5, which equals the count and is not a valid element index.
    struct Case {
        const char* name;
        intptr_t key;
        int index;
    };
    const Case cases[] = {
        {"below all", 1, 0},
        {"first key", 10, 0},
        {"between", 25, 2},
        {"present key", 30, 2},
        {"last key", 50, 4},
        {"all smaller", 51, 5},
        {"negative sorts first", -7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.FindIndex(FakePointer(c.key)), c.index) << c.name;
}

TEST(CPtrSet, AddOfAPresentPointerAddsNothing)
{
    CPtrSet s;
    ASSERT_TRUE(s.Add(FakePointer(8)));
    ASSERT_TRUE(s.Add(FakePointer(4)));
    // The second argument of Add affects only the return value for a pointer already present; in
    // neither mode is a duplicate stored.
    EXPECT_TRUE(s.Add(FakePointer(8))) << "present, not strict";
    EXPECT_FALSE(s.Add(FakePointer(8), TRUE)) << "present, strict";
    EXPECT_TRUE(s.Add(FakePointer(6), TRUE)) << "absent, strict";
    EXPECT_EQ(SetContents(s), (std::vector<void*> { FakePointer(4), FakePointer(6), FakePointer(8) }));
    EXPECT_TRUE(s.Contains(FakePointer(6)));
    EXPECT_FALSE(s.Contains(FakePointer(5)));
}

TEST(CPtrSet, AddThatRunsOutOfMemoryLeavesTheSetUnchanged)
{
    AllocFailureReset reset;
    CPtrSet s(1, 0);
    ASSERT_TRUE(s.Add(FakePointer(3)));
    // The second pointer needs more room, so this failure hits the growth step. The set must keep
    // its one element.
    SetAllocFailure(0, 1);
    EXPECT_FALSE(s.Add(FakePointer(1)));
    EXPECT_EQ(SetContents(s), (std::vector<void*> { FakePointer(3) }));
}

// Pointers order as signed numbers: addresses with the top bit set come first.
TEST(CPtrSet, AgreesWithASignedOrderedSetOnRandomEdits)
{
    for (unsigned seed : {3u, 99u, 2024u}) {
        const std::string name = "seed " + std::to_string(seed);
        std::mt19937_64 rng(seed);
        CPtrSet s(3, 0);
        std::set<intptr_t> ref;
        for (int op = 0; op < 3000; ++op) {
            // A small key range so that repeats and removals of present keys happen often.
            intptr_t key = static_cast<intptr_t>(rng() % 200) - 100;
            // Keys run from -100 to 99, and 2^63 is 128 * 2^56, so the product cannot overflow.
            if (rng() % 2)
                key = key * (intptr_t{1} << 56); // reaches far into both halves of the address range
            if (rng() % 3 != 0) {
                const bool fresh = ref.insert(key).second;
                // A strict Add returns FALSE for a duplicate, so its result must match whether
                // std::set inserted the key.
                ASSERT_EQ(s.Add(FakePointer(key), TRUE), fresh ? TRUE : FALSE) << name;
            } else {
                // Without a match this index belongs to the next larger key or to the end, so
                // RemoveAt may use it only when the key is present.
                const int index = s.FindIndex(FakePointer(key));
                const bool present = ref.erase(key) > 0;
                ASSERT_EQ(s.Contains(FakePointer(key)) != FALSE, present) << name;
                if (present) {
                    ASSERT_TRUE(s.RemoveAt(index)) << name;
                }
            }
            ASSERT_EQ(s.GetCount(), static_cast<int>(ref.size())) << name;
        }
        std::vector<void*> expected;
        for (intptr_t k : ref)
            expected.push_back(FakePointer(k));
        EXPECT_EQ(SetContents(s), expected) << name;
    }
}

TEST(CSet, TypedSetOfPointers)
{
    // Elements of one array have addresses that rise with the index, so the expected order is
    // known although &values[2] is added first.
    int values[4] = {};
    CSet<int*> s;
    EXPECT_TRUE(s.Add(&values[2]));
    EXPECT_TRUE(s.Add(&values[0]));
    EXPECT_TRUE(s.Add(&values[2]));
    EXPECT_FALSE(s.Add(&values[2], TRUE));
    ASSERT_EQ(s.GetCount(), 2);
    EXPECT_EQ(s.GetAt(0), &values[0]);
    EXPECT_EQ(s.GetAt(1), &values[2]);
    EXPECT_TRUE(s.Contains(&values[0]));
    EXPECT_FALSE(s.Contains(&values[1]));
    EXPECT_EQ(s.FindIndex(&values[1]), 1);
}
