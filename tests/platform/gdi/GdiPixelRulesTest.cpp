// Pixel rules of screen images: shapes leave out their right and bottom edge, lines their last pixel, plain
// pens are one pixel, pen patterns have their runs, inverting twice restores the image.
#include "tests/platform/gdi/GdiTestSupport.h"

#include <cstdio>
#include <thread>

TEST_F(ScreenImageTest, RectanglesLeaveOutRightAndBottomEdge)
{
    CBrush grey(RGB(128, 128, 128));
    m_dc.SelectObject(&grey);
    m_dc.Rectangle(10, 20, 30, 28);
    EXPECT_EQ(Ink(), CRect(10, 20, 30, 28));
    EXPECT_EQ(Pixel(10, 20), kBlack);
    EXPECT_EQ(Pixel(29, 27), kBlack); // frame on the last column and row inside
    EXPECT_EQ(Pixel(20, 24), RGB(128, 128, 128));
    m_dc.SelectStockObject(WHITE_BRUSH);

    Clear();
    RECT fill { 40, 40, 46, 43 };
    m_dc.FillRect(&fill, &grey);
    EXPECT_EQ(Ink(), CRect(40, 40, 46, 43));

    Clear();
    m_dc.FrameRect(&fill, &grey);
    EXPECT_EQ(Ink(), CRect(40, 40, 46, 43));
    EXPECT_EQ(Pixel(42, 41), kWhite);

    // With no pen the fill keeps the outline's extent: right column and bottom row stay out.
    Clear();
    m_dc.SelectStockObject(NULL_PEN);
    m_dc.SelectObject(&grey);
    m_dc.Rectangle(10, 10, 20, 20);
    EXPECT_EQ(Ink(), CRect(10, 10, 19, 19));
    m_dc.SelectStockObject(BLACK_PEN);
    m_dc.SelectStockObject(WHITE_BRUSH);

    Clear();
    m_dc.SelectStockObject(BLACK_BRUSH);
    m_dc.Ellipse(50, 50, 61, 61);
    EXPECT_EQ(Ink(), CRect(50, 50, 61, 61));
    m_dc.SelectStockObject(WHITE_BRUSH);
}

TEST_F(ScreenImageTest, LineToLeavesOutTheLastPixelAndMovesThePosition)
{
    struct Case {
        const char* name;
        POINT from, to;
        CRect ink;
    };
    const Case cases[] = {
        { "right", { 10, 5 }, { 20, 5 }, CRect(10, 5, 20, 6) },
        { "left", { 20, 5 }, { 10, 5 }, CRect(11, 5, 21, 6) },
        { "down", { 7, 10 }, { 7, 30 }, CRect(7, 10, 8, 30) },
        { "up", { 7, 30 }, { 7, 10 }, CRect(7, 11, 8, 31) },
        { "diagonal", { 10, 10 }, { 20, 20 }, CRect(10, 10, 20, 20) },
        { "single point", { 10, 10 }, { 10, 10 }, CRect() },
    };
    for (const Case& c : cases) {
        Clear();
        m_dc.MoveTo(c.from);
        m_dc.LineTo(c.to);
        EXPECT_EQ(Ink(), c.ink) << c.name;
        EXPECT_EQ(m_dc.GetCurrentPosition(), CPoint(c.to)) << c.name;
        if (c.ink.Width() > 1 && c.ink.Height() > 1) { // a diagonal has one pixel per column
            EXPECT_EQ(CountNot(kWhite), c.ink.Width()) << c.name;
        }
    }
    // A polyline leaves out only its very last point.
    Clear();
    const POINT zigzag[] = { { 10, 10 }, { 20, 10 }, { 20, 20 } };
    m_dc.Polyline(zigzag, 3);
    EXPECT_EQ(CountNot(kWhite), 20);
    EXPECT_EQ(Pixel(20, 19), kBlack);
    EXPECT_EQ(Pixel(20, 20), kWhite);

    // Several polylines as one shape: each leaves out its own last point, and the position stays where it was.
    Clear();
    m_dc.MoveTo(3, 3);
    const POINT lines[] = { { 10, 30 }, { 20, 30 }, { 10, 40 }, { 20, 40 }, { 20, 50 } };
    const DWORD counts[] = { 2, 3 };
    EXPECT_TRUE(m_dc.PolyPolyline(lines, counts, 2));
    EXPECT_EQ(CountNot(kWhite), 10 + 20);
    EXPECT_EQ(Pixel(19, 30), kBlack);
    EXPECT_EQ(Pixel(20, 30), kWhite);
    EXPECT_EQ(Pixel(20, 49), kBlack);
    EXPECT_EQ(Pixel(20, 50), kWhite);
    EXPECT_EQ(m_dc.GetCurrentPosition(), CPoint(3, 3));
    // A polyline of fewer than two points, or none at all, draws nothing of the call.
    Clear();
    const DWORD tooShort[] = { 2, 1 };
    EXPECT_FALSE(m_dc.PolyPolyline(lines, tooShort, 2));
    EXPECT_FALSE(m_dc.PolyPolyline(lines, counts, 0));
    EXPECT_EQ(CountNot(kWhite), 0);
}

