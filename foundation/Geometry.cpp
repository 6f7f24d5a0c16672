/*
 * The line, distance and curve functions compute in 64-bit integers or doubles, then clamp to the
 * caller's width. One private interpolator serves both line functions, which differ in the range
 * they hold the result to. The rectangle tests expect ordered edges, which MakeNormalizedRect
 * supplies.
 */
#include "foundation/Geometry.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

template <typename T> T Clamp64(int64_t v, T lo, T hi)
{
    // The comparison comes before the narrowing, so 40000 becomes 32767 for a SHORT instead of
    // wrapping negative.
    return v < lo ? lo : v > hi ? hi : static_cast<T>(v);
}

int64_t Interpolate(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x)
{
    if (x1 == x2)
        return x == x1 ? y1 : y2;
    // The rounding term alone would move the ends of short or falling lines off the line (a run of 1
    // gives y1 - 1 at x1): the ends are exact and points between them stay between their heights.
    if (x == x1)
        return y1;
    if (x == x2)
        return y2;
    const int64_t dx = x2 - x1;
    // The bias is just under half: from (0, 0) to (4, 10), x = 1 gives (10 + 2 - 1) / 4 = 2 for a
    // true 2.5.
    const int64_t y = y1 + ((x - x1) * (y2 - y1) + dx / 2 - 1) / dx;
    // The signs differ when x lies strictly between the ends, whichever comes first. A flat line
    // at 5 from x = 2 to x = 0 needs the clamp: at x = 1 the term is -2 / -2 = 1, giving 6.
    // Outside the ends the line simply extends.
    if ((x - x1 > 0) != (x - x2 > 0)) {
        const int64_t lo = y1 < y2 ? y1 : y2, hi = y1 < y2 ? y2 : y1;
        return y < lo ? lo : y > hi ? hi : y;
    }
    return y;
}

SHORT RoundToShort(double v)
{
    // floor sends halves upwards below zero too: -2.5 gives -2, 2.5 gives 3.
    return Clamp64<SHORT>(static_cast<int64_t>(std::floor(v + 0.5)), INT16_MIN, INT16_MAX);
}

} // namespace

LONG InterpolateY(LONG x1, LONG y1, LONG x2, LONG y2, LONG x)
{
    return Clamp64<LONG>(Interpolate(x1, y1, x2, y2, x), INT32_MIN, INT32_MAX);
}

SHORT InterpolateYShort(SHORT x1, SHORT y1, SHORT x2, SHORT y2, SHORT x)
{
    return Clamp64<SHORT>(Interpolate(x1, y1, x2, y2, x), INT16_MIN, INT16_MAX);
}

int LineAngleDegrees(LONG x1, LONG y1, LONG x2, LONG y2)
{
    const double dy = static_cast<double>(y1) - y2;
    const double dx = static_cast<double>(x2) - x1;
    // This pi is slightly small, so straight left comes out just above 180 and truncation keeps
    // 180, not 179.
    return static_cast<int>(std::atan2(dy, dx) * 180.0 / 3.14159);
}

LONG PointDistance(LONG x1, LONG y1, LONG x2, LONG y2)
{
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    // At most 2^32 x sqrt(2) apart, so the distance is held at the 32-bit maximum.
    return Clamp64<LONG>(static_cast<int64_t>(std::sqrt(dx * dx + dy * dy)), 0, INT32_MAX);
}

int EvalBezier(const POINT control[4], POINT16* out, int n)
{
    if (n < 1 || !out || !control)
        return 0;
    for (int i = 0; i <= n; ++i) {
        const POINT* p = control;
        if (i == 0 || i == n) {
            // The ends are the control points themselves, free of rounding.
            const POINT& end = i == 0 ? p[0] : p[3];
            out[i] = { Clamp64<SHORT>(end.x, INT16_MIN, INT16_MAX), Clamp64<SHORT>(end.y, INT16_MIN, INT16_MAX) };
            continue;
        }
        const double t = static_cast<double>(i) / n;
        const double u = 1.0 - t;
        // The weights sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8, 1/8, so x values 0, 0, 8, 8
        // give 4.
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        out[i].x = RoundToShort(b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x);
        out[i].y = RoundToShort(b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y);
    }
    return n + 1;
}

void MakeNormalizedRect(LONG left, LONG top, LONG right, LONG bottom, RECT& rect)
{
    rect.left = left < right ? left : right;
    rect.right = left < right ? right : left;
    rect.top = top < bottom ? top : bottom;
    rect.bottom = top < bottom ? bottom : top;
}

void ClampPointToRect(const RECT& rect, POINT& point)
{
    if (point.x < rect.left)
        point.x = rect.left;
    // Tested last, the right edge wins on a reversed rectangle: left 10, right 0 moves x = 5 to
    // 10, then 0.
    if (point.x > rect.right)
        point.x = rect.right;
    if (point.y < rect.top)
        point.y = rect.top;
    if (point.y > rect.bottom)
        point.y = rect.bottom;
}

BOOL RectsIntersect(const RECT& a, const RECT& b)
{
    const LONG left = a.left > b.left ? a.left : b.left;
    const LONG right = a.right < b.right ? a.right : b.right;
    const LONG top = a.top > b.top ? a.top : b.top;
    const LONG bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    return left < right && top < bottom;
}

BOOL PointsEqual(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

void SwapDwords(int32_t& a, int32_t& b)
{
    std::swap(a, b);
}
void SwapDwords(uint32_t& a, uint32_t& b)
{
    std::swap(a, b);
}
void SwapInt16(int16_t& a, int16_t& b)
{
    std::swap(a, b);
}
void SwapInt16(uint16_t& a, uint16_t& b)
{
    std::swap(a, b);
}

void SwapMemory(void* a, void* b, size_t n)
{
    auto* pa = static_cast<unsigned char*>(a);
    auto* pb = static_cast<unsigned char*>(b);
    if (!pa || !pb || n == 0)
        return;
    const uintptr_t ua = reinterpret_cast<uintptr_t>(pa), ub = reinterpret_cast<uintptr_t>(pb);
    // Starts less than n bytes apart mean overlap, which memcpy does not allow; one area passed
    // twice also leaves here.
    if ((ua < ub ? ub - ua : ua - ub) < n)
        return;
    unsigned char chunk[256];
    while (n > 0) {
        const size_t step = n < sizeof chunk ? n : sizeof chunk;
        std::memcpy(chunk, pa, step);
        std::memcpy(pa, pb, step);
        std::memcpy(pb, chunk, step);
        pa += step;
        pb += step;
        n -= step;
    }
}

int SymbolCharCode(int n)
{
    // 0 to 27 map to 228 to 255, except that 6 gives 162, not 234.
    return n == 6 ? 162 : n + 228;
}
