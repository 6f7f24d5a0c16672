/*
 * Checks MulDiv, which multiplies two 32-bit integers, divides by a third and rounds. The tests
 * split the answers three ways: ordinary rounding, products too wide for 32 bits, and inputs with
 * no 32-bit answer, where -1 comes back. The last group works at the very edge of the range, where
 * the negative side reaches one further than the positive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/core/MulDiv.h"

namespace {
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
} // namespace

TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero)
{
    struct Case {
        int32_t a, b, c, expected;
    };
    const Case cases[] = {
        {10, 3, 4, 8},                             // 7.5 -> 8
        {-10, 3, 4, -8},                           // -7.5 -> -8
        {10, -3, 4, -8},                           // sign from b
        {10, 3, -4, -8},                           // sign from c
        {-10, -3, -4, -8},                         // three negatives
        {-10, -3, 4, 8},                           // two negatives
        {7, 1, 3, 2},                              // 2.33 -> 2
        {8, 1, 3, 3},                              // 2.67 -> 3
        {-7, 1, 3, -2},                            // -2.33 -> -2
        {-8, 1, 3, -3},                            // -2.67 -> -3
        {1, 1, 2, 1},                              // 0.5 -> 1
        {-1, 1, 2, -1},                            // -0.5 -> -1
        {1, 1, 3, 0},                              // 0.33 -> 0
        {0, 5, 7, 0},                              // zero numerator
        {512, 300, 1024, 150},                     // measure position to x
        {100, 120, 120, 100},  {33, 150, 100, 50}, // 49.5 -> 50
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(MulDiv, UsesA64BitProduct)
{
    // The product overflows 32 bits; the quotient fits.
    EXPECT_EQ(MulDiv(kMax, kMax, kMax), kMax);
    EXPECT_EQ(MulDiv(1000000, 1000000, 1000000), 1000000);
    // The product is 2^62 and the quotient -2^31, so a 64-bit intermediate still has room.
    EXPECT_EQ(MulDiv(kMin, kMin, kMin), kMin);
    EXPECT_EQ(MulDiv(kMin, 1, 1), kMin);
    // The product -2^32 is outside 32 bits, yet halving it lands exactly on the smallest value.
    EXPECT_EQ(MulDiv(kMin, 2, 2), kMin);
    EXPECT_EQ(MulDiv(kMax, -1, 1), -kMax);
    EXPECT_EQ(MulDiv(kMax, 3, 6), 1073741824); // 1073741823.5 rounds away from zero
}

TEST(MulDiv, AnswersMinusOneForZeroDivisorAndOverflow)
{
    struct Case {
        const char* name;
        int32_t a, b, c;
    };
    const Case cases[] = {
        {"zero divisor", 10, 10, 0},
        {"zero divisor, zero product", 0, 0, 0},
        {"too big", kMax, 2, 1},
        {"too small", kMin, 2, 1},
        {"negating the smallest", kMin, -1, 1},
        {"negating by the divisor", kMin, 1, -1},
        {"rounding past the limit", 286331153, 15, 2}, // 2147483647.5 rounds to 2^31
    };
    // -1 is also an ordinary quotient, as for -1 * 1 / 2 above, so a caller cannot tell failure
    // from the result alone.
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), -1) << c.name;
    // The largest and smallest results that do fit.
    EXPECT_EQ(MulDiv(kMax, 1, 1), kMax);
    // The product +2^31 does not fit 32 bits, but dividing by -1 turns it back, so the range has
    // to be judged on the quotient.
    EXPECT_EQ(MulDiv(kMin, -1, -1), kMin);
    EXPECT_EQ(MulDiv(286331153, -15, 2), kMin); // -2147483647.5 rounds to -2^31, which fits
}