TEST_F(ScreenImageTest, PlainPensAreOnePixelWideGeometricPensTheirWidth)
{
    struct Case {
        const char* name;
        HPEN pen;
        int rows;
    };
    LOGBRUSH black { BS_SOLID, kBlack, 0 };
    const Case cases[] = {
        { "width 0", CreatePen(PS_SOLID, 0, kBlack), 1 },
        { "width 1", CreatePen(PS_SOLID, 1, kBlack), 1 },
        { "cosmetic asking 5", ExtCreatePen(PS_COSMETIC | PS_SOLID, 5, &black, 0, nullptr), 1 },
        { "plain width 3", CreatePen(PS_SOLID, 3, kBlack), 3 },
        { "geometric width 5", ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 5, &black, 0, nullptr), 5 },
    };
    for (const Case& c : cases) {
        Clear();
        ASSERT_NE(c.pen, nullptr) << c.name;
        const HGDIOBJ old = m_dc.SelectObject(c.pen);
        m_dc.MoveTo(20, 50);
        m_dc.LineTo(80, 50);
        m_dc.SelectObject(old);
        int rows = 0;
        for (int y = 40; y < 60; ++y)
            rows += Pixel(50, y) == kBlack;
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(Pixel(50, 50), kBlack) << c.name;
        EXPECT_TRUE(DeleteObject(c.pen)) << c.name;
    }
    // A flat-capped geometric line of width 1 covers [from, to) along its length.
    Clear();
    const HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 1, &black, 0, nullptr);
    m_dc.SelectObject(flat);
    m_dc.MoveTo(0, 3);
    m_dc.LineTo(8, 3);
    m_dc.SelectStockObject(BLACK_PEN);
    EXPECT_EQ(Ink(), CRect(0, 3, 8, 4));
    DeleteObject(flat);
}

TEST_F(ScreenImageTest, PenPatternsHaveTheirRuns)
{
    struct Case {
        const char* name;
        int style;
        std::vector<int> runs; // on, off, ... from the line's start
    };
    const Case cases[] = {
        { "dot", PS_DOT, { 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3 } },
        { "dash", PS_DASH, { 18, 6, 18, 6, 12 } },
        { "dash dot", PS_DASHDOT, { 9, 6, 3, 6, 9, 6, 3, 6, 9, 3 } },
        { "dash dot dot", PS_DASHDOTDOT, { 9, 3, 3, 3, 3, 3, 9, 3, 3, 3, 3, 3, 9, 3 } },
        { "alternate", PS_ALTERNATE, std::vector<int>(60, 1) },
    };
    for (const Case& c : cases) {
        for (int mode : { TRANSPARENT, OPAQUE }) {
            Clear();
            CPen pen(c.style, 1, kBlack);
            m_dc.SelectObject(&pen);
            m_dc.SetBkMode(mode);
            m_dc.SetBkColor(kRed);
            m_dc.MoveTo(10, 30);
            m_dc.LineTo(70, 30);
            m_dc.SelectStockObject(BLACK_PEN);
            EXPECT_EQ(Runs(30, 10, 70, kBlack), c.runs) << c.name << " mode " << mode;
            // The gaps are drawn in the background colour only when the background is opaque.
            const COLORREF gap = mode == OPAQUE ? kRed : kWhite;
            EXPECT_EQ(Pixel(10 + c.runs[0], 30), gap) << c.name << " mode " << mode;
            EXPECT_EQ(Pixel(70, 30), kWhite) << c.name;
        }
    }
    m_dc.SetBkMode(OPAQUE);
    m_dc.SetBkColor(kWhite);
}

