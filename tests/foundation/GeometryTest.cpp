/*
 * Pins down the rounding, clamping and edge cases of integer geometry helpers, mostly with tables
 * of worked inputs and results. Line interpolation has a wide and a 16-bit form, which are also
 * compared with each other. Angles and distances truncate, while curve points round to the nearest
 * and are written to a buffer the caller provides. Rectangle, swap and symbol-code helpers follow,
 * and the tests share no state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "foundation/Geometry.h"

namespace {

TEST(Geometry, InterpolateYRoundsByHalfTheRunLessOne)
{
    // y1 + ((x - x1)(y2 - y1) + (x2 - x1) / 2 - 1) / (x2 - x1), truncated.
    const struct {
        // `x` is where the line is asked and `y` the height expected there. The half run is itself
        // an integer division, so a run of 10 adds 4 and a run of 4 adds 1.
        LONG x1, y1, x2, y2, x, y;
    } cases[] = {
        { 0, 0, 10, 10, 5, 5 },     { 0, 0, 10, 1, 5, 0 }, // 0.5 rounds down: (5 + 4) / 10
        { 0, 0, 10, 1, 6, 1 },                             // 0.6 rounds up: (6 + 4) / 10
        { 0, 100, 4, 103, 1, 101 },                        // (3 + 2 - 1) / 4
        { 0, 100, 4, 103, 2, 101 },                        // (6 + 1) / 4
        { 0, 0, 10, -1, 6, 0 },                            // (-6 + 4) / 10 truncates toward zero
        { 0, 0, 10, -1, 9, 0 },                            // (-9 + 4) / 10
        { 0, 0, 10, -10, 5, -4 },                          // (-50 + 4) / 10
        { 0, 0, 2, 5, 1, 2 },                              // run of 2: the term is 0
        { 10, 0, 0, 10, 5, 5 },                            // reversed ends: (-50 - 6) / -10
        { 0, 0, 10, 10, 20, 20 },                          // beyond the ends
        { 0, 0, 10, 10, -5, -4 },                          // (-50 + 4) / 10
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterpolateY(c.x1, c.y1, c.x2, c.y2, c.x), c.y)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " at " << c.x;
}

TEST(Geometry, InterpolateYKeepsALineOnItsEnds)
{
    // Where the rounding term alone would leave the line: its ends, and between them its height range.
    const struct {
        // In the first row the term is 1 / 2 - 1 = -1, which would pull 5 down to 4. On the
        // falling line (-10 + 4) / 10 truncates to 0, which would end it on y1. For the run of -2
        // the term is -2, and -2 / -2 would add 1.
        LONG x1, y1, x2, y2, x, y;
    } cases[] = {
        { 0, 5, 1, 5, 0, 5 },       // run of 1: the term alone gives 4
        { 0, 0, 1, 1000, 1, 1000 }, // ... and 999
        { 0, 0, 10, -1, 10, -1 },   // a falling line ends on y2, not y1
        { 0, 0, -2, 0, -1, 0 },     // run of -2: the term alone gives 1
        { 0, 0, -1, 0, 0, 0 },      { 3, 7, 3, 9, 3, 7 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InterpolateY(c.x1, c.y1, c.x2, c.y2, c.x), c.y)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " at " << c.x;
        EXPECT_EQ(InterpolateYShort(c.x1, c.y1, c.x2, c.y2, c.x), c.y)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " at " << c.x;
    }
    // Every x of many short and long lines gives a height between the ends.
    for (LONG dx : { -7, -3, -2, -1, 1, 2, 3, 10 })
        for (LONG dy : { -9, -1, 0, 1, 4 })
            for (LONG x = 0; dx > 0 ? x <= dx : x >= dx; x += dx > 0 ? 1 : -1) {
                const LONG y = InterpolateY(0, 100, dx, 100 + dy, x);
                // The bounds follow the sign of dy: -9 allows heights from 91 to 100, and 4 allows
                // 100 to 104.
                EXPECT_GE(y, 100 + (dy < 0 ? dy : 0)) << dx << "/" << dy << " at " << x;
                EXPECT_LE(y, 100 + (dy > 0 ? dy : 0)) << dx << "/" << dy << " at " << x;
            }
}

TEST(Geometry, InterpolateYOnAVerticalLineGivesAnEnd)
{
    // There is no run to divide by: the line's own x gives y1, and any other x, on either side,
    // gives y2.
    EXPECT_EQ(InterpolateY(7, 10, 7, 20, 7), 10);
    EXPECT_EQ(InterpolateY(7, 10, 7, 20, 8), 20);
    EXPECT_EQ(InterpolateY(7, 10, 7, 20, -100), 20);
    EXPECT_EQ(InterpolateYShort(7, 10, 7, 20, 7), 10);
    EXPECT_EQ(InterpolateYShort(7, 10, 7, 20, 6), 20);
}

TEST(Geometry, InterpolateYSurvivesFullRangeCoordinates)
{
    // The product overflows 32 bits: worked in 64 bits, and far extrapolation is held at the range ends.
    EXPECT_EQ(InterpolateY(0, 0, 2, INT32_MAX, 1), INT32_MAX / 2);
    // The run itself, 4294967295, does not fit in 32 bits. 2147483648 * 1000 over it is just above
    // 500, and the rounding term adds slightly less than a half.
    EXPECT_EQ(InterpolateY(INT32_MIN, 0, INT32_MAX, 1000, 0), 500);
    // The line would reach about three times INT32_MAX at x = 3, so the result stops at the limit.
    EXPECT_EQ(InterpolateY(0, 0, 1, INT32_MAX, 3), INT32_MAX);
    EXPECT_EQ(InterpolateY(0, 0, 1, INT32_MIN, 3), INT32_MIN);
}

TEST(Geometry, InterpolateYShortMatchesTheWideFormInsideTheRange)
{
    // The row across the full 16-bit range works out as (32768 * 65535 + 32766) / 65535 = 32768,
    // and -32768 + 32768 = 0. The two rows asked at x = 2 would leave the range and are held at
    // its ends.
    const struct {
        SHORT x1, y1, x2, y2, x, y;
    } cases[] = {
        { 0, 0, 10, 1, 5, 0 },
        { 0, 0, 10, 1, 6, 1 },
        { 100, 50, 300, -50, 200, 1 }, // a falling line rounds toward y1: (-10000 + 99) / 200
        { -32768, -32768, 32767, 32767, 0, 0 },
        { 0, 0, 1, 32767, 2, 32767 },
        { 0, 0, 1, -32768, 2, -32768 },
        { 0, 0, 32767, 32767, 32767, 32767 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InterpolateYShort(c.x1, c.y1, c.x2, c.y2, c.x), c.y)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " at " << c.x;
    }
    // x runs past both ends of the line from -3 to 29, so extrapolation is compared as well, at
    // heights far from the 16-bit limits.
    for (SHORT x = -20; x <= 40; ++x)
        EXPECT_EQ(InterpolateYShort(-3, 17, 29, -41, x), InterpolateY(-3, 17, 29, -41, x)) << x;
}

TEST(Geometry, LineAngleIsTruncatedDegreesWithYDownwards)
{
    // Since y grows downwards, a line going up the screen has a negative dy and a positive angle.
    // Direction (-10, -1) is 174.29 degrees and gives 174. Coinciding points have no direction and
    // give 0. The last row's differences need more than 32 bits, yet both are equal in size, hence
    // 45.
    const struct {
        LONG x1, y1, x2, y2;
        int degrees;
    } cases[] = {
        { 0, 0, 10, 0, 0 },     { 0, 0, 0, -10, 90 },
        { 0, 0, -10, 0, 180 },  { 0, 0, 0, 10, -90 },
        { 0, 0, 10, -10, 45 },  { 0, 0, -10, 10, -135 },
        { 0, 0, -10, -1, 174 }, { 0, 0, -1000, 1, -179 },
        { 0, 0, 10, 1, -5 }, // -5.71 truncates toward zero
        { 5, 5, 5, 5, 0 },      { INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 45 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineAngleDegrees(c.x1, c.y1, c.x2, c.y2), c.degrees)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
}

TEST(Geometry, PointDistanceTruncates)
{
    EXPECT_EQ(PointDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(PointDistance(0, 0, 1, 1), 1);
    EXPECT_EQ(PointDistance(-2, -2, 2, 2), 5); // 5.66
    EXPECT_EQ(PointDistance(7, 7, 7, 7), 0);
    // The true distance is 4294967295, and 2147483648 in the next check, just one past the limit;
    // both are held at INT32_MAX.
    EXPECT_EQ(PointDistance(INT32_MIN, 0, INT32_MAX, 0), INT32_MAX);
    EXPECT_EQ(PointDistance(0, INT32_MIN, 0, 0), INT32_MAX);
}

TEST(Geometry, EvalBezierStartsAndEndsOnTheEndPointsAndRoundsHalvesUp)
{
    const POINT control[4] = { { 0, 0 }, { 0, 30 }, { 30, 30 }, { 30, 0 } };
    // One element more than the 11 points expected, filled with 999 to reveal a write past the
    // end.
    std::vector<POINT16> out(12, POINT16 { 999, 999 });
    // Both t = 0 and t = 1 are written, so n steps give n + 1 points.
    ASSERT_EQ(EvalBezier(control, out.data(), 10), 11);
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[0].y, 0);
    EXPECT_EQ(out[10].x, 30);
    EXPECT_EQ(out[10].y, 0);
    // t = 0.5: x = 15, y = 0.375*30*2 = 22.5 rounds up.
    EXPECT_EQ(out[5].x, 15);
    EXPECT_EQ(out[5].y, 23);
    // t = 0.1: x = 3*0.9*0.01*30 + 0.001*30 = 0.84 -> 1; y = 3*0.81*0.1*30 + 3*0.9*0.01*30 = 8.1 -> 8.
    EXPECT_EQ(out[1].x, 1);
    EXPECT_EQ(out[1].y, 8);
    EXPECT_EQ(out[11].x, 999); // nothing past n + 1 points
}

TEST(Geometry, EvalBezierRoundsNegativeHalvesUpAndHoldsThe16BitRange)
{
    // At t = 0.5 the weights are 1, 3, 3, 1 over 8: (-3 - 9 - 6 - 2) / 8 = -2.5, an exact half
    // below zero.
    const POINT line[4] = { { -3, 0 }, { -3, 0 }, { -2, 0 }, { -2, 0 } };
    POINT16 out[3];
    ASSERT_EQ(EvalBezier(line, out, 2), 3);
    EXPECT_EQ(out[1].x, -2); // -2.5 rounds up to -2, as 2.5 rounds to 3

    const POINT far[4] = { { -100000, 100000 }, { 0, 0 }, { 0, 0 }, { 100000, -100000 } };
    ASSERT_EQ(EvalBezier(far, out, 2), 3);
    EXPECT_EQ(out[0].x, INT16_MIN);
    EXPECT_EQ(out[0].y, INT16_MAX);
    EXPECT_EQ(out[2].x, INT16_MAX);
    EXPECT_EQ(out[2].y, INT16_MIN);
}

TEST(Geometry, EvalBezierWithoutStepsWritesNothing)
{
    const POINT control[4] = { { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 } };
    // Any step count below 1 has to be refused before a point is written, the end points included.
    for (int n : { 0, -1, INT_MIN }) {
        POINT16 guard { 99, 99 };
        EXPECT_EQ(EvalBezier(control, &guard, n), 0) << n;
        EXPECT_EQ(guard.x, 99) << n;
    }
    EXPECT_EQ(EvalBezier(control, nullptr, 4), 0);
    POINT16 two[2];
    // One step is the smallest curve: just the first and last control points.
    ASSERT_EQ(EvalBezier(control, two, 1), 2);
    EXPECT_EQ(two[0].x, 1);
    EXPECT_EQ(two[1].y, 8);
}

TEST(Geometry, RectangleHelpers)
{
    RECT r;
    // Each axis is sorted on its own: x 10, 0 becomes left 0 and right 10, and y 20, 5 becomes top
    // 5 and bottom 20.
    MakeNormalizedRect(10, 20, 0, 5, r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 20);
    MakeNormalizedRect(-1, -2, 3, 4, r);
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.bottom, 4);

    // Clamping counts the right and bottom edges as inside, so (10, 20) stays put. The
    // intersection test further down differs: rectangles that only share an edge do not meet.
    const RECT box { 0, 0, 10, 20 };
    const struct {
        POINT in, out;
    } clamps[] = {
        { { 5, 5 }, { 5, 5 } },     { { -1, 5 }, { 0, 5 } },  { { 11, 25 }, { 10, 20 } },
        { { 10, 20 }, { 10, 20 } }, { { -9, -9 }, { 0, 0 } },
    };
    for (const auto& c : clamps) {
        POINT p = c.in;
        ClampPointToRect(box, p);
        EXPECT_TRUE(PointsEqual(p, c.out)) << c.in.x << "," << c.in.y << " -> " << p.x << "," << p.y;
    }
    EXPECT_FALSE(PointsEqual(POINT { 1, 2 }, POINT { 2, 1 }));

    const struct {
        RECT a, b;
        BOOL intersect;
    } pairs[] = {
        { { 0, 0, 10, 10 }, { 5, 5, 15, 15 }, TRUE },    { { 0, 0, 10, 10 }, { 10, 0, 20, 10 }, FALSE }, // touching
        { { 0, 0, 10, 10 }, { 0, 10, 10, 20 }, FALSE },  { { 0, 0, 10, 10 }, { 2, 2, 3, 3 }, TRUE },     // inside
        { { 0, 0, 10, 10 }, { 5, 5, 5, 8 }, FALSE },                                                     // empty
        { { 0, 0, 10, 10 }, { 20, 20, 30, 30 }, FALSE },
    };
    for (const auto& c : pairs) {
        EXPECT_EQ(RectsIntersect(c.a, c.b), c.intersect) << c.b.left << "," << c.b.top;
        // The answer must not depend on the order of the arguments.
        EXPECT_EQ(RectsIntersect(c.b, c.a), c.intersect) << c.b.left << "," << c.b.top;
    }
}

TEST(Geometry, SwapHelpers)
{
    int32_t a = -1, b = 7;
    SwapDwords(a, b);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, -1);
    uint32_t ua = 0xFFFFFFFFu, ub = 1;
    SwapDwords(ua, ub);
    EXPECT_EQ(ua, 1u);
    EXPECT_EQ(ub, 0xFFFFFFFFu);
    int16_t s = -32768, t = 5;
    SwapInt16(s, t);
    EXPECT_EQ(s, 5);
    EXPECT_EQ(t, -32768);

    // Lengths across the internal chunk size, so every part of a long area is exchanged.
    for (size_t n : { size_t { 0 }, size_t { 1 }, size_t { 255 }, size_t { 256 }, size_t { 700 } }) {
        // The extra byte after each area catches a swap that runs one too far.
        std::vector<unsigned char> x(n + 1, 0xEE), y(n + 1, 0xDD);
        for (size_t i = 0; i < n; ++i) {
            // i and 255 - i never agree in their low byte, as 2i cannot equal the odd number 255.
            // Every position therefore starts out different, and a byte left unswapped shows.
            x[i] = static_cast<unsigned char>(i);
            y[i] = static_cast<unsigned char>(255 - i);
        }
        SwapMemory(x.data(), y.data(), n);
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(x[i], static_cast<unsigned char>(255 - i)) << n << " at " << i;
            ASSERT_EQ(y[i], static_cast<unsigned char>(i)) << n << " at " << i;
        }
        EXPECT_EQ(x[n], 0xEE) << n;
        EXPECT_EQ(y[n], 0xDD) << n;
    }
    // Overlapping areas are left alone rather than scrambled.
    char text[] = "abcdef";
    // The two areas share "cd", so a swap could not give both the right contents.
    SwapMemory(text, text + 2, 4);
    EXPECT_STREQ(text, "abcdef");
    SwapMemory(text, text, 6);
    EXPECT_STREQ(text, "abcdef");
    // Adjacent areas share no byte, so this swap goes ahead.
    SwapMemory(text, text + 3, 3);
    EXPECT_STREQ(text, "defabc");
}

TEST(Geometry, SymbolCharCode)
{
    // The other checks follow code + 228, as in 5 to 233 and 27 to 255. By that rule 6 would give
    // 234, so it is a special case.
    EXPECT_EQ(SymbolCharCode(6), 162);
    EXPECT_EQ(SymbolCharCode(0), 228);
    EXPECT_EQ(SymbolCharCode(5), 233);
    EXPECT_EQ(SymbolCharCode(7), 235);
    EXPECT_EQ(SymbolCharCode(27), 255);
}

} // namespace
