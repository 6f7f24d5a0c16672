/*
 * Does set arithmetic on a list of rectangles that never overlap and are never empty. Add and both
 * forms of Subtract rest on RectRegionCut, which splits one rectangle around another, and the
 * queries simply scan the list. Right and bottom edges are exclusive throughout.
 */
#include "platform/win/RectRegion.h"

#include <algorithm>

namespace {
bool RectRegionEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Strict comparisons, so rectangles that merely share an edge do not overlap.
bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The parts of a that lie outside b, as up to four rectangles.
void RectRegionCut(const RECT& a, const RECT& b, std::vector<RECT>& out)
{
    if (!Overlap(a, b)) {
        out.push_back(a);
        return;
    }
    // Full-width strips above and below b come first, then the sides between them, so the parts
    // cannot overlap. Cutting (2,2,5,5) out of (0,0,10,10) gives (0,0,10,2), (0,5,10,10),
    // (0,2,2,5) and (5,2,10,5).
    if (a.top < b.top)
        out.push_back(RECT { a.left, a.top, a.right, b.top });
    if (b.bottom < a.bottom)
        out.push_back(RECT { a.left, b.bottom, a.right, a.bottom });
    LONG top = std::max(a.top, b.top);
    LONG bottom = std::min(a.bottom, b.bottom);
    if (a.left < b.left)
        out.push_back(RECT { a.left, top, b.left, bottom });
    if (b.right < a.right)
        out.push_back(RECT { b.right, top, a.right, bottom });
}
} // namespace

RECT RectRegion::Bounds() const
{
    if (m_rects.empty())
        return RECT {};
    RECT b = m_rects.front();
    for (const RECT& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void RectRegion::Add(const RECT& rect)
{
    if (RectRegionEmpty(rect))
        return;
    // Keep the pieces disjoint: only what the region does not hold yet is added.
    std::vector<RECT> pieces { rect };
    // Each stored rectangle trims what is left of the new one. Adding (5,5,15,15) to (0,0,10,10)
    // stores (5,10,15,15) and (10,5,15,10); a rectangle already covered adds nothing.
    for (const RECT& have : m_rects) {
        std::vector<RECT> next;
        for (const RECT& p : pieces)
            RectRegionCut(p, have, next);
        pieces.swap(next);
        if (pieces.empty())
            return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
}

void RectRegion::Add(const RectRegion& other)
{
    for (const RECT& r : other.m_rects)
        Add(r);
}

void RectRegion::Subtract(const RECT& rect)
{
    // An empty rectangle inside a stored one would pass the Overlap test and split it for nothing.
    if (RectRegionEmpty(rect))
        return;
    std::vector<RECT> next;
    for (const RECT& have : m_rects)
        RectRegionCut(have, rect, next);
    m_rects.swap(next);
}

void RectRegion::Subtract(const RectRegion& other)
{
    for (const RECT& r : other.m_rects)
        Subtract(r);
}

// Clipping disjoint rectangles keeps them disjoint. Those that fall outside are dropped, and an
// empty rect clears the region.
void RectRegion::IntersectWith(const RECT& rect)
{
    std::vector<RECT> next;
    for (const RECT& have : m_rects) {
        RECT r { std::max(have.left, rect.left), std::max(have.top, rect.top), std::min(have.right, rect.right),
                 std::min(have.bottom, rect.bottom) };
        if (!RectRegionEmpty(r))
            next.push_back(r);
    }
    m_rects.swap(next);
}

void RectRegion::Offset(LONG dx, LONG dy)
{
    for (RECT& r : m_rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool RectRegion::Intersects(const RECT& rect) const
{
    return std::any_of(m_rects.begin(), m_rects.end(), [&](const RECT& r) { return Overlap(r, rect); });
}

bool RectRegion::Contains(POINT p) const
{
    return std::any_of(m_rects.begin(), m_rects.end(),
                       [&](const RECT& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; });
}
