#pragma once
// Scaling by a ratio: a * b / c with a 64-bit intermediate product, the quotient rounded to the nearest
// integer, halves away from zero.

#include <cstdint>

// -1 when c is 0 or when the rounded quotient does not fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
