// The printer artist: points to dots and back, pens and fonts in dots reported in points, identity at 72 dots per
// inch, separate x and y resolutions, and the notation it draws in dots (note metrics, stems, beams, ledger lines).
#include "tests/draw/ArtistTestSupport.h"
#include "tests/draw/TestCard.h"

#include "draw/CPrArtist.h"
#include "platform/core/MulDiv.h"

class PrinterArtistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        m_image = std::make_unique<TestImage>(900, 700);
        m_scope = std::make_unique<ArtistScope>(m_printer, m_image->DC());
        m_printer.SetResolution(600, 600);
    }
    void TearDown() override
    {
        m_scope.reset();
        m_image.reset();
        GetDrawMetrics() = DrawMetrics {};
    }

    CPrArtist m_printer;
    std::unique_ptr<TestImage> m_image;
    std::unique_ptr<ArtistScope> m_scope;
};

TEST_F(PrinterArtistTest, PointsBecomeDotsRoundedAndBack)
{
    struct Case {
        int dpi, points, dots, back;
    };
    const Case cases[] = { { 600, 72, 600, 72 }, { 600, 1, 8, 1 },   { 600, 20, 167, 20 }, { 600, -3, -25, -3 },
                           { 300, 7, 29, 7 },    { 72, 13, 13, 13 }, { 1200, 5, 83, 5 } };
    for (const Case& c : cases) {
        m_printer.SetResolution(c.dpi, c.dpi);
        EXPECT_EQ(m_printer.DeviceX(c.points), c.dots) << c.dpi << " dpi, " << c.points;
        EXPECT_EQ(m_printer.DeviceY(c.points), c.dots) << c.dpi << " dpi, " << c.points;
        EXPECT_EQ(m_printer.PointsX(c.dots), c.back) << c.dpi << " dpi, " << c.dots;
    }
    m_printer.SetResolution(600, 300);
    EXPECT_EQ(m_printer.ConvertPoint(POINT { 72, 72 }).x, 600);
    EXPECT_EQ(m_printer.ConvertPoint(POINT { 72, 72 }).y, 300);
    const RECT back = m_printer.ConvertRectBack(RECT { 600, 300, 1200, 600 });
    EXPECT_EQ(CRect(back), CRect(72, 72, 144, 144));
    m_printer.SetResolution(0, -5);
    EXPECT_EQ(m_printer.GetResolutionX(), 1) << "never a resolution that divides by nothing";
    EXPECT_EQ(m_printer.GetResolutionY(), 1);
}

TEST_F(PrinterArtistTest, PensAndFontsAreDotsUnderneathAndPointsOutside)
{
    m_printer.SetPenWidth(20);
    EXPECT_EQ(m_printer.GetPenInfo().lopnWidth.x, 8) << "(167 + 6) / 20";
    EXPECT_EQ(m_printer.GetPenWidth(), 1) << "reported in points";
    m_printer.SetPenWidth(60);
    EXPECT_EQ(m_printer.GetPenInfo().lopnWidth.x, 25);
    EXPECT_EQ(m_printer.GetPenWidth(), 3);

    m_printer.SetFont(GetDefaultFonts().text.face, 12, 0);
    LOGFONT lf {};
    GetObject(m_image->DC().GetCurrentObject(OBJ_FONT), sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -100);
    EXPECT_EQ(m_printer.GetFontSpec().size, 12);
    m_printer.SetFontSize(18);
    EXPECT_EQ(m_printer.GetFontSpec().size, 18);
    m_printer.PushFont();
    m_printer.SetFont(GetDefaultFonts().label.face, 9, 0);
    m_printer.PopFont();
    EXPECT_EQ(m_printer.GetFontSpec().size, 18) << "the font stack keeps dots and gives points back";
    // Widths in points.
    const int dots = m_image->DC().GetTextExtent("Measure", 7).cx;
    EXPECT_EQ(m_printer.GetTextWidth("Measure"), MulDiv(dots, 72, 600));
    // Positions and clip boxes in points.
    m_printer.MoveTo(36, 72);
    EXPECT_EQ(m_image->DC().GetCurrentPosition(), CPoint(300, 600));
    EXPECT_EQ(m_printer.GetPenPosition(), CPoint(36, 72));
    m_printer.SetClipRect(RECT { 9, 18, 36, 72 });
    EXPECT_EQ(m_printer.GetClipBox(), CRect(9, 18, 36, 72));
    m_printer.PopClip();
    m_printer.SetOrigin(-9, -9);
    EXPECT_EQ(m_image->DC().GetWindowOrg(), CPoint(-75, -75));
}

