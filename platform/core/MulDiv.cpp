/*
 * Multiplies in 64 bits, divides the magnitudes and puts the sign back last, so both signs round
 * alike.
 */
#include "platform/core/MulDiv.h"

#include <limits>

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    // Magnitudes as unsigned so that INT32_MIN and the largest products stay exact.
    const uint64_t num = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
    const uint64_t den = c < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    // Adding half the divisor rounds to nearest: 7 * 1 / 2 becomes (7 + 1) / 2 = 4, and -7 gives
    // -4.
    const uint64_t quotient = (num + den / 2) / den;
    if (quotient == 0)
        return 0;
    // The negative side reaches one further, to INT32_MIN.
    const uint64_t limit = negative ? uint64_t{1} << 31 : static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    if (quotient > limit)
        return -1;
    return negative ? static_cast<int32_t>(0 - quotient) : static_cast<int32_t>(quotient);
}
