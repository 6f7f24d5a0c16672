#pragma once
// Integer scaling that truncates: tick-to-pixel and pixel-to-tick conversions use it where the
// rounding MulDiv would shift positions by one.

#include "platform/core/WinTypes.h"

// a x b / c with a 64-bit product, the quotient truncated toward zero. A zero divisor answers 0, and a
// quotient outside the 32-bit range is clamped to it, so no input can fault.
LONG MulDivTrunc(LONG a, LONG b, LONG c);