TEST_F(ScreenImageTest, NotModeTwiceRestoresTheImageExactly)
{
    // A busy picture to invert over.
    CBrush grey(RGB(90, 140, 200));
    RECT band { 0, 40, kWidth, 80 };
    m_dc.FillRect(&band, &grey);
    const HFONT font = MakeFont("Times New Roman", -24);
    m_dc.SelectObject(font);
    m_dc.TextOut(5, 5, "Allegro", 7);
    const std::vector<uint32_t> before = Snapshot();

    LOGBRUSH black { BS_SOLID, kBlack, 0 };
    const HPEN thick = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_ROUND, 7, &black, 0, nullptr);
    const HPEN dotted = CreatePen(PS_DOT, 1, kBlack);
    const POINT polygon[] = { { 10, 100 }, { 60, 50 }, { 110, 110 }, { 30, 60 } };
    const POINT bezier[] = { { 5, 60 }, { 40, 0 }, { 100, 120 }, { 150, 60 } };
    auto drawAll = [&] {
        m_dc.SetROP2(R2_NOT);
        m_dc.MoveTo(3, 3);
        m_dc.LineTo(150, 110);
        m_dc.SelectObject(dotted);
        m_dc.MoveTo(0, 70);
        m_dc.LineTo(159, 20);
        m_dc.Rectangle(20, 20, 90, 70);
        m_dc.SelectObject(thick);
        m_dc.MoveTo(30, 90);
        m_dc.LineTo(140, 30);
        m_dc.SelectStockObject(BLACK_PEN);
        m_dc.SelectStockObject(BLACK_BRUSH);
        m_dc.Polygon(polygon, 4);
        m_dc.Ellipse(70, 10, 130, 70);
        m_dc.RoundRect(5, 5, 60, 40, 12, 12);
        m_dc.PolyBezier(bezier, 4);
        m_dc.Arc(40, 40, 120, 100, 120, 70, 40, 70);
        m_dc.SelectStockObject(WHITE_BRUSH);
        RECT inverted { 100, 0, 150, 50 };
        m_dc.InvertRect(&inverted);
        m_dc.SetROP2(R2_COPYPEN);
    };
    drawAll();
    EXPECT_NE(Snapshot(), before);
    drawAll();
    EXPECT_EQ(Snapshot(), before);
    m_dc.SelectStockObject(SYSTEM_FONT);
    DeleteObject(font);
    DeleteObject(thick);
    DeleteObject(dotted);
}

TEST_F(ScreenImageTest, RasterModesCombinePenAndImage)
{
    struct Case {
        const char* name;
        int rop;
        COLORREF under, pen, result;
    };
    const Case cases[] = {
        { "copy", R2_COPYPEN, kWhite, RGB(10, 20, 30), RGB(10, 20, 30) },
        { "not", R2_NOT, RGB(10, 20, 30), kBlack, RGB(245, 235, 225) },
        { "white", R2_WHITE, RGB(10, 20, 30), kBlack, kWhite },
        { "black", R2_BLACK, RGB(10, 20, 30), kWhite, kBlack },
        { "xor", R2_XORPEN, RGB(0xF0, 0x0F, 0xFF), RGB(0xFF, 0xFF, 0x00), RGB(0x0F, 0xF0, 0xFF) },
        { "nop", R2_NOP, RGB(10, 20, 30), kBlack, RGB(10, 20, 30) },
        { "merge", R2_MERGEPEN, RGB(0x10, 0, 0), RGB(0, 0x20, 0), RGB(0x10, 0x20, 0) },
    };
    for (const Case& c : cases) {
        m_dc.SetPixel(5, 5, c.under);
        CPen pen(PS_SOLID, 1, c.pen);
        m_dc.SelectObject(&pen);
        m_dc.SetROP2(c.rop);
        m_dc.MoveTo(5, 5);
        m_dc.LineTo(6, 5);
        m_dc.SetROP2(R2_COPYPEN);
        m_dc.SelectStockObject(BLACK_PEN);
        EXPECT_EQ(Pixel(5, 5), c.result) << c.name;
    }
}

