/*
 * Checks CDict, a dictionary that keeps its entries sorted by key as signed numbers, and its
 * pointer version CPtrToPtrDict. The tests change entries through SetAt, Add and RemoveKey, then
 * read them back by key with Lookup or by position with GetAssocAt. Since positions follow key
 * order, comparing the full list of pairs checks order and values at once. A long random run is
 * compared with std::map, and armed allocation failures show which calls need memory.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CDict.h"
#include "foundation/CPtrToPtrDict.h"
#include "platform/mem/GlobalMemory.h"
#include "tests/support/AllocFailureReset.h"
#include "tests/support/FakePointer.h"

namespace {

// Reads by index and does not sort, so the result shows the dictionary's own order and the tests
// can compare it with a list in ascending key order.
template <class K, class V> std::vector<std::pair<K, V>> DictContents(const CDict<K, V>& d)
{
    std::vector<std::pair<K, V>> out;
    for (int i = 0; i < d.GetCount(); ++i) {
        K k{};
        V v{};
        EXPECT_TRUE(d.GetAssocAt(i, &k, &v));
        out.emplace_back(k, v);
    }
    return out;
}

} // namespace

TEST(CDict, LookupSetAtAddAndRemoveKey)
{
    CDict<int32_t, int> d(16, 0);
    EXPECT_FALSE(d.Lookup(1));
    EXPECT_TRUE(d.SetAt(5, 50));
    EXPECT_TRUE(d.Add(1, 10));
    // The refused value 99 must not be stored either. SetAt then replaces 50 with 55 without
    // adding an entry, so key 5 appears once in the contents below.
    EXPECT_FALSE(d.Add(5, 99)) << "Add refuses a present key";
    EXPECT_TRUE(d.SetAt(5, 55)) << "SetAt replaces";
    EXPECT_TRUE(d.SetAt(-3, -30));

    int value = 0;
    EXPECT_TRUE(d.Lookup(5, &value));
    EXPECT_EQ(value, 55);
    EXPECT_TRUE(d.Lookup(-3)) << "no out-parameter";
    // A recognisable value is put in first, so that a failed Lookup which wrote 0 or an old result
    // would be noticed.
    value = 7;
    EXPECT_FALSE(d.Lookup(4, &value));
    EXPECT_EQ(value, 7) << "an absent key leaves the out-parameter alone";

    EXPECT_EQ(DictContents(d), (std::vector<std::pair<int32_t, int>> { { -3, -30 }, { 1, 10 }, { 5, 55 } }));
    EXPECT_FALSE(d.RemoveKey(4));
    EXPECT_TRUE(d.RemoveKey(1));
    EXPECT_FALSE(d.Lookup(1));
    EXPECT_EQ(d.GetCount(), 2);

    int32_t key = 0;
    // Two entries remain, so index 2 is the first one past the end.
    EXPECT_FALSE(d.GetAssocAt(2, &key, &value));
    EXPECT_FALSE(d.GetAssocAt(-1, &key, &value));
    d.RemoveAll();
    EXPECT_EQ(d.GetCount(), 0);
    EXPECT_FALSE(d.Lookup(5));
}

// FindIndex gives the number of keys smaller than the one asked for, which is its position if
// present and its insertion point if not. Among -20, 0, 20, 40, key 30 gives 3 and so does 40, so
// a caller must compare the key at that index to know whether it is there; 41 gives 4, which is
// the count and not a valid entry.
TEST(CDict, FindIndexEdgeCases)
{
    CDict<int32_t, int> d;
    EXPECT_EQ(d.FindIndex(0), 0) << "empty";
    for (int32_t k : {-20, 0, 20, 40})
        ASSERT_TRUE(d.Add(k, k));
    struct Case {
        const char* name;
        int32_t key;
        int index;
    };
    const Case cases[] = {
        {"below all", -100, 0}, {"first", -20, 0},      {"present middle", 20, 2},
        {"between", 30, 3},     {"all smaller", 41, 4}, {"last", 40, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.FindIndex(c.key), c.index) << c.name;
}

// Unsigned 32-bit keys order as signed ones: 0x80000000 and up come before 0.
TEST(CDict, UnsignedKeysOrderAsSignedNumbers)
{
    // Read as signed, 0xFFFFFFFF is -1 and 0x80000000 is the lowest value, so the expected order
    // is the reverse of the order they are added in.
    CDict<uint32_t, int> d;
    ASSERT_TRUE(d.Add(1u, 1));
    ASSERT_TRUE(d.Add(0xFFFFFFFFu, 2));
    ASSERT_TRUE(d.Add(0x80000000u, 3));
    EXPECT_EQ(DictContents(d),
              (std::vector<std::pair<uint32_t, int>> { { 0x80000000u, 3 }, { 0xFFFFFFFFu, 2 }, { 1u, 1 } }));
}

TEST(CDict, GrowthThatRunsOutOfMemoryLeavesTheDictionaryUnchanged)
{
    AllocFailureReset reset;
    // With a growth step of 2 the first two entries fill the capacity, so the next new key has to
    // allocate.
    CDict<int32_t, void*> d(2, 0);
    ASSERT_TRUE(d.Add(1, FakePointer(10)));
    ASSERT_TRUE(d.Add(3, FakePointer(30)));
    SetAllocFailure(0, 1);
    EXPECT_FALSE(d.Add(2, FakePointer(20)));
    SetAllocFailure(0, 1);
    // SetAt with an absent key inserts, and so needs memory and fails like Add. Key 0 would sort
    // first, so a half-done insert would have shifted the other entries.
    EXPECT_FALSE(d.SetAt(0, FakePointer(0)));
    SetAllocFailure(0, 10);
    EXPECT_TRUE(d.SetAt(3, FakePointer(33))) << "replacing needs no memory";
    EXPECT_TRUE(d.RemoveKey(1)) << "removing needs no memory";
    SetAllocFailure(0, 0);
    // Neither failed key, 2 or 0, left a trace; what remains is key 3 with its replaced value.
    EXPECT_EQ(DictContents(d), (std::vector<std::pair<int32_t, void*>> { { 3, FakePointer(33) } }));
}

// Random SetAt, Add and RemoveKey agree with std::map, for several seeds and growth steps.
TEST(CDict, AgreesWithMapOnRandomEdits)
{
    for (unsigned seed : {5u, 77u, 31337u}) {
        for (int step : {1, 4, 16}) {
            const std::string name = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            // Seeded anew for each growth step, so all three steps meet the same edits and a
            // difference between them points to growth.
            std::mt19937 rng(seed);
            CDict<int32_t, int32_t> d(step, 0);
            std::map<int32_t, int32_t> ref;
            for (int op = 0; op < 3000; ++op) {
                // Keys run from -150 to 149. With 3000 edits on 300 possible keys, present and
                // absent keys both come up often, and negative ones test the signed order.
                const int32_t key = static_cast<int32_t>(rng() % 300) - 150;
                const int32_t value = static_cast<int32_t>(rng());
                switch (rng() % 4) {
                case 0:
                    ASSERT_TRUE(d.SetAt(key, value)) << name;
                    ref[key] = value;
                    break;
                case 1:
                    // std::map::emplace also keeps the old value when the key is present, so its
                    // flag matches what Add must return.
                    ASSERT_EQ(d.Add(key, value) != FALSE, ref.emplace(key, value).second) << name;
                    break;
                // Two of the four draws remove, balancing the two that can insert, so the
                // dictionary keeps shrinking as well as growing.
                default: {
                    ASSERT_EQ(d.RemoveKey(key) != FALSE, ref.erase(key) > 0) << name;
                    break;
                }
                }
                // The key just edited is looked up after each step, so a wrong result stops the
                // test at the edit that caused it. The full contents and their order are compared
                // once, after the last edit.
                int32_t found = 0;
                const auto it = ref.find(key);
                ASSERT_EQ(d.Lookup(key, &found) != FALSE, it != ref.end()) << name;
                if (it != ref.end()) {
                    ASSERT_EQ(found, it->second) << name;
                }
            }
            EXPECT_EQ(DictContents(d), (std::vector<std::pair<int32_t, int32_t>>(ref.begin(), ref.end()))) << name;
        }
    }
}

TEST(CPtrToPtrDict, PointerKeysOrderAsSignedNumbers)
{
    CPtrToPtrDict d(4, 0);
    // As an unsigned address this would sort last; as a signed number it is negative and must come
    // first, at index 0.
    const intptr_t high = INTPTR_MIN + 16; // an address with the top bit set
    ASSERT_TRUE(d.Add(FakePointer(0x1000), FakePointer(1)));
    ASSERT_TRUE(d.Add(FakePointer(high), FakePointer(2)));
    ASSERT_TRUE(d.SetAt(FakePointer(0x10), FakePointer(3)));
    EXPECT_FALSE(d.Add(FakePointer(0x1000), FakePointer(9)));
    EXPECT_EQ(d.FindIndex(FakePointer(high)), 0);
    using Pairs = std::vector<std::pair<void*, void*>>;
    const Pairs expected { { FakePointer(high), FakePointer(2) },
                           { FakePointer(0x10), FakePointer(3) },
                           { FakePointer(0x1000), FakePointer(1) } };
    EXPECT_EQ(DictContents(static_cast<const CDict<void*, void*>&>(d)), expected);
    void* value = nullptr;
    EXPECT_TRUE(d.Lookup(FakePointer(0x10), &value));
    EXPECT_EQ(value, FakePointer(3));
    // The second removal of the same key must report that nothing was found and leave the other
    // two entries alone.
    EXPECT_TRUE(d.RemoveKey(FakePointer(high)));
    EXPECT_FALSE(d.RemoveKey(FakePointer(high)));
    EXPECT_EQ(d.GetCount(), 2);
}
