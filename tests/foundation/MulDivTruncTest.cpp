/*
 * Checks that a * b / c is computed with a wide product, cut toward zero and clamped to the 32-bit
 * range.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/MulDivTrunc.h"

TEST(MulDivTrunc, TruncatesTowardZeroWithA64BitProduct)
{
    struct Case {
        const char* name;
        LONG a, b, c, result;
    };
    // 1000 * 37 / 480 is 77.08, giving 77; -479 / 480 gives 0, where rounding down would give -1.
    // INT32_MIN / -1 is 2147483648, one above INT32_MAX, so it clamps.
    const Case cases[] = {
        {"exact", 6, 4, 3, 8},
        {"positive half truncates down", 7, 3, 2, 10},
        {"negative a truncates up", -7, 3, 2, -10},
        {"negative b", 7, -3, 2, -10},
        {"negative divisor", 7, 3, -2, -10},
        {"all negative", -7, -3, -2, -10},
        {"just below one", 479, 1, 480, 0},
        {"just above minus one", -479, 1, 480, 0},
        {"product beyond 32 bits", 100000, 100000, 1000000, 10000},
        {"ticks to pixels", 1000, 37, 480, 77},
        {"zero divisor answers 0", 5, 5, 0, 0},
        {"quotient too large clamps", INT32_MAX, INT32_MAX, 1, INT32_MAX},
        {"quotient too small clamps", INT32_MIN, INT32_MAX, 1, INT32_MIN},
        {"most negative over -1 clamps", INT32_MIN, 1, -1, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDivTrunc(c.a, c.b, c.c), c.result) << c.name;
}