TEST_F(ScreenImageTest, ClippingKeepsDrawingInsideAndSaveRestoreUndoesIt)
{
    const int saved = m_dc.SaveDC();
    EXPECT_EQ(m_dc.IntersectClipRect(10, 10, 20, 20), SIMPLEREGION);
    EXPECT_EQ(m_dc.IntersectClipRect(15, 0, 100, 100), SIMPLEREGION);
    CRect box;
    m_dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(15, 10, 20, 20));
    m_dc.FillSolidRect(0, 0, kWidth, kHeight, kBlack);
    EXPECT_EQ(Ink(), CRect(15, 10, 20, 20));
    EXPECT_EQ(m_dc.GetPixel(5, 5), CLR_INVALID); // outside the clip
    EXPECT_TRUE(m_dc.RestoreDC(saved));
    m_dc.FillSolidRect(0, 0, kWidth, kHeight, kBlack);
    EXPECT_EQ(CountNot(kBlack), 0);

    // A clip region in device units; none selected clears it.
    Clear();
    CRgn region;
    region.CreateRectRgn(30, 30, 40, 35);
    m_dc.SelectClipRgn(&region);
    m_dc.FillSolidRect(0, 0, kWidth, kHeight, kBlack);
    EXPECT_EQ(Ink(), CRect(30, 30, 40, 35));
    m_dc.SelectClipRgn(static_cast<HRGN>(nullptr));
    m_dc.FillSolidRect(0, 0, 1, 1, kBlack);
    EXPECT_EQ(Pixel(0, 0), kBlack);
}

TEST_F(ScreenImageTest, EachDrawingGoesThroughTheClipOfItsMoment)
{
    // Clips of one shape at other places, one after another and back: every fill keeps to the clip it was drawn
    // through, however recently another of the same shape was used.
    const CRect places[] = { { 30, 30, 40, 35 }, { 50, 50, 60, 55 }, { 30, 30, 40, 35 }, { 31, 30, 41, 35 } };
    for (const CRect& place : places) {
        Clear();
        CRgn region;
        region.CreateRectRgnIndirect(&place);
        m_dc.SelectClipRgn(&region);
        m_dc.FillSolidRect(0, 0, kWidth, kHeight, kBlack);
        EXPECT_EQ(Ink(), place) << place.left << "," << place.top;
    }
    // A clip given back by RestoreDC is the one drawn through again.
    Clear();
    const int saved = m_dc.SaveDC();
    m_dc.IntersectClipRect(32, 31, 34, 33);
    m_dc.FillSolidRect(0, 0, kWidth, kHeight, kBlack);
    EXPECT_EQ(Ink(), CRect(32, 31, 34, 33));
    m_dc.RestoreDC(saved);
    m_dc.FillSolidRect(0, 0, kWidth, kHeight, kBlack);
    EXPECT_EQ(Ink(), CRect(31, 30, 41, 35));
    m_dc.SelectClipRgn(static_cast<HRGN>(nullptr));
}

TEST_F(ScreenImageTest, WindowAndViewportOriginsMoveLogicalToDevice)
{
    m_dc.SetWindowOrg(100, 50);
    m_dc.SetPixel(105, 52, kBlack);
    EXPECT_EQ(Pixel(5, 2), kBlack);
    EXPECT_EQ(m_dc.GetPixel(105, 52), kBlack);
    // Clip rectangles are logical, region clips are device units.
    m_dc.IntersectClipRect(110, 60, 120, 70);
    m_dc.FillSolidRect(0, 0, 1000, 1000, kRed);
    CRect box;
    m_dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(110, 60, 120, 70));
    m_dc.SelectClipRgn(static_cast<HRGN>(nullptr));
    EXPECT_EQ(Pixel(10, 10), kRed);
    EXPECT_EQ(Pixel(20, 20), kWhite);
    m_dc.SetViewportOrg(1, 1);
    POINT p { 100, 50 };
    m_dc.LPtoDP(&p);
    EXPECT_EQ(CPoint(p), CPoint(1, 1));
    EXPECT_EQ(m_dc.SetWindowOrg(0, 0), CPoint(100, 50));
    m_dc.SetViewportOrg(0, 0);
}

