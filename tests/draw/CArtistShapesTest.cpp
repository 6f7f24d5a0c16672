// Lines, dashes, frames, fills, curves, shapes, arrows and handles: the dash runs, frame edges, curve passes and
// arrow geometry the drawing layer's arithmetic gives, read back from the image.
#include "tests/draw/ArtistTestSupport.h"

#include <string>

namespace {

using Runs = std::vector<std::pair<int, int>>;

std::string Show(const Runs& runs)
{
    std::string s;
    for (const auto& r : runs)
        s += "[" + std::to_string(r.first) + "," + std::to_string(r.second) + ") ";
    return s;
}

} // namespace

TEST_F(ArtistTest, DashedLinesRunTheirPatternAnchoredAtMultiplesOfThePeriod)
{
    struct Case {
        const char* name;
        int widthTwentieths;
        int kind;
        int x1, x2;
        Runs dashes;
    };
    const Case cases[] = {
        { "long dashes, 1 pixel", 20, 1, 0, 28, { { 0, 8 }, { 14, 22 } } },
        { "short dashes, 1 pixel", 20, 2, 0, 28, { { 0, 2 }, { 6, 8 }, { 12, 14 }, { 18, 20 }, { 24, 26 } } },
        { "any other kind is short", 20, 5, 0, 14, { { 0, 2 }, { 6, 8 }, { 12, 14 } } },
        { "long dashes at 2 pixels", 40, 1, 0, 60, { { 0, 16 }, { 28, 44 }, { 56, 60 } } },
        // Starting inside a gap: the first dash begins at the next period.
        { "start in a gap", 20, 1, 10, 40, { { 14, 22 }, { 28, 36 } } },
        // Starting inside a dash: its rest is drawn.
        { "start in a dash", 20, 1, 4, 30, { { 4, 8 }, { 14, 22 }, { 28, 30 } } },
        { "kind 0 is solid", 20, 0, 3, 40, { { 3, 40 } } },
    };
    int y = 10;
    for (const Case& c : cases) {
        A().SetPenWidth(c.widthTwentieths);
        A().DrawDashedLine(c.x1, y, c.x2, y, c.kind);
        // A pen of 2 pixels covers the row above its centre line as well.
        EXPECT_EQ(Show(Image().InkRuns(y, 0, 100)), Show(c.dashes)) << c.name;
        y += 10;
    }
    A().SetPenWidth(20);

    // Vertical dashes run along y with the same lengths; the pattern stays anchored by x, so a line at x = 50
    // starts 50 mod 14 = 8 into it (in its gap) and its first dash comes 6 further down.
    Image().Clear();
    A().DrawDashedLine(50, 100, 50, 128, 1);
    EXPECT_EQ(Image().InkedRows(50),
              (std::vector<int> { 106, 107, 108, 109, 110, 111, 112, 113, 120, 121, 122, 123, 124, 125, 126, 127 }));
}

TEST_F(ArtistTest, ADashedLineOfNoLengthDrawsOnePoint)
{
    A().DrawDashedLine(50, 30, 50, 30, 1);
    EXPECT_EQ(Image().CountInk(), 1);
    EXPECT_TRUE(Image().Inked(50, 30));
}

TEST_F(ArtistTest, DrawLineDashesWithANonSolidPen)
{
    A().DrawLine(0, 10, 40, 10);
    EXPECT_EQ(Show(Image().InkRuns(10, 0, 60)), Show(Runs { { 0, 40 } })) << "solid: the last pixel left out";
    A().SetPenStyle(PS_DOT);
    A().DrawLine(0, 20, 20, 20);
    EXPECT_EQ(Show(Image().InkRuns(20, 0, 60)), Show(Runs { { 0, 2 }, { 6, 8 }, { 12, 14 }, { 18, 20 } }));
    A().SetPenStyle(PS_DASH);
    A().DrawLine2(0, 30, 28, 30);
    EXPECT_EQ(Show(Image().InkRuns(30, 0, 60)), Show(Runs { { 0, 8 }, { 14, 22 } }));
    // A thick line goes back to 20 twentieths after it.
    A().SetPenStyle(PS_SOLID);
    A().DrawThickLine(0, 50, 40, 50, 60);
    EXPECT_EQ(Image().InkedRows(10), (std::vector<int> { 10, 49, 50, 51 })) << "3 pixels thick";
    EXPECT_EQ(A().GetPenWidth(), 1);
    // A grey line, then black again.
    A().DrawGreyLine(0, 70, 40, 70);
    EXPECT_EQ(Image().Pixel(5, 70), RGB(192, 192, 192));
    EXPECT_EQ(A().GetPenInfo().lopnColor, RGB(0, 0, 0));
}

