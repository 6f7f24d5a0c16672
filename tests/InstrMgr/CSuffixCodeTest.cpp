// What a suffix stores of a chord: its intervals, root and code (the chord library's code of the tones), and the
// whole record byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "items/CSuffix.h"
#include "items/SuffixRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemRecord.h"
#include "tests/items/SuffixFixture.h"
#include "tests/support/ItemBuilders.h"

namespace {

using suffixtest::SuffixFixture;

// Intervals are counted from the lowest tone, not from the root, and the code sets one bit per
// interval: 0, 4 and 7 give 0x01 + 0x10 + 0x80 = 0x0091. The root offset is the root's distance
// above the lowest tone, modulo 12.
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
    // The octave keeps its own bit 12 instead of folding onto 0. In the first inversion, root 48
    // lies 4 below the lowest tone 52, and -4 wraps to 8; root 55 under 59 gives 8 likewise.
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
        // Twelve slots are enough, since SetChord keeps no more tones than that, as the end of
        // this test checks.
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
    // A negative offset wraps into the octave: -1 becomes 11.
    suffix->SetRootOffset(-1);
    EXPECT_EQ(suffix->GetRootOffset(), 11);
}

// Pins the stored layout, so moving a field or changing its width fails here. Numbers are
// little-endian: the code 0x0489 appears as 0x89, 0x04 and the offset -70 as 0xBA, 0xFF.
TEST(CSuffix, RecordIsByteExact)
{
    SuffixFixture suffix;
    const int tones[] = { 64, 67, 71, 74 };
    suffix->SetChord(64, 4, tones);
    BYTE* e = suffix->AddElement();
    StoreI16(e + SuffixRecord::Element::kYOffset, -70);
    StoreI16(e + SuffixRecord::Element::kFont + 2, 14);
    StoreU8(e + SuffixRecord::Element::kPiece, 1);
    // Starts from zeros, so the bytes not filled in below, including those after the element's end
    // at 58, must be zero in the record too.
    fixture::Bytes expected(72, 0);
    const BYTE head[] = { 72, 0, 14, 0, 0x89, 0x04, 0, 1, 4 };
    std::copy(std::begin(head), std::end(head), expected.begin());
    const BYTE intervals[] = { 0, 3, 7, 10 };
    std::copy(std::begin(intervals), std::end(intervals), expected.begin() + 16);
    const BYTE element[] = { 20, 0, 0xBA, 0xFF, 0, 0, 14, 0, 0, 0, 1, 0, 0, 0 };
    std::copy(std::begin(element), std::end(element), expected.begin() + 44);
    const BYTE* rec = suffix->Rec();
    // GetSize counts the object word, which Rec() leaves out, so it is taken off the length copied
    // here.
    fixture::Bytes stored(rec, rec + suffix->GetSize() - ItemRecord::kObjectWord);
    // The size field at the start of the record counts that word as well; less the word it must
    // read 72.
    StoreI16(stored.data(), static_cast<int16_t>(LoadI16(stored.data()) - ItemRecord::kObjectWord));
    EXPECT_EQ(stored, expected);
}

} // namespace