TEST_F(ScreenImageTest, PolygonRegionsIntersectWithRectangles)
{
    const POINT triangle[] = { { 10, 10 }, { 90, 10 }, { 10, 90 } };
    CRgn polygon, rect, both;
    ASSERT_TRUE(polygon.CreatePolygonRgn(triangle, 3, ALTERNATE));
    ASSERT_TRUE(rect.CreateRectRgn(0, 0, 40, 200));
    ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
    EXPECT_NE(both.CombineRgn(&polygon, &rect, RGN_AND), ERROR);
    CRect box;
    both.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(10, 10, 40, 90));
    EXPECT_TRUE(both.PtInRegion(20, 20));
    EXPECT_FALSE(both.PtInRegion(50, 20)); // in the triangle, right of the rectangle
    EXPECT_FALSE(both.PtInRegion(35, 80)); // in the rectangle, below the diagonal
    CBrush black(kBlack);
    m_dc.FillRgn(&both, &black);
    const CRect ink = Ink();
    EXPECT_EQ(ink & box, ink);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 40);
    EXPECT_GE(ink.bottom, 89);
    EXPECT_EQ(Pixel(20, 20), kBlack);
    EXPECT_EQ(Pixel(35, 80), kWhite);
}

TEST_F(ScreenImageTest, PathsStrokeFillAndWiden)
{
    LOGBRUSH black { BS_SOLID, kBlack, 0 };
    const HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 3, &black, 0, nullptr);
    m_dc.SelectObject(flat);
    m_dc.BeginPath();
    m_dc.MoveTo(10, 10);
    m_dc.LineTo(40, 10);
    m_dc.EndPath();
    EXPECT_EQ(Ink(), CRect()); // nothing drawn while the path is built
    EXPECT_TRUE(m_dc.StrokePath());
    EXPECT_EQ(Ink(), CRect(10, 9, 40, 12));
    EXPECT_FALSE(m_dc.StrokePath()); // the path is used up

    Clear();
    m_dc.SelectStockObject(BLACK_BRUSH);
    m_dc.BeginPath();
    m_dc.MoveTo(10, 10);
    m_dc.LineTo(50, 10);
    m_dc.LineTo(10, 50);
    m_dc.CloseFigure();
    m_dc.EndPath();
    EXPECT_TRUE(m_dc.FillPath());
    EXPECT_EQ(Pixel(15, 15), kBlack);
    EXPECT_EQ(Pixel(45, 45), kWhite);

    // Widening turns the line into an area that fills as wide as the pen.
    Clear();
    m_dc.BeginPath();
    m_dc.MoveTo(10, 30);
    m_dc.LineTo(60, 30);
    m_dc.EndPath();
    EXPECT_TRUE(m_dc.WidenPath());
    EXPECT_TRUE(m_dc.FillPath());
    EXPECT_EQ(Ink().Height(), 3);
    m_dc.SelectStockObject(BLACK_PEN);
    m_dc.SelectStockObject(WHITE_BRUSH);
    DeleteObject(flat);
}

