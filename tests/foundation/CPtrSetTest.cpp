#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/CPtrSet.h"
#include "foundation/CSet.h"
#include "platform/mem/GlobalMemory.h"

namespace {

struct AllocFailureReset {
    ~AllocFailureReset() { SetAllocFailure(0, 0); }
};

void* P(intptr_t v)
{
    return reinterpret_cast<void*>(v);
}

std::vector<void*> Contents(const CPtrSet& s)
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
    EXPECT_EQ(s.FindIndex(P(5)), 0) << "empty set";
    for (intptr_t v : {10, 20, 30, 40, 50})
        ASSERT_TRUE(s.Add(P(v)));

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
        EXPECT_EQ(s.FindIndex(P(c.key)), c.index) << c.name;
}

TEST(CPtrSet, AddOfAPresentPointerAddsNothing)
{
    CPtrSet s;
    ASSERT_TRUE(s.Add(P(8)));
    ASSERT_TRUE(s.Add(P(4)));
    EXPECT_TRUE(s.Add(P(8))) << "present, not strict";
    EXPECT_FALSE(s.Add(P(8), TRUE)) << "present, strict";
    EXPECT_TRUE(s.Add(P(6), TRUE)) << "absent, strict";
    EXPECT_EQ(Contents(s), (std::vector<void*>{P(4), P(6), P(8)}));
    EXPECT_TRUE(s.Contains(P(6)));
    EXPECT_FALSE(s.Contains(P(5)));
}

TEST(CPtrSet, AddThatRunsOutOfMemoryLeavesTheSetUnchanged)
{
    AllocFailureReset reset;
    CPtrSet s(1, 0);
    ASSERT_TRUE(s.Add(P(3)));
    SetAllocFailure(0, 1);
    EXPECT_FALSE(s.Add(P(1)));
    EXPECT_EQ(Contents(s), (std::vector<void*>{P(3)}));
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
            if (rng() % 2)
                key = key * (intptr_t{1} << 56); // reaches far into both halves of the address range
            if (rng() % 3 != 0) {
                const bool fresh = ref.insert(key).second;
                ASSERT_EQ(s.Add(P(key), TRUE), fresh ? TRUE : FALSE) << name;
            } else {
                const int index = s.FindIndex(P(key));
                const bool present = ref.erase(key) > 0;
                ASSERT_EQ(s.Contains(P(key)) != FALSE, present) << name;
                if (present) {
                    ASSERT_TRUE(s.RemoveAt(index)) << name;
                }
            }
            ASSERT_EQ(s.GetCount(), static_cast<int>(ref.size())) << name;
        }
        std::vector<void*> expected;
        for (intptr_t k : ref)
            expected.push_back(P(k));
        EXPECT_EQ(Contents(s), expected) << name;
    }
}

TEST(CSet, TypedSetOfPointers)
{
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
