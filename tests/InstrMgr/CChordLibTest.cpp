/*
 * Checks how tones become a 16-bit chord code and how that code leads to a library entry. The code
 * is measured from a reference pitch, so the same notes give different codes from different
 * references. The lookups compare codes with those of the entries, and recognition works from
 * played pitches to an entry, a root and a bass. Each test builds its own library, which starts
 * with the major triad as entry 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "InstrMgr/CChordLib.h"
#include "items/CSuffix.h"

namespace {

TEST(CChordLib, ChordCodes)
{
    struct Case {
        int reference;
        std::vector<int8_t> tones;
        uint16_t code;
    };
    // Each tone sets the bit of its distance from the reference. Tones below it are raised by
    // octaves: from 72, the tones 64, 67 and 72 lie at -8, -5 and 0, which become 4, 7 and 0. An
    // octave above keeps its own bit 12, hence 0x1091.
    const std::vector<Case> cases = {
        { 0, { 0, 4, 7 }, 0x0091 },
        { 0, { 0, 4, 7, 12 }, 0x1091 },
        { 60, { 60, 64, 67 }, 0x0091 },
        { 64, { 64, 67, 72 }, 0x0109 },
        { 72, { 64, 67, 72 }, 0x0091 },
        { 0, { 0, 3, 7, 10 }, 0x0489 },
        { 0, {}, 0 },
        { 0, { 7 }, 0x0080 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CChordLib::MakeChordCode(c.reference, c.tones.data(), static_cast<int>(c.tones.size())), c.code)
            << "reference " << c.reference;
}

TEST(CChordLib, BuiltInEntryAndLookups)
{
    CChordLib library;
    ASSERT_EQ(library.GetCount(), 1);
    EXPECT_EQ(library.GetEntry(0)->GetCode(), 0x0091);
    EXPECT_EQ(library.GetEntry(0)->GetElementCount(), 0);
    EXPECT_EQ(library.FindChord(0x0091), 0);
    EXPECT_EQ(library.FindChord(0x0489), -1);
    EXPECT_EQ(library.GetChord(0x0489), nullptr);
    EXPECT_EQ(library.GetEntry(1), nullptr);
    const int8_t inversion[] = { 4, 7, 12 };
    EXPECT_EQ(library.FindChordForTones(inversion, 3), -1);
    EXPECT_EQ(library.FindChordFrom(12, inversion, 3), 0);
    // An index past the four qualities is answered with the last one's choice.
    EXPECT_EQ(library.GetStyleChoice(9), library.GetStyleChoice(3));
}

TEST(CChordLib, RecognizesPlayedChords)
{
    CChordLib library;
    alignas(8) BYTE memory[ItemRecord::kObjectWord + SuffixRecord::kStoredSize] = {};
    CSuffix* minor7 = new (memory) CSuffix;
    const int tones[] = { 0, 3, 7, 10 };
    minor7->SetChord(0, 4, tones);
    ASSERT_NE(library.AddEntry(minor7), nullptr);

    struct Case {
        const char* name;
        std::vector<int> pitches;
        int entry, root, bass;
    };
    // Root and bass are pitch classes from 0 to 11. In the low E case, pitch 40 gives bass 4 and
    // 62 gives root 2; E is no tone of D major, yet the triad above it is found.
    const std::vector<Case> cases = {
        { "C major in root position", { 60, 64, 67 }, 0, 0, 0 },
        { "C major, first inversion", { 64, 67, 72 }, 0, 0, 4 },
        { "A minor seventh", { 57, 60, 64, 67 }, 1, 9, 9 },
        { "D major over a low E", { 40, 62, 66, 69 }, 0, 2, 4 },
        { "a cluster is not recognised", { 60, 61, 62 }, -1, 0, 0 },
    };
    for (const Case& c : cases) {
        int root = -1;
        int bass = -1;
        uint16_t code = 0;
        const int found =
            library.RecognizeChord(c.pitches.data(), static_cast<int>(c.pitches.size()), &root, &bass, &code);
        EXPECT_EQ(found, c.entry) << c.name;
        if (found < 0)
            continue;
        EXPECT_EQ(root, c.root) << c.name;
        EXPECT_EQ(bass, c.bass) << c.name;
        EXPECT_EQ(code, library.GetEntry(found)->GetCode()) << c.name;
    }
}

} // namespace
