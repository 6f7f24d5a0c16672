// The drawing helpers on the current context and artist: zoomed handle hits, parenthesis glyphs spanning their
// heights, text shortened with dots, gradients, 3-D edges and frames, bitmaps in a state and scrolled areas.
#include "tests/draw/ArtistTestSupport.h"

#include "draw/DrawHelpers.h"
#include "platform/shell/SystemMetrics.h"

#include <cstring>

TEST_F(ArtistTest, HandlesAreHitWithinTwoZoomedUnits)
{
    struct Case {
        int zoom;
        int dx, dy;
        bool hit;
    };
    // The reach is two units scaled by the zoom, limits included: at 200% it is 2 * 200 / 100 = 4,
    // so 4 hits and 5 misses, while at 50% it shrinks to 1 and 2 already misses.
    const Case cases[] = { { 100, 0, 0, true },   { 100, 2, -2, true }, { 100, 3, 0, false },
                           { 100, 0, -3, false }, { 200, 4, 4, true },  { 200, -5, 0, false },
                           { 150, 3, 3, true },   { 50, 1, 1, true },   { 50, 2, 0, false } };
    for (const Case& c : cases) {
        A().SetZoom(c.zoom);
        EXPECT_EQ(HitHandle(POINT { 100 + c.dx, 50 + c.dy }, 100, 50), c.hit)
            << c.zoom << "% at " << c.dx << ", " << c.dy;
    }
}

TEST_F(ArtistTest, ParenthesisGlyphsSpanTheirHeightAndAnswerTheNextX)
{
    A().SetFont(TextFace(), 11, 0);
    for (bool opening : { true, false }) {
        Image().Clear();
        const int after = DrawParenGlyph(100, 60, 100, opening);
        const CRect ink = Image().Ink();
        EXPECT_NEAR(ink.top, 60, 2) << opening;
        EXPECT_NEAR(ink.bottom, 100, 2) << opening;
        EXPECT_GE(ink.left, 98) << opening;
        EXPECT_LE(ink.right, after + 2) << opening;
        // The answered x is the left edge plus the glyph's width in the Dorir font at size 80,
        // twice the 40 units between top 60 and bottom 100, so that font is selected here only to
        // measure. The text font returns afterwards for the next pass.
        A().SelectDorirFont(80);
        EXPECT_EQ(after, 100 + A().GetCharWidth(opening ? 40 : 41));
        A().SetFont(TextFace(), 11, 0);
    }
    DrawParenGlyph(100, 60, 100, true);
    EXPECT_EQ(A().GetFontSpec(), (FontSpec { static_cast<int16_t>(TextFace()), 11, 0, 0 })) << "the font popped back";
}

TEST_F(ArtistTest, TextIsShortenedWithDotsToItsWidth)
{
    A().SetFont(TextFace(), 12, 0);
    char text[64];
    std::strcpy(text, "Violoncello");
    const int full = A().GetTextWidth(text);
    EllipsizeText(text, sizeof text, full);
    EXPECT_STREQ(text, "Violoncello") << "text that fits stays";

    const int target = full * 2 / 3;
    EllipsizeText(text, sizeof text, target);
    const std::string shortened = text;
    // This check has to be fatal: size() - 3 below would wrap around for fewer than three
    // characters. Four also means that at least one letter stands before the dots.
    ASSERT_GE(shortened.size(), 4u);
    EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
    EXPECT_EQ(std::string("Violoncello").compare(0, shortened.size() - 3, shortened, 0, shortened.size() - 3), 0);
    EXPECT_LE(A().GetTextWidth(text), target);
    // One more character would not have fitted.
    std::string longer = std::string("Violoncello").substr(0, shortened.size() - 2) + "...";
    EXPECT_GT(A().GetTextWidth(longer.c_str()), target);

    std::strcpy(text, "Violoncello");
    EllipsizeText(text, sizeof text, A().GetTextWidth("..."));
    EXPECT_STREQ(text, "...");
    std::strcpy(text, "Violoncello");
    EllipsizeText(text, sizeof text, 1);
    EXPECT_STREQ(text, "") << "no room even for the dots";
    // A small buffer keeps the dots inside it.
    char small[6] = "Viola";
    // "Viola" and "Vi..." each take five characters and a terminator, filling the six bytes
    // exactly, so dots added behind the uncut text would run past the buffer.
    EllipsizeText(small, sizeof small, A().GetTextWidth("Vi..."));
    EXPECT_STREQ(small, "Vi...");
}

