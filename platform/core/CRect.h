#pragma once
// Integer geometry as the editor's Windows-style code uses it: the plain POINT/SIZE/RECT records, the
// CPoint/CSize/CRect classes over them, and the C-style rectangle functions. A rectangle leaves out its right
// and bottom edge; it is empty when it has no width or no height. Coordinates wrap as 32-bit values do.

#include "platform/core/WinTypes.h"

struct POINT {
    LONG x{0};
    LONG y{0};
};

struct SIZE {
    LONG cx{0};
    LONG cy{0};
};

struct RECT {
    LONG left{0};
    LONG top{0};
    LONG right{0};
    LONG bottom{0};
};

using LPPOINT = POINT*;
using LPSIZE = SIZE*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

class CSize;
class CRect;

// A point; adding a size moves it, subtracting two points gives the size between them.
class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(LONG initX, LONG initY) : POINT{initX, initY} {}
    CPoint(const POINT& pt) : POINT(pt) {}
    explicit CPoint(const SIZE& size) : POINT{size.cx, size.cy} {}

    void Offset(LONG dx, LONG dy);
    void Offset(const POINT& pt) { Offset(pt.x, pt.y); }
    void Offset(const SIZE& size) { Offset(size.cx, size.cy); }

    bool operator==(const POINT& pt) const { return x == pt.x && y == pt.y; }
    bool operator!=(const POINT& pt) const { return !(*this == pt); }
    CPoint& operator+=(const SIZE& size);
    CPoint& operator-=(const SIZE& size);
    CPoint& operator+=(const POINT& pt);
    CPoint& operator-=(const POINT& pt);
    CPoint operator+(const SIZE& size) const;
    CPoint operator-(const SIZE& size) const;
    CPoint operator+(const POINT& pt) const;
    CSize operator-(const POINT& pt) const;
    CPoint operator-() const;
};

// A width and height (or a displacement).
class CSize : public SIZE {
public:
    CSize() = default;
    CSize(LONG initCX, LONG initCY) : SIZE{initCX, initCY} {}
    CSize(const SIZE& size) : SIZE(size) {}
    explicit CSize(const POINT& pt) : SIZE{pt.x, pt.y} {}

    bool operator==(const SIZE& size) const { return cx == size.cx && cy == size.cy; }
    bool operator!=(const SIZE& size) const { return !(*this == size); }
    CSize& operator+=(const SIZE& size);
    CSize& operator-=(const SIZE& size);
    CSize operator+(const SIZE& size) const;
    CSize operator-(const SIZE& size) const;
    CSize operator-() const;
};

// A rectangle that includes its left and top edge and leaves out its right and bottom edge.
class CRect : public RECT {
public:
    CRect() = default;
    CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    CRect(const RECT& rc) : RECT(rc) {}
    explicit CRect(LPCRECT rc) : RECT(rc ? *rc : RECT{}) {}
    CRect(const POINT& topLeft, const SIZE& size);
    CRect(const POINT& topLeft, const POINT& bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // So C-style callers can be handed a CRect where they take RECT*.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    LONG Width() const;
    LONG Height() const;
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    CPoint CenterPoint() const;

    // No width or no height (a turned-over rectangle is empty too).
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // All four coordinates are zero.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(const POINT& pt) const;

    void SetRect(LONG l, LONG t, LONG r, LONG b);
    void SetRect(const POINT& topLeft, const POINT& bottomRight);
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT src);
    BOOL EqualRect(LPCRECT rc) const;

    void InflateRect(LONG dx, LONG dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(const SIZE& size) { InflateRect(size.cx, size.cy); }
    void InflateRect(LPCRECT rc);
    void InflateRect(LONG l, LONG t, LONG r, LONG b);
    void DeflateRect(LONG dx, LONG dy) { DeflateRect(dx, dy, dx, dy); }
    void DeflateRect(const SIZE& size) { DeflateRect(size.cx, size.cy); }
    void DeflateRect(LPCRECT rc);
    void DeflateRect(LONG l, LONG t, LONG r, LONG b);

    void OffsetRect(LONG dx, LONG dy);
    void OffsetRect(const POINT& pt) { OffsetRect(pt.x, pt.y); }
    void OffsetRect(const SIZE& size) { OffsetRect(size.cx, size.cy); }
    // Swaps edges so that left <= right and top <= bottom.
    void NormalizeRect();

    // The common part of both; an empty rectangle (0,0,0,0) and FALSE when they do not overlap.
    BOOL IntersectRect(LPCRECT rc1, LPCRECT rc2);
    // The smallest rectangle holding both, empty ones ignored; FALSE (and 0,0,0,0) when both are empty.
    BOOL UnionRect(LPCRECT rc1, LPCRECT rc2);

    CRect& operator=(const RECT& rc);
    bool operator==(const RECT& rc) const;
    bool operator!=(const RECT& rc) const { return !(*this == rc); }
    // Adding a point or size moves the rectangle; adding a rectangle inflates by its four values.
    CRect& operator+=(const POINT& pt);
    CRect& operator+=(const SIZE& size);
    CRect& operator+=(LPCRECT rc);
    CRect& operator-=(const POINT& pt);
    CRect& operator-=(const SIZE& size);
    CRect& operator-=(LPCRECT rc);
    CRect& operator&=(const RECT& rc);
    CRect& operator|=(const RECT& rc);
    CRect operator+(const POINT& pt) const;
    CRect operator+(const SIZE& size) const;
    CRect operator+(LPCRECT rc) const;
    CRect operator-(const POINT& pt) const;
    CRect operator-(const SIZE& size) const;
    CRect operator-(LPCRECT rc) const;
    CRect operator&(const RECT& rc) const;
    CRect operator|(const RECT& rc) const;
};

// C-style rectangle functions; each answers FALSE for a null rectangle pointer.
BOOL SetRect(LPRECT rc, LONG left, LONG top, LONG right, LONG bottom);
BOOL SetRectEmpty(LPRECT rc);
BOOL CopyRect(LPRECT dest, LPCRECT src);
BOOL IntersectRect(LPRECT dest, LPCRECT rc1, LPCRECT rc2);
BOOL UnionRect(LPRECT dest, LPCRECT rc1, LPCRECT rc2);
BOOL OffsetRect(LPRECT rc, LONG dx, LONG dy);
BOOL InflateRect(LPRECT rc, LONG dx, LONG dy);
BOOL PtInRect(LPCRECT rc, POINT pt);
// TRUE for a null pointer too: there is nothing inside it.
BOOL IsRectEmpty(LPCRECT rc);
BOOL EqualRect(LPCRECT rc1, LPCRECT rc2);
