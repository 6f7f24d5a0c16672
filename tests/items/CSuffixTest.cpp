#include <gtest/gtest.h>

#include <vector>

#include "InstrMgr/CChordLib.h"
#include "items/CSuffix.h"
#include "tests/support/ItemBuilders.h"

namespace {

// A suffix in memory of its own with room for `elements` more elements.
class SuffixFixture {
public:
    explicit SuffixFixture(int elements = 4)
        : m_memory(ItemRecord::kObjectWord + SuffixRecord::kStoredSize + SuffixRecord::Element::kSize * elements)
    {
        m_suffix = new (m_memory.data()) CSuffix;
    }
    CSuffix* operator->() { return m_suffix; }
    CSuffix* Get() { return m_suffix; }

private:
    std::vector<BYTE> m_memory;
    CSuffix* m_suffix { nullptr };
};

TEST(CSuffix, SetChordStoresIntervalsCodeAndRoot)
{
    struct Case {
        const char* name;
        int root;
        std::vector<int> tones;
        std::vector<int> intervals;
        uint16_t code;
        int rootOffset;
    };
    const std::vector<Case> cases = {
        { "major triad", 60, { 60, 64, 67 }, { 0, 4, 7 }, 0x0091, 0 },
        { "with the octave", 60, { 60, 64, 67, 72 }, { 0, 4, 7, 12 }, 0x1091, 0 },
        { "first inversion", 48, { 52, 55, 60 }, { 0, 3, 8 }, 0x0109, 8 },
        { "minor seventh", 57, { 57, 60, 64, 67 }, { 0, 3, 7, 10 }, 0x0489, 0 },
        { "root below the lowest tone", 55, { 59, 62, 65 }, { 0, 3, 6 }, 0x0049, 8 },
    };
    for (const Case& c : cases) {
        SuffixFixture suffix;
        suffix->SetChord(c.root, static_cast<int>(c.tones.size()), c.tones.data());
        int8_t tones[12] = {};
        ASSERT_EQ(suffix->GetIntervals(tones), static_cast<int>(c.intervals.size())) << c.name;
        for (size_t i = 0; i < c.intervals.size(); ++i) {
            EXPECT_EQ(tones[i], c.intervals[i]) << c.name << " tone " << i;
            EXPECT_EQ(suffix->GetInterval(static_cast<int>(i)), c.intervals[i]) << c.name;
        }
        EXPECT_EQ(suffix->GetCode(), c.code) << c.name;
        EXPECT_EQ(suffix->GetRootOffset(), c.rootOffset) << c.name;
        EXPECT_EQ(suffix->HasRootOffset(), c.rootOffset != 0) << c.name;
    }
    // At most twelve tones are kept.
    SuffixFixture suffix;
    std::vector<int> many;
    for (int i = 0; i < 15; ++i)
        many.push_back(40 + i);
    suffix->SetChord(40, 15, many.data());
    EXPECT_EQ(suffix->GetToneCount(), 12);
    suffix->SetRootOffset(-1);
    EXPECT_EQ(suffix->GetRootOffset(), 11);
}

TEST(CSuffix, ElementsGrowAndShrinkTheRecord)
{
    SuffixFixture suffix;
    const int created = suffix->GetSize();
    EXPECT_EQ(created, SuffixRecord::kStoredSize + ItemRecord::kObjectWord);
    EXPECT_EQ(suffix->GetElementCount(), 0);
    for (BYTE piece : { 16, 17, 18 }) {
        BYTE* e = suffix->AddElement();
        EXPECT_EQ(LoadI16(e + SuffixRecord::Element::kXAdvance), 20);
        StoreU8(e + SuffixRecord::Element::kPiece, piece);
    }
    EXPECT_EQ(suffix->GetElementCount(), 3);
    EXPECT_EQ(suffix->GetSize(), created + 3 * 14);
    suffix->RemoveElement(1);
    EXPECT_EQ(suffix->GetElementCount(), 2);
    EXPECT_EQ(suffix->GetSize(), created + 2 * 14);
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

TEST(CSuffix, RecordIsByteExact)
{
    SuffixFixture suffix;
    const int tones[] = { 64, 67, 71, 74 };
    suffix->SetChord(64, 4, tones);
    BYTE* e = suffix->AddElement();
    StoreI16(e + SuffixRecord::Element::kYOffset, -70);
    StoreI16(e + SuffixRecord::Element::kFont + 2, 14);
    StoreU8(e + SuffixRecord::Element::kPiece, 1);
    fixture::Bytes expected(72, 0);
    const BYTE head[] = { 72, 0, 14, 0, 0x89, 0x04, 0, 1, 4 };
    std::copy(std::begin(head), std::end(head), expected.begin());
    const BYTE intervals[] = { 0, 3, 7, 10 };
    std::copy(std::begin(intervals), std::end(intervals), expected.begin() + 16);
    const BYTE element[] = { 20, 0, 0xBA, 0xFF, 0, 0, 14, 0, 0, 0, 1, 0, 0, 0 };
    std::copy(std::begin(element), std::end(element), expected.begin() + 44);
    const BYTE* rec = suffix->Rec();
    fixture::Bytes stored(rec, rec + suffix->GetSize() - ItemRecord::kObjectWord);
    StoreI16(stored.data(), static_cast<int16_t>(LoadI16(stored.data()) - ItemRecord::kObjectWord));
    EXPECT_EQ(stored, expected);
}

} // namespace
