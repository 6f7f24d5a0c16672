/*
 * Checks the pointer array with hand-picked indices, under a forced allocation failure, and
 * against std::vector over long runs of seeded random edits. The fake pointers are built from
 * plain numbers and only compared; the last test goes through the typed wrapper and reads real
 * objects.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/CWArray.h"
#include "foundation/CWPtrArray.h"
#include "platform/mem/GlobalMemory.h"
#include "tests/support/AllocFailureReset.h"
#include "tests/support/FakePointer.h"

namespace {

// Reads through GetCount and GetAt alone, so one vector comparison covers count, order and every
// element.
std::vector<void*> ArrayContents(const CWPtrArray& a)
{
    std::vector<void*> out;
    for (int i = 0; i < a.GetCount(); ++i)
        out.push_back(a.GetAt(i));
    return out;
}

} // namespace

TEST(CWPtrArray, InsertAtMinusOneAppendsAndIndicesAreChecked)
{
    CWPtrArray a(2, 0);
    EXPECT_TRUE(a.InsertAt(-1, FakePointer(1)));
    EXPECT_TRUE(a.InsertAt(-1, FakePointer(2)));
    // The appends left 1, 2. Index 0 puts 3 in front, and index 3, then the count, puts 4 last.
    EXPECT_TRUE(a.InsertAt(0, FakePointer(3)));
    EXPECT_TRUE(a.InsertAt(3, FakePointer(4))); // at the count
    EXPECT_EQ(ArrayContents(a),
              (std::vector<void*> { FakePointer(3), FakePointer(1), FakePointer(2), FakePointer(4) }));

    struct Case {
        const char* name;
        int index;
    };
    // With four elements an insert accepts -1 to 4, so 5 and -2 are the nearest indices outside.
    const Case bad[] = {{"beyond count", 5}, {"below -1", -2}};
    for (const Case& c : bad) {
        EXPECT_FALSE(a.InsertAt(c.index, FakePointer(9))) << c.name;
        EXPECT_FALSE(a.RemoveAt(c.index)) << c.name;
        EXPECT_EQ(a.GetAt(c.index), nullptr) << c.name;
    }
    EXPECT_FALSE(a.RemoveAt(4)) << "at the count";
    EXPECT_EQ(ArrayContents(a),
              (std::vector<void*> { FakePointer(3), FakePointer(1), FakePointer(2), FakePointer(4) }));
    a.RemoveAll();
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(CWPtrArray, OutOfMemoryLeavesTheArrayUnchanged)
{
    AllocFailureReset reset;
    CWPtrArray a(2, 0);
    ASSERT_TRUE(a.Add(FakePointer(1)));
    ASSERT_TRUE(a.Add(FakePointer(2)));
    // Armed only after both Adds, which must succeed. They use up the growth step of 2, so the
    // third element needs new memory.
    SetAllocFailure(0, 1);
    EXPECT_FALSE(a.InsertAt(0, FakePointer(3)));
    EXPECT_EQ(ArrayContents(a), (std::vector<void*> { FakePointer(1), FakePointer(2) }));
}

// Random inserts and removals agree with std::vector, for several seeds and growth steps.
TEST(CWPtrArray, AgreesWithVectorOnRandomEdits)
{
    for (unsigned seed : {1u, 7u, 42u}) {
        for (int step : {1, 3, 16}) {
            const std::string name = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            std::mt19937 rng(seed);
            CWPtrArray a(step, 0);
            std::vector<void*> ref;
            for (int op = 0; op < 2000; ++op) {
                const int n = static_cast<int>(ref.size());
                // An empty array forces an insert, which also keeps `rng() % n` from dividing by
                // zero. Otherwise about two edits in three insert, so the array grows over the
                // run.
                if (n == 0 || rng() % 3 != 0) {
                    const int index = static_cast<int>(rng() % (n + 2)) - 1; // -1 .. n
                    void* p = FakePointer(static_cast<intptr_t>(rng()));
                    ASSERT_TRUE(a.InsertAt(index, p)) << name;
                    // std::vector has no -1 index, so the append case is mapped to end().
                    ref.insert(index == -1 ? ref.end() : ref.begin() + index, p);
                } else {
                    const int index = static_cast<int>(rng() % n);
                    ASSERT_TRUE(a.RemoveAt(index)) << name;
                    ref.erase(ref.begin() + index);
                }
                ASSERT_EQ(a.GetCount(), static_cast<int>(ref.size())) << name << " op " << op;
            }
            EXPECT_EQ(ArrayContents(a), ref) << name;
        }
    }
}

TEST(CWArray, TypedAccessOverThePointerArray)
{
    std::string names[3] = {"a", "b", "c"};
    CWArray<std::string*> a;
    EXPECT_TRUE(a.Add(&names[0]));
    EXPECT_TRUE(a.InsertAt(-1, &names[2]));
    // The array holds a, c at this point; inserting at 1 puts b between them.
    EXPECT_TRUE(a.InsertAt(1, &names[1]));
    ASSERT_EQ(a.GetCount(), 3);
    EXPECT_EQ(*a.GetAt(0) + *a.GetAt(1) + *a.GetAt(2), "abc");
    EXPECT_TRUE(a.RemoveAt(0));
    EXPECT_EQ(a.GetAt(0), &names[1]);
    EXPECT_EQ(a.GetAt(2), nullptr);

    const int values[2] = {5, 6};
    CWArray<const int*> c;
    EXPECT_TRUE(c.Add(&values[1]));
    EXPECT_EQ(*c.GetAt(0), 6);
}