TEST_F(PrinterArtistTest, AtSeventyTwoDotsPerInchPrintingDrawsWhatTheScreenDraws)
{
    m_printer.SetResolution(72, 72);
    // Only the operations that convert and draw the base form: notation that the printer redraws in dots is left
    // out (stems, beams, heads and ledger lines are computed apart).
    auto card = [](CArtist& a) {
        a.DrawThickLine(10, 10, 100, 20, 40);
        a.DrawDashedLine(0, 30, 100, 30, 1);
        a.FrameRect(RECT { 10, 40, 60, 70 });
        a.DrawShape(RECT { 70, 40, 140, 70 }, 2, 40, 1, 0);
        a.DrawArc(RECT { 150, 10, 190, 50 }, POINT { 200, 30 }, POINT { 140, 30 });
        const POINT tie[3] = { { 10, 100 }, { 60, 80 }, { 110, 100 } };
        a.DrawTie(tie, 40, 0);
        a.DrawArrowHead(120, 100, 170, 100, 10);
        a.SetFont(GetDefaultFonts().text.face, 14, 0);
        a.DrawTextCentered(100, 130, "Printed");
        a.SelectDorirFont(32);
        GetDrawMetrics().barlineWidth = 20;
        a.DrawStaffLines(10, 180, 200, 0x07C0, 8);
        a.DrawBarline(200, 164, 196, 2, 2);
        a.DrawSymbol(14, 188, 128);
        a.DrawBrace(RECT { 2, 210, 8, 290 });
        a.SelectDorirFont(32);
        a.DrawWavyLine(20, 250, 150, 250, true);
    };
    card(m_printer);
    const auto printed = m_image->Snapshot();
    TestImage screen(900, 700);
    CArtist artist;
    {
        ArtistScope scope(artist, screen.DC());
        card(artist);
    }
    EXPECT_EQ(screen.Snapshot(), printed);
    EXPECT_GT(m_image->CountInk(), 1000);
}

TEST_F(PrinterArtistTest, DashedLinesTakeTheirYFromTheYResolution)
{
    m_printer.SetResolution(600, 300);
    m_printer.SetPenWidth(0); // one dot
    m_printer.DrawDashedLine(0, 0, 0, 72, 1);
    // x 0 converts to 0 at both resolutions; 72 points down are 300 dots: dashes of 8 dots every 14 from y 0.
    const auto rows = m_image->InkedRows(0);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 0);
    EXPECT_EQ(rows.back(), 299);
    EXPECT_EQ(static_cast<int>(rows.size()), 21 * 8 + 6);
}