TEST_F(ScreenImageTest, BlitsCombineSourcePatternAndDestination)
{
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&m_dc));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&m_dc, 8, 8));
    const HBITMAP old = memory.SelectObject(&bitmap);
    ASSERT_NE(old, nullptr);
    const COLORREF source = RGB(0xF0, 0x0F, 0x33);
    const COLORREF dest = RGB(0x0F, 0xF0, 0x55);
    const COLORREF brushColor = RGB(0x3C, 0xFF, 0x0F);
    memory.FillSolidRect(0, 0, 8, 8, source);
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF result;
    };
    const auto inv = [](COLORREF c) { return c ^ 0x00FFFFFFu; };
    const Case cases[] = {
        { "copy", SRCCOPY, source },
        { "not copy", NOTSRCCOPY, inv(source) },
        { "invert", DSTINVERT, inv(dest) },
        { "merge copy", MERGECOPY, source & brushColor },
        { "merge paint", MERGEPAINT, inv(source) | dest },
        { "source invert", SRCINVERT, source ^ dest },
        { "source and", SRCAND, source & dest },
        { "pattern copy", PATCOPY, brushColor },
    };
    CBrush brush(brushColor);
    m_dc.SelectObject(&brush);
    for (const Case& c : cases) {
        m_dc.FillSolidRect(10, 10, 8, 8, dest);
        EXPECT_TRUE(m_dc.BitBlt(10, 10, 8, 8, &memory, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(Pixel(13, 13), c.result) << c.name;
        EXPECT_EQ(Pixel(18, 13), kWhite) << c.name;
    }
    m_dc.SelectStockObject(WHITE_BRUSH);
    // A bitmap lives in one memory context at a time; a selected bitmap is not deleted.
    CDC other;
    other.CreateCompatibleDC(nullptr);
    EXPECT_EQ(other.SelectObject(&bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    memory.SelectObject(old);
}

TEST_F(ScreenImageTest, ScrollMovesPixelsAndReportsWhatItUncovered)
{
    m_dc.SetPixel(20, 20, kBlack);
    RECT area { 0, 0, 100, 100 };
    RECT update {};
    EXPECT_TRUE(m_dc.ScrollDC(5, -3, &area, &area, nullptr, &update));
    EXPECT_EQ(Pixel(25, 17), kBlack);
    EXPECT_EQ(CRect(update), (CRect(0, 97, 100, 100) | CRect(0, 0, 5, 100)));
}

// Every pixel the move reaches comes from its place before the move (read opaque), whichever way the rows and the
// columns overlap; pixels outside the scroll's reach keep what they had.
TEST_F(ScreenImageTest, ScrollTakesEachPixelFromBeforeTheMoveInEveryDirection)
{
    const RECT scroll { 10, 8, 70, 52 };
    const RECT clip { 14, 4, 66, 56 };
    const POINT moves[] = { { 0, 7 }, { 0, -7 }, { 9, 0 }, { -9, 0 }, { 3, 5 }, { -3, -5 }, { 4, -6 }, { -4, 6 } };
    for (const POINT& d : moves) {
        const BitmapPixels p = GetBitmapPixels(m_image);
        // A pattern with no two neighbours alike, and some pixels stored without their opaque byte.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.bits[y * p.stride + x] = ((x + y) % 5 == 0 ? 0u : 0xFF000000u) | static_cast<uint32_t>(x * 1009 + y);
        const std::vector<uint32_t> before = Snapshot();
        RECT update {};
        ASSERT_TRUE(m_dc.ScrollDC(d.x, d.y, &scroll, &clip, nullptr, &update));
        const std::vector<uint32_t> after = Snapshot();
        int wrong = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const bool reached = x >= std::max(scroll.left + d.x, clip.left) &&
                                     x < std::min(scroll.right + d.x, clip.right) &&
                                     y >= std::max(scroll.top + d.y, clip.top) &&
                                     y < std::min(scroll.bottom + d.y, clip.bottom);
                const uint32_t expected = reached ? (before[(y - d.y) * p.stride + (x - d.x)] | 0xFF000000u)
                                                  : before[y * p.stride + x];
                wrong += after[y * p.stride + x] != expected;
            }
        EXPECT_EQ(wrong, 0) << "move " << d.x << "," << d.y;
    }
}

TEST_F(ScreenImageTest, SelectedObjectsAreNotDeletedAndStockObjectsNever)
{
    const HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    const HGDIOBJ old = m_dc.SelectObject(pen);
    EXPECT_FALSE(DeleteObject(pen));
    const int saved = m_dc.SaveDC();
    m_dc.SelectObject(old);
    EXPECT_FALSE(DeleteObject(pen)); // a saved state still holds it
    m_dc.RestoreDC(saved);
    EXPECT_EQ(m_dc.GetCurrentObject(OBJ_PEN), pen);
    m_dc.SelectObject(old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    LOGPEN info {};
    EXPECT_EQ(GetObject(GetStockObject(BLACK_PEN), sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.lopnColor, kBlack);
    EXPECT_EQ(info.lopnWidth.x, 1);
    // A geometric pen describes itself with its end cap and width.
    LOGBRUSH red { BS_SOLID, kRed, 0 };
    CPen geometric;
    ASSERT_TRUE(geometric.CreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE, 9, &red));
    EXTLOGPEN ext {};
    EXPECT_EQ(geometric.GetObject(sizeof ext, &ext), static_cast<int>(sizeof ext));
    EXPECT_EQ(ext.elpPenStyle & PS_TYPE_MASK, PS_GEOMETRIC);
    EXPECT_EQ(ext.elpPenStyle & PS_ENDCAP_MASK, PS_ENDCAP_SQUARE);
    EXPECT_EQ(ext.elpWidth, 9u);
    EXPECT_EQ(ext.elpColor, kRed);
    EXPECT_EQ(geometric.GetLogPen(&info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.lopnWidth.x, 9);
    // User dash arrays and hatched brushes are refused rather than drawn wrongly.
    const DWORD dashes[] = { 4, 2 };
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | 7, 2, &red, 2, dashes), nullptr);
}

TEST(GdiSystem, SystemColoursBrushesAndScreenCaps)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), kWhite);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), kBlack);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(99), kBlack);
    LOGBRUSH brush {};
    ASSERT_GT(GetObject(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof brush, &brush), 0);
    EXPECT_EQ(brush.lbColor, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_FALSE(DeleteObject(GetSysColorBrush(COLOR_HIGHLIGHT)));
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(nullptr, PHYSICALWIDTH), 0);
}

