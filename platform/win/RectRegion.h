#pragma once
// A region kept as a list of non-overlapping rectangles: the invalid area of a window. Small and exact,
// enough for the union, subtraction, clipping and moving that invalidation and scrolling need.

#include <vector>

#include "platform/core/CRect.h"

class RectRegion {
public:
    RectRegion() = default;
    explicit RectRegion(const RECT& rect) { Add(rect); }

    bool IsEmpty() const { return m_rects.empty(); }
    void Clear() { m_rects.clear(); }
    // The smallest rectangle holding the region; empty (0,0,0,0) for an empty region.
    RECT Bounds() const;
    const std::vector<RECT>& Rects() const { return m_rects; }

    void Add(const RECT& rect);
    void Add(const RectRegion& other);
    void Subtract(const RECT& rect);
    void Subtract(const RectRegion& other);
    void IntersectWith(const RECT& rect);
    void Offset(LONG dx, LONG dy);
    bool Intersects(const RECT& rect) const;
    bool Contains(POINT point) const;

private:
    std::vector<RECT> m_rects;
};
