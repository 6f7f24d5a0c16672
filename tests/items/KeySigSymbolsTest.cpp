#include <gtest/gtest.h>

#include "items/KeyClefTables.h"
#include "items/KeySigSymbols.h"
#include "tests/support/KeyNumbers.h"

namespace {

TEST(KeySigSymbols, CountsOfListedChanges)
{
    struct Case {
        const char* name;
        int previous, key, cancellation;
        int symbols, naturals;
    };
    const Case cases[] = {
        { "2 to 3 sharps, only changed", kD, kA, kCancelChanged, 3, 0 },
        { "2 to 3 sharps, all", kD, kA, kCancelAll, 3, 2 },
        { "3 flats to C, all", kEFlat, kC, kCancelAll, 3, 3 },
        { "3 flats to C, only changed", kEFlat, kC, kCancelChanged, 3, 3 },
        { "3 sharps to 2 sharps, only changed", kA, kD, kCancelChanged, 3, 1 },
        { "3 sharps to 2 sharps, all", kA, kD, kCancelAll, 5, 3 },
        { "2 sharps to 1 flat", kD, kF, kCancelChanged, 3, 2 },
        { "3 flats to 1 sharp, all", kEFlat, kG, kCancelAll, 4, 3 },
        { "no cancellation", kEFlat, kG, kCancelNone, 1, 0 },
        { "no cancellation to C", kEFlat, kC, kCancelNone, 0, 0 },
        { "same key", kA, kA, kCancelAll, 3, 0 },
        { "from C", kC, kCFlat, kCancelAll, 7, 0 },
        { "7 sharps to 7 flats", kCSharp, kCFlat, kCancelChanged, 14, 7 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetKeyChangeSymbolCount(c.previous, c.key, c.cancellation), c.symbols) << c.name;
        EXPECT_EQ(GetKeyChangeNaturalCount(c.previous, c.key, c.cancellation), c.naturals) << c.name;
    }
    EXPECT_EQ(CountKeySymbols(kD, kA), 3);
    EXPECT_EQ(CountKeySymbols(kEFlat, kC), 3);
    EXPECT_EQ(CountKeySymbols(kBFlat, kG), 3);
    EXPECT_EQ(CountKeySymbols(kC, kG), 1);
}

// What is drawn is what is counted, for every pair of keys and every cancellation mode. Cancelling all before
// a key of the same kind with as many or more accidentals draws no naturals but counts the previous ones.
TEST(KeySigSymbols, DrawnSymbolsAgreeWithTheCounts)
{
    for (int cancellation : { kCancelNone, kCancelAll, kCancelChanged }) {
        for (int previous = 0; previous < kKeyCount; ++previous) {
            for (int key = 0; key < kKeyCount; ++key) {
                const auto symbols = GetKeyChangeSymbols(previous, key, 0, cancellation, kDrawBoth, false);
                int naturals = 0;
                for (const KeySigSymbol& s : symbols)
                    naturals += s.glyph == kKeySigNaturalGlyph;
                const std::string at = "from " + std::to_string(previous) + " to " + std::to_string(key) + " cancel " +
                                       std::to_string(cancellation);
                EXPECT_EQ(static_cast<int>(symbols.size()), GetKeyChangeSymbolCount(previous, key, cancellation)) << at;
                const bool keepsAll = cancellation == kCancelAll && key != 0 && previous != key &&
                                      IsSharpKey(previous) == IsSharpKey(key) && key > previous;
                EXPECT_EQ(naturals, keepsAll ? 0 : GetKeyChangeNaturalCount(previous, key, cancellation)) << at;
                EXPECT_EQ(static_cast<int>(symbols.size()) - naturals, GetKeySymbolCount(key)) << at;
                // Symbols never overlap: x grows by at least one space.
                for (size_t i = 1; i < symbols.size(); ++i)
                    EXPECT_GE(symbols[i].x - symbols[i - 1].x, 2) << at;
            }
        }
    }
}

TEST(KeySigSymbols, PositionsAndSpacingInTheTrebleClef)
{
    using S = KeySigSymbol;
    const int sharp = kKeySigSharpGlyph, flat = kKeySigFlatGlyph, natural = kKeySigNaturalGlyph;
    EXPECT_EQ(GetKeyChangeSymbols(kC, kD, 0, kCancelAll, kDrawBoth, false),
              (std::vector<S> { { sharp, 4, 0 }, { sharp, 1, 2 } }));
    // Naturals at the old flats, half a space, then the new sharp.
    EXPECT_EQ(GetKeyChangeSymbols(kEFlat, kG, 0, kCancelChanged, kDrawBoth, false),
              (std::vector<S> { { natural, 0, 0 }, { natural, 3, 2 }, { natural, -1, 4 }, { sharp, 4, 7 } }));
    // Only the changed flats are cancelled.
    EXPECT_EQ(GetKeyChangeSymbols(kEFlat, kF, 0, kCancelChanged, kDrawBoth, false),
              (std::vector<S> { { natural, 3, 0 }, { natural, -1, 2 }, { flat, 0, 5 } }));
    // Before the barline the naturals end a space before the measure; the new key starts at its x.
    EXPECT_EQ(GetKeyChangeSymbols(kEFlat, kG, 0, kCancelChanged, kDrawBoth, true),
              (std::vector<S> {
                  { natural, 0, -8, true }, { natural, 3, -6, true }, { natural, -1, -4, true }, { sharp, 4, 0 } }));
    // Courtesy naturals alone, and the new accidentals alone.
    EXPECT_EQ(GetKeyChangeSymbols(kD, kC, 0, kCancelAll, kDrawNaturals, true),
              (std::vector<S> { { natural, 4, -6, true }, { natural, 1, -4, true } }));
    EXPECT_EQ(GetKeyChangeSymbols(kD, kBFlat, 0, kCancelAll, kDrawNewAccidentals, false),
              (std::vector<S> { { flat, 0, 0 }, { flat, 3, 2 } }));
    // The bass clef places the same key lower.
    EXPECT_EQ(GetKeyChangeSymbols(kC, kBFlat, 1, kCancelAll, kDrawBoth, false),
              (std::vector<S> { { flat, -2, 0 }, { flat, 1, 2 } }));
}

TEST(KeySigSymbols, DamagedKeysDrawNothingAndCountNothing)
{
    EXPECT_TRUE(GetKeyChangeSymbols(kC, 15, 0, kCancelAll, kDrawBoth, false).empty());
    EXPECT_EQ(GetKeyChangeSymbols(40, kD, 0, kCancelAll, kDrawBoth, false).size(), 2u);
    EXPECT_EQ(GetKeyChangeNaturalCount(40, kD, kCancelAll), 0);
    EXPECT_EQ(GetKeySymbolCount(-1), 0);
}

} // namespace
