/*
 * Checks how a suffix record grows, shrinks and limits its counts. One test adds and removes
 * elements on a fixture-made item and watches count and size move together; the other builds raw
 * bytes whose counts claim more than the record can hold.
 */
#include <gtest/gtest.h>

#include <vector>

#include "items/CSuffix.h"
#include "tests/items/SuffixFixture.h"
#include "tests/support/ItemBuilders.h"

namespace {

using suffixtest::SuffixFixture;

TEST(CSuffix, ElementsGrowAndShrinkTheRecord)
{
    SuffixFixture suffix;
    const int created = suffix->GetSize();
    EXPECT_EQ(created, SuffixRecord::kStoredSize + ItemRecord::kObjectWord);
    EXPECT_EQ(suffix->GetElementCount(), 0);
    for (BYTE piece : { 16, 17, 18 }) {
        BYTE* e = suffix->AddElement();
        // A new element starts with an x advance of 20; its piece number is filled in here.
        EXPECT_EQ(LoadI16(e + SuffixRecord::Element::kXAdvance), 20);
        StoreU8(e + SuffixRecord::Element::kPiece, piece);
    }
    EXPECT_EQ(suffix->GetElementCount(), 3);
    EXPECT_EQ(suffix->GetSize(), created + 3 * 14);
    suffix->RemoveElement(1);
    EXPECT_EQ(suffix->GetElementCount(), 2);
    EXPECT_EQ(suffix->GetSize(), created + 2 * 14);
    // Removing index 1 closes the gap, so piece 18 moves down from index 2.
    EXPECT_EQ(LoadU8(suffix->GetElement(1) + SuffixRecord::Element::kPiece), 18);
    EXPECT_EQ(suffix->GetElement(2), nullptr);
    EXPECT_EQ(suffix->GetElement(-1), nullptr);
    suffix->RemoveElement(5);
    EXPECT_EQ(suffix->GetElementCount(), 2);
    suffix->ClearElements();
    EXPECT_EQ(suffix->GetElementCount(), 0);
}

TEST(CSuffix, CountsAreBoundedByTheRecord)
{
    fixture::Bytes b(SuffixRecord::kStoredSize, 0);
    StoreI16(b.data(), SuffixRecord::kStoredSize);
    StoreU8(b.data() + ItemRecord::kType, kSuffixItem);
    // The bytes claim 200 elements, but a record of the bare stored size reads back as 1, and 40
    // tones as 12.
    StoreU8(b.data() + SuffixRecord::kElementCount, 200);
    StoreU8(b.data() + SuffixRecord::kToneCount, 40);
    fixture::ItemFixture item(b);
    CSuffix* suffix = item.As<CSuffix>();
    EXPECT_EQ(suffix->GetElementCount(), 1);
    EXPECT_EQ(suffix->GetToneCount(), 12);
    EXPECT_EQ(suffix->GetInterval(12), 0);
    int8_t tones[12];
    EXPECT_EQ(suffix->GetIntervals(tones), 12);
}

} // namespace
