/*
 * Widens before multiplying, so the product of two 32-bit values cannot overflow; -7 x 1 / 2 gives
 * -3, where rounding down would give -4.
 */
#include "foundation/MulDivTrunc.h"

#include <cstdint>
#include <limits>

LONG MulDivTrunc(LONG a, LONG b, LONG c)
{
    if (c == 0)
        return 0;
    const int64_t q = static_cast<int64_t>(a) * b / c;
    if (q > std::numeric_limits<LONG>::max())
        return std::numeric_limits<LONG>::max();
    if (q < std::numeric_limits<LONG>::min())
        return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(q);
}