// A handle a thread has just used is refused once its object is deleted, by that thread or another, and an
// object made where a deleted one lay (as the next one often is) is live and its own.
TEST(GdiSystem, DeletedHandlesAreRefusedWhicheverThreadDeletedThem)
{
    const HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    LOGPEN info {};
    EXPECT_EQ(GetObject(pen, sizeof info, &info), static_cast<int>(sizeof info));
    std::thread([pen] { EXPECT_TRUE(DeleteObject(pen)); }).join();
    EXPECT_EQ(GetObject(pen, sizeof info, &info), 0);
    EXPECT_FALSE(DeleteObject(pen));
    for (int i = 0; i < 20; ++i) {
        const HBRUSH brush = CreateSolidBrush(RGB(i, 0, 0));
        LOGBRUSH data {};
        EXPECT_EQ(GetObject(brush, sizeof data, &data), static_cast<int>(sizeof data));
        EXPECT_EQ(data.lbColor, RGB(i, 0, 0));
        EXPECT_TRUE(DeleteObject(brush));
        EXPECT_EQ(GetObject(brush, sizeof data, &data), 0) << "brush " << i;
    }
}

TEST_F(ScreenImageTest, ArcsRunCounterClockwiseFromStartToEnd)
{
    // From the ray to the right round to the ray upward: the upper right quarter only.
    m_dc.Arc(20, 20, 61, 61, 80, 40, 40, 0);
    const CRect ink = Ink();
    EXPECT_GE(ink.left, 39);
    EXPECT_LE(ink.right, 61);
    EXPECT_EQ(ink.top, 20);
    EXPECT_LE(ink.bottom, 42);
    EXPECT_EQ(Pixel(60, 40), kBlack); // starts on the ellipse's rightmost column
    // The same rays the other way round give the other three quarters.
    Clear();
    m_dc.Arc(20, 20, 61, 61, 40, 0, 80, 40);
    EXPECT_EQ(Ink(), CRect(20, 20, 61, 61));
    EXPECT_EQ(Pixel(55, 25), kWhite);
}

