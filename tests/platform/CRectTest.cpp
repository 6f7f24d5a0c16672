/*
 * Checks the rectangle, point and size classes together with the plain functions that work on a
 * RECT. Table-driven tests put the same rectangles through the member, the free function and,
 * where there is one, the operator, so that all of them must agree. Two rules run through the
 * cases: the right and bottom edges lie outside a rectangle, and one without positive width and
 * height counts as empty.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/core/CRect.h"

namespace {
// Writes left, top, right and bottom in that order for failure messages.
std::string Show(const RECT& rc)
{
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom) + ")";
}

// Takes plain RECT references, so it serves both CRect objects and plain structures. The check
// does not stop the test, so the remaining cases of a table still run.
void ExpectRect(const RECT& actual, const RECT& expected, const std::string& what)
{
    EXPECT_TRUE(EqualRect(&actual, &expected)) << what << ": got " << Show(actual) << ", want " << Show(expected);
}
} // namespace

TEST(CRect, MeasuresAndCorners)
{
    const CRect rc(10, 20, 110, 70);
    EXPECT_EQ(rc.Width(), 100);
    EXPECT_EQ(rc.Height(), 50);
    EXPECT_EQ(rc.Size(), CSize(100, 50));
    EXPECT_EQ(rc.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(rc.BottomRight(), CPoint(110, 70));
    // Half of the width 100 added to 10 is 60, and half of the height 50 added to 20 is 45.
    EXPECT_EQ(rc.CenterPoint(), CPoint(60, 45));
    // The type of the second argument decides its meaning: a CSize is added to the corner, giving
    // 3 + 5 and 4 + 6, while a CPoint is the bottom right corner itself.
    EXPECT_EQ(CRect(CPoint(3, 4), CSize(5, 6)), CRect(3, 4, 8, 10));
    EXPECT_EQ(CRect(CPoint(3, 4), CPoint(5, 6)), CRect(3, 4, 5, 6));
    // Centre of coordinates near the 32-bit limit must not overflow.
    EXPECT_EQ(CRect(INT_MAX - 2, 0, INT_MAX, 0).CenterPoint().x, INT_MAX - 1);
    // The middle is -3.5 and must be rounded toward zero to -3. Adding half the width, 3, to -7
    // would give -4 instead.
    EXPECT_EQ(CRect(-7, -7, 0, 0).CenterPoint(), CPoint(-3, -3));
}

TEST(CRect, EmptyAndNull)
{
    struct Case {
        const char* name;
        RECT rc;
        bool empty;
        bool null;
    };
    // Null means that all four coordinates are zero; empty means that width or height is zero or
    // negative. A rectangle can therefore be empty without being null, as {5, 0, 5, 10} is.
    const Case cases[] = {
        {"all zero", {0, 0, 0, 0}, true, true},         {"normal", {0, 0, 1, 1}, false, false},
        {"no width", {5, 0, 5, 10}, true, false},       {"no height", {0, 5, 10, 5}, true, false},
        {"turned over x", {10, 0, 0, 10}, true, false}, {"turned over y", {0, 10, 10, 0}, true, false},
    };
    for (const Case& c : cases) {
        const CRect rc(c.rc);
        // The results are compared with 0 first, because a BOOL is an integer and any nonzero
        // value counts as true.
        EXPECT_EQ(rc.IsRectEmpty() != 0, c.empty) << c.name;
        EXPECT_EQ(IsRectEmpty(&c.rc) != 0, c.empty) << c.name;
        EXPECT_EQ(rc.IsRectNull() != 0, c.null) << c.name;
    }
    // A null pointer counts as an empty rectangle.
    EXPECT_TRUE(IsRectEmpty(nullptr));
}

TEST(CRect, PtInRectLeavesOutRightAndBottomEdges)
{
    const CRect rc(10, 20, 30, 40);
    struct Case {
        POINT pt;
        bool inside;
    };
    // The left and top edges belong to the rectangle, so (10, 20) is inside. The last point inside
    // is (29, 39), one short of right and bottom.
    const Case cases[] = {
        {{10, 20}, true}, {{29, 39}, true},  {{30, 20}, false}, {{10, 40}, false},
        {{9, 25}, false}, {{15, 19}, false}, {{30, 40}, false}, {{20, 30}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rc.PtInRect(c.pt) != 0, c.inside) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(PtInRect(&rc, c.pt) != 0, c.inside) << c.pt.x << "," << c.pt.y;
    }
    // An empty rectangle holds no point, not even its own corner.
    EXPECT_FALSE(CRect(0, 0, 0, 0).PtInRect(CPoint(0, 0)));
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

TEST(CRect, IntersectRect)
{
    struct Case {
        const char* name;
        RECT a;
        RECT b;
        RECT result;
        bool overlap;
    };
    // The result takes the larger left and top and the smaller right and bottom. For touching
    // edges this gives left 10 and right 10, so no width remains and the result must be all zeros.
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, true},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
        {"touching edges", {0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, false},
        {"apart", {0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, false},
        {"one empty", {0, 0, 10, 10}, {2, 2, 2, 8}, {0, 0, 0, 0}, false},
        {"negative coords", {-10, -10, 0, 0}, {-5, -20, 5, -5}, {-5, -10, 0, -5}, true},
    };
    for (const Case& c : cases) {
        CRect member;
        EXPECT_EQ(member.IntersectRect(&c.a, &c.b) != 0, c.overlap) << c.name;
        ExpectRect(member, c.result, c.name);
        // Starts with other values, so that zeros afterwards prove the function writes its result
        // even when there is no overlap.
        RECT plain{99, 99, 99, 99};
        // The sources are swapped here to show that their order does not matter.
        EXPECT_EQ(IntersectRect(&plain, &c.b, &c.a) != 0, c.overlap) << c.name;
        ExpectRect(plain, c.result, c.name);
        ExpectRect(CRect(c.a) & c.b, c.result, c.name);
        CRect inPlace(c.a);
        inPlace &= c.b;
        ExpectRect(inPlace, c.result, c.name);
    }
}

TEST(CRect, UnionRectIgnoresEmptyRectangles)
{
    struct Case {
        const char* name;
        RECT a;
        RECT b;
        RECT result;
        bool nonEmpty;
    };
    // An empty rectangle must not stretch the result toward its position. If {0, 0, 0, 0} counted,
    // the last case would start at 0, 0 instead of 50, 60. Two empty sources give all zeros.
    const Case cases[] = {
        {"two rects", {0, 0, 10, 10}, {20, 5, 30, 30}, {0, 0, 30, 30}, true},
        {"first empty", {-100, -100, -100, -50}, {1, 2, 3, 4}, {1, 2, 3, 4}, true},
        {"second empty", {1, 2, 3, 4}, {100, 100, 50, 200}, {1, 2, 3, 4}, true},
        {"both empty", {5, 5, 5, 5}, {7, 7, 1, 1}, {0, 0, 0, 0}, false},
        {"null origin not pulled in", {0, 0, 0, 0}, {50, 60, 70, 80}, {50, 60, 70, 80}, true},
    };
    for (const Case& c : cases) {
        CRect member(9, 9, 9, 9);
        EXPECT_EQ(member.UnionRect(&c.a, &c.b) != 0, c.nonEmpty) << c.name;
        ExpectRect(member, c.result, c.name);
        RECT plain{};
        EXPECT_EQ(UnionRect(&plain, &c.b, &c.a) != 0, c.nonEmpty) << c.name;
        ExpectRect(plain, c.result, c.name);
        ExpectRect(CRect(c.a) | c.b, c.result, c.name);
    }
}

TEST(CRect, ResultMayBeOneOfTheSources)
{
    CRect rc(0, 0, 10, 10);
    const CRect other(5, 5, 20, 20);
    // The target is also a source, so no coordinate may be overwritten while it is still needed.
    // The overlap of 0 to 10 with 5 to 20 is 5 to 10.
    EXPECT_TRUE(rc.IntersectRect(&rc, &other));
    EXPECT_EQ(rc, CRect(5, 5, 10, 10));
    EXPECT_TRUE(rc.UnionRect(&other, &rc));
    EXPECT_EQ(rc, CRect(5, 5, 20, 20));
    rc &= rc;
    EXPECT_EQ(rc, CRect(5, 5, 20, 20));
}

TEST(CRect, InflateDeflateOffsetNormalize)
{
    CRect rc(10, 10, 20, 20);
    // Each amount applies to both opposite sides, so the width grows by 4, from 10 to 14.
    rc.InflateRect(2, 3);
    EXPECT_EQ(rc, CRect(8, 7, 22, 23));
    rc.DeflateRect(2, 3);
    EXPECT_EQ(rc, CRect(10, 10, 20, 20));
    // With four amounts each side moves by its own, in the order left, top, right, bottom.
    rc.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(rc, CRect(9, 8, 23, 24));
    rc.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(rc, CRect(10, 10, 20, 20));
    const RECT margins{1, 2, 3, 4};
    // A pointer to a RECT is taken as four margins, not as an offset: 10 - 1, 10 - 2, 20 + 3, 20 +
    // 4. The operator gives a new rectangle and leaves rc alone, as the next line relies on.
    EXPECT_EQ(rc + &margins, CRect(9, 8, 23, 24));
    EXPECT_EQ(rc - &margins, CRect(11, 12, 17, 16));
    rc.InflateRect(CSize(5, 5));
    rc.DeflateRect(CSize(5, 5));
    EXPECT_EQ(rc, CRect(10, 10, 20, 20));

    rc.OffsetRect(-15, 5);
    EXPECT_EQ(rc, CRect(-5, 15, 5, 25));
    rc.OffsetRect(CPoint(5, -15));
    EXPECT_EQ(rc, CRect(0, 0, 10, 10));
    EXPECT_EQ(rc + CPoint(1, 2), CRect(1, 2, 11, 12));
    EXPECT_EQ(rc - CSize(1, 2), CRect(-1, -2, 9, 8));
    rc += CSize(3, 3);
    rc -= CPoint(1, 1);
    EXPECT_EQ(rc, CRect(2, 2, 12, 12));

    // Left and right are exchanged, and so are top and bottom, because each pair is in the wrong
    // order.
    CRect turned(30, 40, 10, 20);
    turned.NormalizeRect();
    EXPECT_EQ(turned, CRect(10, 20, 30, 40));

    RECT plain{0, 0, 4, 4};
    EXPECT_TRUE(InflateRect(&plain, 1, 2));
    ExpectRect(plain, RECT{-1, -2, 5, 6}, "InflateRect");
    EXPECT_TRUE(OffsetRect(&plain, 1, 2));
    ExpectRect(plain, RECT{0, 0, 6, 8}, "OffsetRect");
    // The free functions answer FALSE for a null rectangle.
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
    EXPECT_FALSE(InflateRect(nullptr, 1, 1));
}

TEST(CRect, CoordinatesWrapWithoutOverflowFaults)
{
    // Sanitizers flag signed overflow; coordinates are meant to wrap as 32-bit values.
    CRect rc(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    // INT_MAX - INT_MIN is 2^32 - 1, which is -1 as a 32-bit value.
    EXPECT_EQ(rc.Width(), -1);
    rc.OffsetRect(1, 1);
    EXPECT_EQ(rc.right, INT_MIN);
    // The offset moved left to INT_MIN + 1, and growing by 1 brings it back to INT_MIN without
    // wrapping.
    rc.InflateRect(1, 1);
    EXPECT_EQ(rc.left, INT_MIN);
    // The positive counterpart of INT_MIN does not fit in 32 bits, so its negation wraps to
    // INT_MIN itself.
    EXPECT_EQ(-CPoint(INT_MIN, 0), CPoint(INT_MIN, 0));
}

TEST(CRect, SetCopyEqualAndComparison)
{
    CRect rc;
    EXPECT_TRUE(rc.IsRectNull());
    rc.SetRect(1, 2, 3, 4);
    EXPECT_EQ(rc, CRect(1, 2, 3, 4));
    rc.SetRect(CPoint(5, 6), CPoint(7, 8));
    EXPECT_EQ(rc, CRect(5, 6, 7, 8));
    EXPECT_NE(rc, CRect(5, 6, 7, 9));
    EXPECT_TRUE(rc.EqualRect(CRect(5, 6, 7, 8)));
    rc.SetRectEmpty();
    EXPECT_TRUE(rc.IsRectNull());
    // Copying keeps a turned-over rectangle as it is and does not normalize it.
    rc.CopyRect(CRect(9, 8, 7, 6));
    EXPECT_EQ(rc, CRect(9, 8, 7, 6));
    // A null source leaves the rectangle unchanged.
    rc.CopyRect(nullptr);
    EXPECT_EQ(rc, CRect(9, 8, 7, 6));

    // Left without values, since SetRect must fill all four fields before they are read.
    RECT plain;
    EXPECT_TRUE(SetRect(&plain, 1, 2, 3, 4));
    ExpectRect(plain, RECT{1, 2, 3, 4}, "SetRect");
    RECT copy;
    EXPECT_TRUE(CopyRect(&copy, &plain));
    EXPECT_TRUE(EqualRect(&copy, &plain));
    EXPECT_TRUE(SetRectEmpty(&copy));
    EXPECT_FALSE(EqualRect(&copy, &plain));
    EXPECT_FALSE(EqualRect(nullptr, &plain));
    EXPECT_FALSE(SetRect(nullptr, 1, 2, 3, 4));
    EXPECT_FALSE(CopyRect(nullptr, &plain));

    // A CRect goes where C-style code takes a RECT pointer.
    const CRect source(1, 1, 5, 5);
    RECT dest;
    EXPECT_TRUE(CopyRect(&dest, source));
    ExpectRect(dest, source, "conversion to LPCRECT");
    EXPECT_EQ(CRect(&dest), source);
}

TEST(CPointAndCSize, Arithmetic)
{
    CPoint pt(3, 4);
    pt.Offset(1, 1);
    EXPECT_EQ(pt, CPoint(4, 5));
    pt.Offset(CSize(-4, -5));
    EXPECT_EQ(pt, CPoint(0, 0));
    pt += CSize(2, 3);
    pt += CPoint(1, 1);
    EXPECT_EQ(pt, CPoint(3, 4));
    pt -= CSize(1, 1);
    pt -= CPoint(1, 1);
    EXPECT_EQ(pt, CPoint(1, 2));
    EXPECT_EQ(pt + CSize(1, 1), CPoint(2, 3));
    EXPECT_EQ(pt - CSize(1, 1), CPoint(0, 1));
    EXPECT_EQ(pt + CPoint(1, 1), CPoint(2, 3));
    // The difference of two points is a CSize, whereas a point less a size is still a CPoint.
    EXPECT_EQ(CPoint(10, 10) - CPoint(4, 3), CSize(6, 7));
    EXPECT_EQ(-pt, CPoint(-1, -2));
    EXPECT_NE(pt, CPoint(2, 1));
    EXPECT_EQ(CPoint(CSize(7, 8)), CPoint(7, 8));

    CSize sz(5, 6);
    sz += CSize(1, 1);
    EXPECT_EQ(sz, CSize(6, 7));
    sz -= CSize(2, 2);
    EXPECT_EQ(sz, CSize(4, 5));
    EXPECT_EQ(sz + CSize(1, 1), CSize(5, 6));
    EXPECT_EQ(sz - CSize(1, 1), CSize(3, 4));
    EXPECT_EQ(-sz, CSize(-4, -5));
    EXPECT_NE(sz, CSize(5, 4));
    EXPECT_EQ(CSize(CPoint(1, 2)), CSize(1, 2));
}