TEST_F(ArtistTest, FramesIncludeTheirRightAndBottomEdges)
{
    A().FrameRect(RECT { 10, 10, 20, 20 });
    EXPECT_EQ(Image().Ink(), CRect(10, 10, 21, 21));
    Image().Clear();
    A().DrawRect(RECT { 10, 10, 20, 20 });
    EXPECT_EQ(Image().Ink(), CRect(10, 10, 20, 20)) << "a plain rectangle leaves them out";
    EXPECT_FALSE(Image().Inked(15, 15)) << "hollow";
    Image().Clear();
    A().FrameRectWidth(RECT { 10, 10, 30, 30 }, 60);
    EXPECT_TRUE(Image().Inked(11, 20)) << "three pixels wide";
    EXPECT_EQ(A().GetPenWidth(), 1);
    Image().Clear();
    A().FrameRectDotted(RECT { 10, 10, 40, 40 });
    EXPECT_LT(Image().InkRuns(10, 0, 60).size(), 31u);
    EXPECT_GT(Image().InkRuns(10, 0, 60).size(), 1u) << "dotted";
    EXPECT_EQ(A().GetPenInfo().lopnStyle, PS_SOLID);
}

TEST_F(ArtistTest, FillsUseTheBackgroundTheTableOrTheHighlight)
{
    A().SetBkColorIndex(3);
    A().FillRect(RECT { 0, 0, 10, 10 });
    EXPECT_EQ(Image().Pixel(5, 5), A().GetColorValue(3));
    EXPECT_EQ(Image().Pixel(10, 5), RGB(255, 255, 255));
    A().FillRectColor(RECT { 20, 0, 30, 10 }, 4);
    EXPECT_EQ(Image().Pixel(25, 5), A().GetColorValue(4));
    A().FillRectHighlight(RECT { 40, 0, 50, 10 });
    EXPECT_EQ(Image().Pixel(45, 5), GetSysColor(COLOR_HIGHLIGHT));
    A().FillRectBkHighlight(RECT { 60, 0, 70, 10 });
    EXPECT_EQ(Image().Pixel(65, 5), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(DC().GetBkColor(), A().GetColorValue(3)) << "background popped";
    // An ellipse fill has no outline: the pen's colour does not show.
    A().SetColor(2);
    A().FillEllipse(RECT { 100, 0, 140, 40 });
    EXPECT_EQ(Image().Pixel(120, 20), A().GetColorValue(3));
    for (int x = 100; x < 140; ++x)
        for (int y = 0; y < 40; ++y)
            ASSERT_NE(Image().Pixel(x, y), RGB(255, 0, 0));
    A().FillRoundRect(RECT { 150, 0, 190, 40 }, 10, 10);
    EXPECT_EQ(Image().Pixel(170, 20), A().GetColorValue(3));
    EXPECT_FALSE(Image().Inked(150, 0)) << "rounded corner";
    // Inverting twice restores.
    const auto before = Image().Snapshot();
    A().InvertRect(RECT { 5, 5, 160, 30 });
    EXPECT_NE(Image().Snapshot(), before);
    A().InvertRectHighlight(RECT { 5, 5, 160, 30 });
    EXPECT_EQ(Image().Snapshot(), before);
}

TEST_F(ArtistTest, OutlinesOfEllipsesRoundRectanglesAndArcs)
{
    A().DrawEllipse(RECT { 10, 10, 50, 40 });
    EXPECT_EQ(Image().Ink(), CRect(10, 10, 50, 40));
    EXPECT_FALSE(Image().Inked(30, 25)) << "hollow";
    Image().Clear();
    A().DrawOval(RECT { 10, 10, 50, 40 });
    EXPECT_EQ(Image().Ink(), CRect(10, 10, 50, 40));
    Image().Clear();
    A().DrawRoundRect(RECT { 10, 10, 50, 40 }, 12, 12);
    EXPECT_EQ(Image().Ink(), CRect(10, 10, 50, 40));
    EXPECT_FALSE(Image().Inked(10, 10));
    Image().Clear();
    // The upper half, counter-clockwise from the right to the left.
    A().DrawArc(RECT { 10, 10, 51, 51 }, POINT { 60, 30 }, POINT { 0, 30 });
    const CRect arc = Image().Ink();
    EXPECT_EQ(arc.top, 10);
    EXPECT_LE(arc.bottom, 32);
}

TEST_F(ArtistTest, ThickCurvesDrawOnePassPerTwentyTwentiethsMovingTheControlPointsDown)
{
    const POINT pts[4] = { { 10, 60 }, { 40, 20 }, { 100, 20 }, { 130, 60 } };
    struct Case {
        int thickness;
        bool repeat;
        int passes;
    };
    const Case cases[] = { { 60, true, 4 }, { 60, false, 1 }, { 0, true, 1 }, { 19, true, 1 }, { 40, true, 3 } };
    for (const Case& c : cases) {
        Image().Clear();
        A().DrawCurve(pts, c.thickness, c.repeat, 0);
        const auto drawn = Image().Snapshot();
        Image().Clear();
        for (int i = 0; i < c.passes; ++i) {
            const POINT moved[4] = { pts[0], { pts[1].x, pts[1].y + i }, { pts[2].x, pts[2].y + i }, pts[3] };
            A().DrawCurve(moved, 0, false, 0);
        }
        EXPECT_EQ(drawn, Image().Snapshot()) << "thickness " << c.thickness << ", repeat " << c.repeat;
    }
    EXPECT_EQ(A().GetPenWidth(), 1);
    EXPECT_EQ(A().GetPenInfo().lopnStyle, PS_SOLID);

    // A tie's control points lie halfway to the apex, at the apex height.
    Image().Clear();
    const POINT tie[3] = { { 10, 80 }, { 70, 50 }, { 130, 80 } };
    A().DrawTie(tie, 40, 0);
    const auto drawnTie = Image().Snapshot();
    Image().Clear();
    const POINT control[4] = { { 10, 80 }, { 40, 50 }, { 100, 50 }, { 130, 80 } };
    A().DrawCurve(control, 40, true, 0);
    EXPECT_EQ(drawnTie, Image().Snapshot());
}

TEST_F(ArtistTest, GraphicShapesByKindAndStyle)
{
    const RECT r { 20, 20, 120, 80 };
    // Solid: the outlines of a rectangle, a rounded rectangle and an ellipse in the given width.
    for (int kind = 0; kind < 3; ++kind) {
        Image().Clear();
        A().DrawShape(r, kind, 40, 0, 16);
        const CRect ink = Image().Ink();
        EXPECT_NEAR(ink.left, 19, 1) << "kind " << kind;
        EXPECT_NEAR(ink.right, 121, 1) << "kind " << kind;
        EXPECT_FALSE(Image().Inked(70, 50)) << "kind " << kind;
        EXPECT_EQ(A().GetPenWidth(), 1);
    }
    // Dashed rectangle: four dashed lines from corner to corner.
    Image().Clear();
    A().DrawShape(r, 0, 20, 1, 0);
    EXPECT_EQ(Show(Image().InkRuns(20, 0, 140)),
              Show(Runs {
                  { 20, 22 }, { 28, 36 }, { 42, 50 }, { 56, 64 }, { 70, 78 }, { 84, 92 }, { 98, 106 }, { 112, 120 } }));
    // Dashed rounded rectangle and ellipse stay inside their rectangle (with the pen's half width).
    for (int kind = 1; kind < 3; ++kind) {
        Image().Clear();
        A().DrawShape(r, kind, 20, 2, 16);
        const CRect ink = Image().Ink();
        EXPECT_FALSE(ink.IsRectEmpty()) << "kind " << kind;
        EXPECT_GE(ink.left, 18) << "kind " << kind;
        EXPECT_LE(ink.right, 123) << "kind " << kind;
        EXPECT_GE(ink.top, 17) << "kind " << kind;
        EXPECT_LE(ink.bottom, 83) << "kind " << kind;
        EXPECT_EQ(A().GetPenInfo().lopnStyle, PS_SOLID);
    }
}

TEST_F(ArtistTest, ArrowHeadsAreFilledTrianglesBehindTheTip)
{
    // From (10, 50) to (60, 50), size 10: half 5, length 12.5, corners at x 10 + 37 and y 50 -/+ 5.
    A().DrawArrowHead(10, 50, 60, 50, 10);
    EXPECT_EQ(Image().Ink(), CRect(47, 45, 61, 56));
    EXPECT_TRUE(Image().Inked(50, 50)) << "filled";
    // Pointing up.
    Image().Clear();
    A().DrawArrowHead(100, 100, 100, 40, 10);
    EXPECT_EQ(Image().Ink(), CRect(95, 40, 106, 54));

    // A bend arrow with equal heights: a straight shaft, the head from the start point.
    Image().Clear();
    A().DrawBendArrow(10, 150, 80, 150, false, 20);
    const auto bend = Image().Snapshot();
    Image().Clear();
    A().DrawArrowHead(10, 150, 80, 150, 12);
    A().DrawLine(10, 150, 80, 150);
    EXPECT_EQ(bend, Image().Snapshot());
    // Rising: a quarter arc up to the end point, the head near the end.
    Image().Clear();
    A().DrawBendArrow(10, 250, 70, 190, false, 20);
    const CRect rising = Image().Ink();
    EXPECT_NEAR(rising.top, 190, 1);
    EXPECT_NEAR(rising.left, 10, 1);
    EXPECT_LE(rising.right, 75);
    EXPECT_TRUE(Image().Inked(10, 249) || Image().Inked(10, 250));
}

TEST_F(ArtistTest, HandlesAreZoomedSquaresNeverPrinted)
{
    A().SetZoom(200);
    A().DrawHandle(50, 50, false);
    EXPECT_EQ(Image().Ink(), CRect(46, 46, 55, 55));
    EXPECT_FALSE(Image().Inked(50, 50));
    A().DrawHandle(100, 50, true);
    EXPECT_EQ(Image().Ink(RECT { 90, 40, 110, 60 }), CRect(96, 46, 105, 55));
    EXPECT_TRUE(Image().Inked(100, 50));
    // Unless redrawing, the square is cleared first.
    A().SetZoom(100);
    A().FillRectColor(RECT { 140, 40, 160, 60 }, 2);
    A().DrawHandle(150, 50, false);
    EXPECT_EQ(Image().Pixel(150, 50), RGB(255, 255, 255));
    GetDrawFlags().dragRedraw = true;
    A().FillRectColor(RECT { 140, 40, 160, 60 }, 2);
    A().DrawHandle(150, 50, false);
    EXPECT_EQ(Image().Pixel(150, 50), RGB(255, 0, 0));
    GetDrawFlags().dragRedraw = false;

    Image().Clear();
    GetDrawFlags().printing = true;
    A().DrawHandle(50, 50, true);
    A().DrawHandle(50, 50, false);
    EXPECT_EQ(Image().CountInk(), 0);
}

TEST_F(ArtistTest, DotsDashesAndCellEdges)
{
    A().DrawDot(20, 20, true, false);
    EXPECT_EQ(Image().Pixel(20, 20), RGB(0, 0, 0));
    EXPECT_EQ(Image().Ink(), CRect(17, 17, 24, 24));
    A().DrawDot(40, 20, true, true);
    EXPECT_EQ(Image().Pixel(40, 20), A().GetColorValue(11));
    A().DrawSmallDash(60, 20);
    EXPECT_EQ(Image().Ink(RECT { 55, 10, 65, 20 }), CRect(59, 15, 61, 17));
    A().DrawCellEdge(100, 100, 140, 120);
    EXPECT_TRUE(Image().Inked(120, 100));
    EXPECT_TRUE(Image().Inked(100, 110));
}
