#pragma once
// Small integer geometry used by item layout and hit testing: points on lines and curves, angles and
// distances, rectangle tests, and in-place exchange of values and memory areas.

#include <cstddef>
#include <cstdint>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

// A point with 16-bit coordinates, the form flattened curves are handed out in.
struct POINT16 {
    SHORT x { 0 };
    SHORT y { 0 };
};

// y on the line through (x1, y1) and (x2, y2) at x: y1 + ((x - x1)(y2 - y1) + (x2 - x1) / 2 - 1) / (x2 - x1),
// the division truncating. The line passes through its ends: x1 gives y1, x2 gives y2, and an x between
// them gives a y between y1 and y2. With x1 == x2: y1 when x == x1, else y2. Worked in 64 bits; a result
// beyond the 32-bit range is held at its nearest end.
LONG InterpolateY(LONG x1, LONG y1, LONG x2, LONG y2, LONG x);
// The same for 16-bit coordinates; a result beyond the 16-bit range is held at its nearest end.
SHORT InterpolateYShort(SHORT x1, SHORT y1, SHORT x2, SHORT y2, SHORT x);

// The direction of the line from (x1, y1) to (x2, y2) with y growing downwards, in whole degrees:
// atan2(y1 - y2, x2 - x1) x 180 / 3.14159 truncated toward zero, so -179 to 180 (0 for a point).
int LineAngleDegrees(LONG x1, LONG y1, LONG x2, LONG y2);

// The distance between two points, truncated to an integer.
LONG PointDistance(LONG x1, LONG y1, LONG x2, LONG y2);

// Flattens the cubic Bezier curve of the four control points into n + 1 points at steps of 1/n, each
// rounded to the nearest integer (halves upwards) and held in the 16-bit range; the first is the start
// point, the last the end point. out must hold n + 1 points. Answers the number of points written: n + 1,
// or 0 (nothing written) when n < 1 or out is null.
int EvalBezier(const POINT control[4], POINT16* out, int n);

// Sets rect to the given edges, swapped where needed so that left <= right and top <= bottom.
void MakeNormalizedRect(LONG left, LONG top, LONG right, LONG bottom, RECT& rect);
// Moves the point into left..right and top..bottom (edges included).
void ClampPointToRect(const RECT& rect, POINT& point);
// TRUE when the two rectangles share some area (a rectangle leaves out its right and bottom edge, so
// rectangles that only touch, and empty ones, do not intersect).
BOOL RectsIntersect(const RECT& a, const RECT& b);
BOOL PointsEqual(const POINT& a, const POINT& b);

// Exchange two values in place.
void SwapDwords(int32_t& a, int32_t& b);
void SwapDwords(uint32_t& a, uint32_t& b);
void SwapInt16(int16_t& a, int16_t& b);
void SwapInt16(uint16_t& a, uint16_t& b);
// Exchanges the contents of two memory areas of n bytes (areas that overlap are not exchanged).
void SwapMemory(void* a, void* b, size_t n);

// The music-font character of small symbol number n (0 to 27): 162 for 6, else n + 228.
int SymbolCharCode(int n);