TEST_F(PrinterArtistTest, NoteMetricsStemsAndLedgerLinesAreComputedInDots)
{
    m_printer.SelectDorirFont(24);
    DrawMetrics& m = GetDrawMetrics();
    EXPECT_EQ(m_printer.CalcNoteMetrics(&m.headWidth, &m.stemWidth, 12, 0), 12);
    m_printer.SetFont(GetDefaultFonts().music.face, 24, 0);
    const int headDots = m_printer.GetSymbolWidthDevice(116);
    const int stemDots = m_printer.GetSymbolWidthDevice(107);
    EXPECT_EQ(m_printer.GetDeviceHeadWidth(), headDots);
    EXPECT_EQ(m_printer.GetDeviceStemWidth(), stemDots);
    EXPECT_EQ(m.headWidth, MulDiv(headDots, 72, 600));
    EXPECT_EQ(m.stemWidth, std::max(1, MulDiv(stemDots, 72, 600)));
    EXPECT_GE(stemDots, 1);

    // A down stem at x: from the head to the far end pulled back by half the pen and one dot.
    m.stemThickness = 12;
    m_printer.DrawStem(36, 36, 72, false);
    const int pen = (MulDiv(12, 600, 72) + 6) / 20; // 100 dots of a twentieth: 5
    const int q = (pen + 1) / 2;
    const CRect stem = m_image->Ink();
    EXPECT_NEAR((stem.left + stem.right) / 2, 300 + q, 1);
    EXPECT_EQ(stem.Width(), pen);
    EXPECT_NEAR(stem.top, 300 - pen / 2, 1);
    EXPECT_NEAR(stem.bottom, 600 - (q + 1) + pen / 2, 1);

    // Ledger lines: no stem-width correction on the printer; each reaches a third of the head beyond it.
    m_image->Clear();
    m.staffLineThickness = 10;
    m_printer.DrawLedgerLines(36, 36, 8, 6, 9);
    const int W = MulDiv(9, 600, 72);
    const int e = (W + 1) / 3;
    const auto rows = m_image->InkedRows(300 + W / 2);
    const int linePen = (MulDiv(10, 600, 72) + 6) / 20;
    EXPECT_EQ(static_cast<int>(rows.size()), 2 * linePen) << "two lines";
    EXPECT_NEAR(rows.front(), MulDiv(36 - 4 * 6, 600, 72) - linePen / 2, 1);
    const CRect ledger = m_image->Ink();
    EXPECT_NEAR(ledger.left, 300 - e - linePen / 2, 1);
    EXPECT_NEAR(ledger.right, 300 + W + e + linePen / 2, 1);
}

TEST_F(PrinterArtistTest, BeamsArePolygonsClippedOnlyWhenPartlyShown)
{
    DrawMetrics& m = GetDrawMetrics();
    m_printer.SelectDorirFont(24);
    m_printer.CalcNoteMetrics(&m.headWidth, &m.stemWidth, 12, 0);
    const POINT p1 { 12, 24 }, p2 { 84, 12 };
    m_printer.DrawBeam(p1, p2, p1, p2, 3, false, false);
    const CRect whole = m_image->Ink();
    const int r = ((MulDiv(12, 600, 72) + 6) / 20 + 1) / 2;
    EXPECT_EQ(whole.left, 100);
    EXPECT_NEAR(whole.right, 700 + 1 + r, 1);
    EXPECT_NEAR(whole.top, 100, 1);
    EXPECT_NEAR(whole.bottom, 200 + 25, 1);
    // Thickness: the count converted to dots.
    const auto column = m_image->InkedRows(400);
    EXPECT_NEAR(static_cast<int>(column.size()), 25, 1);
    // A part of it: clipped to the part, and generously in height.
    m_image->Clear();
    m_printer.DrawBeam(p1, p2, POINT { 36, 20 }, POINT { 60, 16 }, 3, false, false);
    const CRect part = m_image->Ink();
    EXPECT_EQ(part.left, 300);
    EXPECT_EQ(part.right, 500 + 1 + r);
    EXPECT_EQ(m_image->InkedRows(400), column) << "the same beam line";
    // Up stems at the ends move the ends to the stem's side of the head.
    m_image->Clear();
    m_printer.DrawBeam(p1, p2, p1, p2, 3, true, true);
    const int k = m_printer.GetDeviceHeadWidth() - MulDiv(12, 600, 72) / 20;
    EXPECT_NEAR(m_image->Ink().left, MulDiv(12 - (m.headWidth - m.stemWidth), 600, 72) + k, 1);
}
