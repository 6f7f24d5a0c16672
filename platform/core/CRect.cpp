/*
 * Implements point, size and rectangle arithmetic, as class operators and as C-style functions on
 * plain structures. Most of the coordinate arithmetic goes through three wrapping helpers. Several
 * rectangle members forward to the global function of the same name, while the operators build on
 * the members. Right and bottom edges lie outside the rectangle, and one whose edges meet or cross
 * counts as empty when intersecting or uniting.
 */
#include "platform/core/CRect.h"

namespace {
// Coordinates wrap as 32-bit values do, without signed overflow.
LONG Add(LONG a, LONG b)
{
    // Unsigned addition is defined modulo 2^32: 2147483647 + 1 gives -2147483648 here, where
    // signed addition would be undefined.
    return static_cast<LONG>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
LONG Sub(LONG a, LONG b)
{
    return static_cast<LONG>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
LONG Neg(LONG a)
{
    // The lowest value has no positive counterpart and negates to itself; adding it still equals
    // subtracting it modulo 2^32, so the operators that offset by a negated amount stay exact.
    return Sub(0, a);
}
bool Empty(const RECT& rc)
{
    // Inverted rectangles count as empty too, not just those of zero width or height.
    return rc.right <= rc.left || rc.bottom <= rc.top;
}
} // namespace

// ---- CPoint

void CPoint::Offset(LONG dx, LONG dy)
{
    x = Add(x, dx);
    y = Add(y, dy);
}

CPoint& CPoint::operator+=(const SIZE& size)
{
    Offset(size.cx, size.cy);
    return *this;
}

CPoint& CPoint::operator-=(const SIZE& size)
{
    Offset(Neg(size.cx), Neg(size.cy));
    return *this;
}

CPoint& CPoint::operator+=(const POINT& pt)
{
    Offset(pt.x, pt.y);
    return *this;
}

CPoint& CPoint::operator-=(const POINT& pt)
{
    Offset(Neg(pt.x), Neg(pt.y));
    return *this;
}

CPoint CPoint::operator+(const SIZE& size) const
{
    return CPoint(Add(x, size.cx), Add(y, size.cy));
}

CPoint CPoint::operator-(const SIZE& size) const
{
    return CPoint(Sub(x, size.cx), Sub(y, size.cy));
}

CPoint CPoint::operator+(const POINT& pt) const
{
    return CPoint(Add(x, pt.x), Add(y, pt.y));
}

CSize CPoint::operator-(const POINT& pt) const
{
    // The difference of two points is a distance, hence a CSize rather than a CPoint.
    return CSize(Sub(x, pt.x), Sub(y, pt.y));
}

CPoint CPoint::operator-() const
{
    return CPoint(Neg(x), Neg(y));
}

// ---- CSize

CSize& CSize::operator+=(const SIZE& size)
{
    cx = Add(cx, size.cx);
    cy = Add(cy, size.cy);
    return *this;
}

CSize& CSize::operator-=(const SIZE& size)
{
    cx = Sub(cx, size.cx);
    cy = Sub(cy, size.cy);
    return *this;
}

CSize CSize::operator+(const SIZE& size) const
{
    return CSize(Add(cx, size.cx), Add(cy, size.cy));
}

CSize CSize::operator-(const SIZE& size) const
{
    return CSize(Sub(cx, size.cx), Sub(cy, size.cy));
}

CSize CSize::operator-() const
{
    return CSize(Neg(cx), Neg(cy));
}

// ---- CRect

CRect::CRect(const POINT& topLeft, const SIZE& size)
    : RECT{topLeft.x, topLeft.y, Add(topLeft.x, size.cx), Add(topLeft.y, size.cy)}
{
}

LONG CRect::Width() const
{
    // Negative for an inverted rectangle; call NormalizeRect first where a size is needed.
    return Sub(right, left);
}

LONG CRect::Height() const
{
    return Sub(bottom, top);
}

CPoint CRect::CenterPoint() const
{
    // The 64-bit sum cannot overflow, even for edges near the 32-bit limits. Division truncates
    // toward zero, so edges 0 and 3 give 1, while -3 and 0 give -1.
    return CPoint(static_cast<LONG>((static_cast<int64_t>(left) + right) / 2),
                  static_cast<LONG>((static_cast<int64_t>(top) + bottom) / 2));
}

BOOL CRect::PtInRect(const POINT& pt) const
{
    // The :: picks the global function; without it the member's own name would be found first and
    // hide it.
    return ::PtInRect(this, pt);
}

void CRect::SetRect(LONG l, LONG t, LONG r, LONG b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void CRect::SetRect(const POINT& topLeft, const POINT& bottomRight)
{
    SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

void CRect::CopyRect(LPCRECT src)
{
    ::CopyRect(this, src);
}

BOOL CRect::EqualRect(LPCRECT rc) const
{
    return ::EqualRect(this, rc);
}

void CRect::InflateRect(LPCRECT rc)
{
    // The argument is four separate margins, not an area to cover: {1, 2, 3, 4} moves left out by
    // 1, top by 2, right by 3 and bottom by 4. Null changes nothing.
    if (rc)
        InflateRect(rc->left, rc->top, rc->right, rc->bottom);
}

void CRect::InflateRect(LONG l, LONG t, LONG r, LONG b)
{
    left = Sub(left, l);
    top = Sub(top, t);
    right = Add(right, r);
    bottom = Add(bottom, b);
}

void CRect::DeflateRect(LPCRECT rc)
{
    if (rc)
        DeflateRect(rc->left, rc->top, rc->right, rc->bottom);
}

void CRect::DeflateRect(LONG l, LONG t, LONG r, LONG b)
{
    // Nothing stops the edges from crossing: deflating 0..10 by 6 on both sides gives 6..4, which
    // then counts as empty.
    left = Add(left, l);
    top = Add(top, t);
    right = Sub(right, r);
    bottom = Sub(bottom, b);
}

void CRect::OffsetRect(LONG dx, LONG dy)
{
    ::OffsetRect(this, dx, dy);
}

void CRect::NormalizeRect()
{
    // Swaps crossed edges so that a rectangle dragged up or leftwards gets a non-negative extent;
    // otherwise the intersection, union and hit tests would treat it as having no area.
    if (left > right) {
        LONG t = left;
        left = right;
        right = t;
    }
    if (top > bottom) {
        LONG t = top;
        top = bottom;
        bottom = t;
    }
}

BOOL CRect::IntersectRect(LPCRECT rc1, LPCRECT rc2)
{
    return ::IntersectRect(this, rc1, rc2);
}

BOOL CRect::UnionRect(LPCRECT rc1, LPCRECT rc2)
{
    return ::UnionRect(this, rc1, rc2);
}

CRect& CRect::operator=(const RECT& rc)
{
    // Names the base assignment explicitly, since a plain assignment to *this would call this
    // operator again.
    RECT::operator=(rc);
    return *this;
}

bool CRect::operator==(const RECT& rc) const
{
    // Compares raw edges, so two empty rectangles with different coordinates are unequal.
    return left == rc.left && top == rc.top && right == rc.right && bottom == rc.bottom;
}

CRect& CRect::operator+=(const POINT& pt)
{
    OffsetRect(pt.x, pt.y);
    return *this;
}

CRect& CRect::operator+=(const SIZE& size)
{
    // Adding a size moves the rectangle and leaves its extent alone; adding a rectangle pointer,
    // below, grows it instead.
    OffsetRect(size.cx, size.cy);
    return *this;
}

CRect& CRect::operator+=(LPCRECT rc)
{
    InflateRect(rc);
    return *this;
}

CRect& CRect::operator-=(const POINT& pt)
{
    OffsetRect(Neg(pt.x), Neg(pt.y));
    return *this;
}

CRect& CRect::operator-=(const SIZE& size)
{
    OffsetRect(Neg(size.cx), Neg(size.cy));
    return *this;
}

CRect& CRect::operator-=(LPCRECT rc)
{
    DeflateRect(rc);
    return *this;
}

CRect& CRect::operator&=(const RECT& rc)
{
    // Copied first: rc may be this rectangle.
    RECT other = rc;
    IntersectRect(this, &other);
    return *this;
}

CRect& CRect::operator|=(const RECT& rc)
{
    // The copy keeps the operand separate from the destination, as in the intersection above.
    RECT other = rc;
    UnionRect(this, &other);
    return *this;
}

CRect CRect::operator+(const POINT& pt) const
{
    CRect rc(*this);
    rc += pt;
    return rc;
}

CRect CRect::operator+(const SIZE& size) const
{
    CRect rc(*this);
    rc += size;
    return rc;
}

CRect CRect::operator+(LPCRECT other) const
{
    CRect rc(*this);
    rc.InflateRect(other);
    return rc;
}

CRect CRect::operator-(const POINT& pt) const
{
    CRect rc(*this);
    rc -= pt;
    return rc;
}

CRect CRect::operator-(const SIZE& size) const
{
    CRect rc(*this);
    rc -= size;
    return rc;
}

CRect CRect::operator-(LPCRECT other) const
{
    CRect rc(*this);
    rc.DeflateRect(other);
    return rc;
}

CRect CRect::operator&(const RECT& other) const
{
    CRect rc;
    // The result is zeroed when the two do not overlap, so the ignored return value can be
    // recovered by testing for emptiness.
    rc.IntersectRect(this, &other);
    return rc;
}

CRect CRect::operator|(const RECT& other) const
{
    CRect rc;
    rc.UnionRect(this, &other);
    return rc;
}

// ---- C-style functions

BOOL SetRect(LPRECT rc, LONG left, LONG top, LONG right, LONG bottom)
{
    if (!rc)
        return FALSE;
    *rc = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rc)
{
    return SetRect(rc, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dest, LPCRECT src)
{
    // On a null argument the destination keeps its old contents.
    if (!dest || !src)
        return FALSE;
    *dest = *src;
    return TRUE;
}

BOOL IntersectRect(LPRECT dest, LPCRECT rc1, LPCRECT rc2)
{
    if (!dest)
        return FALSE;
    if (!rc1 || !rc2) {
        *dest = RECT{};
        return FALSE;
    }
    // Takes the larger of the left and top edges and the smaller of the right and bottom ones:
    // {0,0,10,10} with {5,5,20,20} gives {5,5,10,10}. Building it in a local lets dest be one of
    // the sources.
    RECT r{rc1->left > rc2->left ? rc1->left : rc2->left, rc1->top > rc2->top ? rc1->top : rc2->top,
           rc1->right < rc2->right ? rc1->right : rc2->right, rc1->bottom < rc2->bottom ? rc1->bottom : rc2->bottom};
    // Rectangles that merely touch do not intersect: 0..10 and 10..20 give left 10 and right 10,
    // which is empty.
    if (Empty(*rc1) || Empty(*rc2) || Empty(r)) {
        *dest = RECT{};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dest, LPCRECT rc1, LPCRECT rc2)
{
    if (!dest)
        return FALSE;
    // A null source is treated as an empty one here, whereas IntersectRect gives up as soon as
    // either is null.
    const bool empty1 = !rc1 || Empty(*rc1);
    const bool empty2 = !rc2 || Empty(*rc2);
    if (empty1 && empty2) {
        *dest = RECT{};
        return FALSE;
    }
    // An empty side is left out, so its coordinates cannot stretch the result: {50,50,60,60}
    // united with {0,0,0,0} stays as it is instead of reaching back to the origin.
    if (empty1) {
        *dest = *rc2;
        return TRUE;
    }
    if (empty2) {
        *dest = *rc1;
        return TRUE;
    }
    *dest =
        RECT{rc1->left < rc2->left ? rc1->left : rc2->left, rc1->top < rc2->top ? rc1->top : rc2->top,
             rc1->right > rc2->right ? rc1->right : rc2->right, rc1->bottom > rc2->bottom ? rc1->bottom : rc2->bottom};
    return TRUE;
}

BOOL OffsetRect(LPRECT rc, LONG dx, LONG dy)
{
    if (!rc)
        return FALSE;
    // Both edges of an axis wrap by the same amount, so Width and Height are unchanged even when a
    // coordinate overflows.
    rc->left = Add(rc->left, dx);
    rc->right = Add(rc->right, dx);
    rc->top = Add(rc->top, dy);
    rc->bottom = Add(rc->bottom, dy);
    return TRUE;
}

BOOL InflateRect(LPRECT rc, LONG dx, LONG dy)
{
    if (!rc)
        return FALSE;
    // The amount applies to each side, so the width changes by twice dx: 10..20 inflated by 3
    // becomes 7..23. Negative amounts shrink.
    rc->left = Sub(rc->left, dx);
    rc->right = Add(rc->right, dx);
    rc->top = Sub(rc->top, dy);
    rc->bottom = Add(rc->bottom, dy);
    return TRUE;
}

BOOL PtInRect(LPCRECT rc, POINT pt)
{
    if (!rc)
        return FALSE;
    // Left and top are inside, right and bottom outside, so adjoining rectangles do not both claim
    // a shared edge. An inverted rectangle contains no point.
    return pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

BOOL IsRectEmpty(LPCRECT rc)
{
    return !rc || Empty(*rc);
}

BOOL EqualRect(LPCRECT rc1, LPCRECT rc2)
{
    // Two null pointers are not equal either.
    if (!rc1 || !rc2)
        return FALSE;
    return rc1->left == rc2->left && rc1->top == rc2->top && rc1->right == rc2->right && rc1->bottom == rc2->bottom;
}