TEST_F(ArtistTest, GradientsInterpolateEachChannel)
{
    // Mode 0 blends down the rows. Rows 10 to 20 make ten steps, so row 15 is exactly halfway: 0
    // to 100 gives 50, 100 to 0 gives 50 and 200 to 250 gives 225. Mode 1 below blends across
    // columns 50 to 60 in the same way.
    FillGradientRect(&DC(), RECT { 10, 10, 30, 21 }, RGB(0, 100, 200), RGB(100, 0, 250), 0);
    EXPECT_EQ(Image().Pixel(10, 10), RGB(0, 100, 200));
    EXPECT_EQ(Image().Pixel(29, 20), RGB(100, 0, 250));
    EXPECT_EQ(Image().Pixel(20, 15), RGB(50, 50, 225));
    EXPECT_FALSE(Image().Inked(20, 21));
    FillGradientRect(&DC(), RECT { 50, 10, 61, 20 }, RGB(0, 0, 0), RGB(200, 100, 0), 1);
    EXPECT_EQ(Image().Pixel(50, 15), RGB(0, 0, 0));
    EXPECT_EQ(Image().Pixel(55, 12), RGB(100, 50, 0));
    EXPECT_EQ(Image().Pixel(60, 19), RGB(200, 100, 0));
    // A rectangle without width and a null context must both leave the image untouched.
    FillGradientRect(&DC(), RECT { 80, 10, 80, 30 }, 0, 0, 0);
    FillGradientRect(nullptr, RECT { 80, 10, 90, 30 }, 0, 0, 0);
    EXPECT_EQ(Image().Ink(RECT { 70, 0, 100, 40 }), CRect());
}

TEST_F(ArtistTest, EdgesFramesBitmapsAndScrolledAreas)
{
    DrawEdgeRect(RECT { 10, 10, 40, 40 }, true);
    const COLORREF sunkenTop = Image().Pixel(20, 10);
    DrawEdgeRect(RECT { 50, 10, 80, 40 }, false);
    EXPECT_NE(Image().Pixel(60, 10), sunkenTop) << "raised and sunken edges light the other sides";
    EXPECT_EQ(Image().Ink(RECT { 0, 0, 45, 45 }), CRect(10, 10, 40, 40));

    Image().Clear();
    DrawSunkenFrame(100, 100, 150, 140, false);
    // The frame starts one pixel outside the given corner and ends a system edge width beyond the
    // far one, so the expected box is built from the current metrics instead of fixed numbers.
    EXPECT_EQ(Image().Ink(), CRect(99, 99, 150 + GetSystemMetrics(SM_CXEDGE), 140 + GetSystemMetrics(SM_CYEDGE)));
    Image().Clear();
    DrawSunkenFrame(100, 100, 150, 140, true);
    EXPECT_EQ(Image().Ink().right, 150 + GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL));

    Image().Clear();
    HBITMAP bitmap = CreateImageBitmap(8, 6);
    {
        CDC memory;
        memory.CreateCompatibleDC(&DC());
        const HGDIOBJ old = memory.SelectObject(bitmap);
        memory.FillSolidRect(0, 0, 8, 6, RGB(0, 0, 255));
        // GDI lets a bitmap be selected into only one context at a time, so it must leave the
        // memory context before it is drawn.
        memory.SelectObject(old);
    }
    DrawBitmapState(20, 30, bitmap, DSS_NORMAL);
    EXPECT_EQ(Image().Ink(), CRect(20, 30, 28, 36));
    EXPECT_EQ(Image().Pixel(21, 31), RGB(0, 0, 255));
    DeleteObject(bitmap);

    // Scrolling moves what is there and fills what it uncovers with the background.
    Image().Clear();
    A().FillRectColor(RECT { 200, 200, 210, 210 }, CArtist::kBlack);
    A().SetBkColorIndex(3);
    RECT update {};
    // Moving 20 to the right takes the black square from x 200-210 to 220-230 and uncovers the
    // strip 190-210 over the full height. The background colour is set beforehand because the fill
    // uses it, and x 189 lies just outside the area.
    ScrollDCArea(RECT { 190, 190, 250, 250 }, 20, 0, update);
    EXPECT_EQ(CRect(update), CRect(190, 190, 210, 250));
    EXPECT_EQ(Image().Pixel(225, 205), RGB(0, 0, 0));
    EXPECT_EQ(Image().Pixel(205, 205), A().GetColorValue(3));
    EXPECT_FALSE(Image().Inked(189, 205));
}