TEST_F(ScreenImageTest, EdgesAndOpaqueTextBoxes)
{
    CRect edge(10, 10, 30, 30);
    m_dc.DrawEdge(&edge, EDGE_RAISED, BF_RECT | BF_ADJUST);
    EXPECT_EQ(Pixel(10, 10), GetSysColor(COLOR_3DLIGHT));      // 3-D light outside, top left
    EXPECT_EQ(Pixel(29, 29), GetSysColor(COLOR_3DDKSHADOW));   // 3-D dark shadow outside, bottom right
    EXPECT_EQ(Pixel(11, 11), GetSysColor(COLOR_BTNHIGHLIGHT)); // button highlight inside
    EXPECT_EQ(Pixel(28, 28), GetSysColor(COLOR_BTNSHADOW));    // button shadow inside
    EXPECT_EQ(edge, CRect(12, 12, 28, 28));

    RECT box { 40, 40, 100, 70 };
    m_dc.SetBkColor(kRed);
    m_dc.ExtTextOut(45, 50, ETO_OPAQUE | ETO_CLIPPED, &box, "", 0, nullptr);
    EXPECT_EQ(Pixel(40, 40), kRed);
    EXPECT_EQ(Pixel(99, 69), kRed);
    EXPECT_EQ(Pixel(100, 69), kWhite);
    m_dc.SetBkColor(kWhite);
}

TEST_F(ScreenImageTest, FarAwayCoordinatesAndDeadHandlesAreHarmless)
{
    // A line a billion pixels long draws its visible part, keeping its pattern, without walking the rest.
    CPen dotted(PS_DOT, 1, kBlack);
    m_dc.SelectObject(&dotted);
    m_dc.SetBkMode(TRANSPARENT);
    m_dc.MoveTo(-1000000004, 10);
    m_dc.LineTo(1000000000, 10);
    m_dc.SelectStockObject(BLACK_PEN);
    EXPECT_EQ(Ink().top, 10);
    EXPECT_EQ(Ink().bottom, 11);
    EXPECT_GE(Ink().right, kWidth - 3);
    EXPECT_EQ(Runs(10, 0, 12, kBlack), (std::vector<int> { 1, 3, 3, 3, 2 }));
    m_dc.MoveTo(-1000000000, -1000000000);
    m_dc.LineTo(1000000000, 1000000000);
    EXPECT_EQ(Pixel(50, 50), kBlack);

    CDC memory;
    memory.CreateCompatibleDC(&m_dc);
    EXPECT_TRUE(m_dc.BitBlt(-1000000, -1000000, 2000000, 2000000, &memory, 0, 0, SRCCOPY));
    EXPECT_EQ(CreateImageBitmap(100000, 100000), nullptr);
    EXPECT_EQ(CreateImageBitmap(0, 10), nullptr);

    // A deleted context is refused, not followed.
    const HDC dead = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(DeleteDC(dead));
    EXPECT_FALSE(DeleteDC(dead));
    EXPECT_FALSE(LineTo(dead, 5, 5));
    EXPECT_EQ(GetPixel(dead, 0, 0), CLR_INVALID);
    EXPECT_EQ(SelectObject(dead, GetStockObject(BLACK_PEN)), nullptr);
}

TEST_F(ScreenImageTest, BitmapsDrawAsTheyAreOrEmbossedWhenDisabled)
{
    CDC memory;
    memory.CreateCompatibleDC(&m_dc);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&m_dc, 4, 4);
    const HBITMAP old = memory.SelectObject(&picture);
    memory.SetPixel(1, 1, kBlack);
    memory.SetPixel(2, 1, RGB(255, 255, 0));
    memory.SelectObject(old);
    EXPECT_TRUE(m_dc.DrawState(CPoint(10, 10), CSize(0, 0), picture, DST_BITMAP | DSS_NORMAL));
    EXPECT_EQ(Pixel(11, 11), kBlack);
    EXPECT_EQ(Pixel(12, 11), RGB(255, 255, 0));
    EXPECT_EQ(Ink(), CRect(11, 11, 13, 12));
    Clear();
    EXPECT_TRUE(m_dc.DrawState(CPoint(10, 10), CSize(0, 0), picture, DST_BITMAP | DSS_DISABLED));
    EXPECT_EQ(Pixel(11, 11), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(12, 12), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(12, 11), kWhite); // yellow is too light to show
    EXPECT_FALSE(m_dc.DrawState(CPoint(0, 0), CSize(0, 0), picture, 0));
}
