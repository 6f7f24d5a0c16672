// The drawing surface's own state: a new artist, the colour table, pens by width, style and colour, the colour,
// background and font stacks, zoom, nested clipping through the window origin, and the drawing-context stack handing
// the artist's selected objects over between contexts.
#include "tests/draw/ArtistTestSupport.h"

#include "draw/CDrawBuffer.h"

TEST_F(ArtistTest, ANewArtistDrawsBlackAtFullSizeAndSelectsNoFontUntilAsked)
{
    EXPECT_EQ(A().GetZoom(), 100);
    EXPECT_EQ(A().GetColorIndex(), CArtist::kBlack);
    EXPECT_EQ(A().GetFontSpec(), (FontSpec { -1, 9, 0, 0 }));
    EXPECT_EQ(A().GetPenWidth(), 1);
    EXPECT_EQ(A().GetHeadWidth(), 0);
    EXPECT_EQ(A().GetGlyphDrop(), 0);

    const HGDIOBJ stockFont = DC().GetCurrentObject(OBJ_FONT);
    A().DrawLine(10, 10, 30, 10);
    EXPECT_EQ(Image().Pixel(20, 10), RGB(0, 0, 0));
    EXPECT_EQ(DC().GetCurrentObject(OBJ_FONT), stockFont) << "no font before the first font call";
    A().SetFont(-1, 12, 0);
    EXPECT_EQ(DC().GetCurrentObject(OBJ_FONT), stockFont) << "face -1 selects none";
    A().SelectLabelFont();
    EXPECT_NE(DC().GetCurrentObject(OBJ_FONT), stockFont);
    EXPECT_EQ(A().GetFontSpec(), GetDefaultFonts().label);
}

TEST_F(ArtistTest, TheColourTableHoldsItsFixedValuesAndTheSystemColours)
{
    struct Case {
        int index;
        COLORREF value;
    };
    const Case fixed[] = { { 0, 0xFFFFFF }, { 1, 0x000000 },  { 2, 0x0000FF },  { 3, 0x00FF00 },
                           { 4, 0xFF0000 }, { 5, 0x00FFFF },  { 6, 0xC0C0C0 },  { 7, 0x808080 },
                           { 9, 0x800000 }, { 18, 0x000080 }, { 19, 0x808000 }, { 20, 0xFF0000 } };
    for (const Case& c : fixed)
        EXPECT_EQ(A().GetColorValue(c.index), c.value) << "entry " << c.index;
    const int systemColour[][2] = { { 8, COLOR_GRAYTEXT },   { 10, COLOR_HIGHLIGHT },  { 11, COLOR_HIGHLIGHTTEXT },
                                    { 12, COLOR_BTNFACE },   { 13, COLOR_BTNTEXT },    { 14, COLOR_BTNHIGHLIGHT },
                                    { 15, COLOR_BTNSHADOW }, { 16, COLOR_WINDOWTEXT }, { 17, COLOR_WINDOW } };
    for (const auto& c : systemColour)
        EXPECT_EQ(A().GetColorValue(c[0]), GetSysColor(c[1])) << "entry " << c[0];

    // Entry 2 is red on screen: low byte red.
    A().SetColor(2);
    A().DrawLine(10, 20, 30, 20);
    EXPECT_EQ(Image().Pixel(15, 20), RGB(255, 0, 0));
    // Indexes outside the table change nothing.
    A().SetColor(21);
    A().SetColor(-1);
    EXPECT_EQ(A().GetColorIndex(), 2);
}

TEST_F(ArtistTest, PenWidthsInTwentiethsBecomePixels)
{
    const int cases[][2] = { { 0, 1 }, { 6, 1 }, { 26, 1 }, { 33, 1 }, { 34, 2 }, { 40, 2 }, { 60, 3 }, { 20, 1 } };
    for (const auto& c : cases) {
        A().SetPenWidth(c[0]);
        EXPECT_EQ(A().GetPenWidth(), c[1]) << c[0] << " twentieths";
        EXPECT_EQ(A().GetPenInfo().lopnWidth.x, c[1]) << c[0] << " twentieths";
    }
    // A width that gives the same pixels keeps the pen object.
    A().SetPenWidth(40);
    const HGDIOBJ pen = DC().GetCurrentObject(OBJ_PEN);
    A().SetPenWidth(45);
    EXPECT_EQ(DC().GetCurrentObject(OBJ_PEN), pen);
}

TEST_F(ArtistTest, PensAreMadeOnceAndKeptWhileWidthsChangeBackAndForth)
{
    A().SetPenWidth(40);
    const HGDIOBJ two = DC().GetCurrentObject(OBJ_PEN);
    A().SetPenWidth(60);
    const HGDIOBJ three = DC().GetCurrentObject(OBJ_PEN);
    EXPECT_NE(two, three);
    A().SetPenWidth(40);
    EXPECT_EQ(DC().GetCurrentObject(OBJ_PEN), two) << "the two-pixel pen again, not a new one";
    A().SetPenWidth(60);
    EXPECT_EQ(DC().GetCurrentObject(OBJ_PEN), three);
    // More widths than the artist keeps pens for: each still draws its own width, the pens made over are
    // dropped, and the first width comes back as a working pen.
    for (int pixels = 1; pixels <= 40; ++pixels) {
        A().SetPenWidth(pixels * 20);
        EXPECT_EQ(A().GetPenWidth(), pixels);
    }
    for (int pixels : { 2, 3, 5 }) {
        Image().Clear();
        A().SetPenWidth(pixels * 20);
        A().DrawLine(10, 30, 60, 30);
        EXPECT_EQ(Image().InkedRows(35).size(), static_cast<size_t>(pixels)) << pixels << " pixels";
    }
}

TEST_F(ArtistTest, SetColorRecreatesThePenOnlyWhenItsColourChanges)
{
    A().SetPenWidth(40);
    const HGDIOBJ black = DC().GetCurrentObject(OBJ_PEN);
    A().SetColor(CArtist::kBlack);
    EXPECT_EQ(DC().GetCurrentObject(OBJ_PEN), black);
    A().SetColor(4);
    EXPECT_NE(DC().GetCurrentObject(OBJ_PEN), black);
    const LOGPEN pen = A().GetPenInfo();
    EXPECT_EQ(pen.lopnColor, A().GetColorValue(4));
    EXPECT_EQ(pen.lopnWidth.x, 2) << "same width";
    EXPECT_EQ(DC().GetTextColor(), A().GetColorValue(4));
    // The text colour alone, and the pen alone.
    A().SetTextColorIndex(3);
    EXPECT_EQ(DC().GetTextColor(), A().GetColorValue(3));
    EXPECT_EQ(A().GetPenInfo().lopnColor, A().GetColorValue(4));
    A().SetGreyPen();
    EXPECT_EQ(A().GetPenInfo().lopnColor, RGB(192, 192, 192));
    A().SetBlackPen();
    EXPECT_EQ(A().GetPenInfo().lopnColor, RGB(0, 0, 0));
    A().SetPenStyle(PS_DOT);
    A().SetDrawMode(R2_NOT);
    A().ResetPen();
    EXPECT_EQ(DC().GetROP2(), R2_COPYPEN);
    EXPECT_EQ(A().GetPenInfo().lopnStyle, PS_SOLID);
    EXPECT_EQ(A().GetPenInfo().lopnWidth.x, 1);
}

TEST_F(ArtistTest, StacksAreBoundedAndPopsOnEmptyStacksDoNothing)
{
    // Colour indexes: pushed and popped back in order.
    A().SetColor(2);
    A().PushColor();
    A().SetColor(3);
    A().PushColor();
    A().SetColor(4);
    A().PopColor();
    EXPECT_EQ(A().GetColorIndex(), 3);
    A().PopColor();
    EXPECT_EQ(A().GetColorIndex(), 2);
    A().PopColor();
    EXPECT_EQ(A().GetColorIndex(), 2);

    // Background colours: seven kept, further pushes ignored.
    for (int i = 0; i < 9; ++i) {
        A().SetBkColorIndex(i);
        A().PushBkColor();
    }
    for (int i = 6; i >= 0; --i) {
        A().SetBkColorIndex(20);
        A().PopBkColor();
        EXPECT_EQ(DC().GetBkColor(), A().GetColorValue(i)) << "pop " << i;
    }
    A().SetBkColorIndex(20);
    A().PopBkColor();
    EXPECT_EQ(DC().GetBkColor(), A().GetColorValue(20));

    // Fonts: eight kept; a pop selects that font again, one with face -1 only pops.
    for (int size = 10; size < 20; ++size) {
        A().SetFont(TextFace(), size, 0);
        A().PushFont();
    }
    for (int size = 17; size >= 10; --size) {
        A().SetFont(MusicFace(), 30, 0);
        A().PopFont();
        EXPECT_EQ(A().GetFontSpec(), (FontSpec { static_cast<int16_t>(TextFace()), static_cast<int16_t>(size), 0, 0 }));
    }
    A().PopFont();
    EXPECT_EQ(A().GetFontSpec().size, 10);
}

TEST_F(ArtistTest, PopFontOfANoFontSpecOnlyPops)
{
    A().PushFont(); // face -1
    A().SetFont(TextFace(), 14, 0);
    const HGDIOBJ font = DC().GetCurrentObject(OBJ_FONT);
    A().PopFont();
    EXPECT_EQ(A().GetFontSpec().face, TextFace());
    EXPECT_EQ(DC().GetCurrentObject(OBJ_FONT), font);
}

TEST_F(ArtistTest, ZoomScalesRoundedAndIgnoresNonsense)
{
    struct Case {
        int zoom, value, scaled;
    };
    const Case cases[] = { { 100, 7, 7 }, { 200, 2, 4 }, { 150, 3, 5 }, { 150, -3, -5 }, { 50, 3, 2 }, { 75, 2, 2 } };
    for (const Case& c : cases) {
        A().SetZoom(c.zoom);
        EXPECT_EQ(A().GetZoom(), c.zoom);
        EXPECT_EQ(A().Scale(c.value), c.scaled) << c.value << " at " << c.zoom << "%";
    }
    A().SetZoom(0);
    A().SetZoom(-100);
    EXPECT_EQ(A().GetZoom(), 75);
}

TEST_F(ArtistTest, ClipRectanglesAreLogicalAndEachPopRestoresTheClipOfItsPush)
{
    const RECT everything { 0, 0, kWidth, kHeight };
    // With the window origin moved, a logical clip rectangle lands where logical drawing lands.
    A().SetOrigin(100, 50);
    A().PushClip();
    A().SetClipRect(RECT { 110, 60, 130, 80 });
    A().FillRectColor(RECT { 100, 50, 300, 200 }, CArtist::kBlack);
    EXPECT_EQ(Image().Ink(), CRect(10, 10, 30, 30));
    EXPECT_EQ(A().GetClipBox(), CRect(110, 60, 130, 80));

    // Nested clips unwind one by one: the inner pop brings the outer clip back, in the device place it was set for
    // even though the origin moved since.
    A().PushClip();
    A().SetClipRect(RECT { 120, 70, 125, 75 });
    EXPECT_EQ(A().GetClipDepth(), 2);
    A().PushClip();
    A().SetClipRect(RECT { 121, 71, 122, 72 });
    A().PopClip();
    EXPECT_EQ(A().GetClipBox(), CRect(120, 70, 125, 75));
    A().PopClip();
    EXPECT_EQ(A().GetClipDepth(), 1);
    A().SetOrigin(0, 0);
    EXPECT_EQ(A().GetClipBox(), CRect(10, 10, 30, 30));
    A().FillRectColor(everything, 2);
    EXPECT_EQ(Image().Pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(Image().Pixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(Image().Pixel(30, 30), RGB(255, 255, 255));

    // The outermost pop ends unclipped; a pop with nothing pushed leaves no clipping either.
    A().PopClip();
    EXPECT_EQ(A().GetClipDepth(), 0);
    A().FillRectColor(everything, 2);
    EXPECT_EQ(Image().Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(Image().Pixel(kWidth - 1, kHeight - 1), RGB(255, 0, 0));
    A().SetClipRect(RECT { 0, 0, 5, 5 });
    A().PopClip();
    EXPECT_EQ(A().GetClipDepth(), 0);
    EXPECT_EQ(A().GetClipBox(), CRect(everything));
}

TEST_F(ArtistTest, PushedContextsGetTheirOwnObjectsAndPopGivesTheOldOnesBack)
{
    TestImage other(50, 50);
    A().SetPenWidth(40);
    A().SetFont(TextFace(), 12, 0);
    const HGDIOBJ pen = DC().GetCurrentObject(OBJ_PEN);
    const HGDIOBJ font = DC().GetCurrentObject(OBJ_FONT);
    const HGDIOBJ otherPen = other.DC().GetCurrentObject(OBJ_PEN);
    const HGDIOBJ otherFont = other.DC().GetCurrentObject(OBJ_FONT);
    other.DC().SetBkMode(OPAQUE);

    PushDrawDC(&other.DC());
    EXPECT_EQ(GetDrawDC(), &other.DC());
    EXPECT_EQ(other.DC().GetBkMode(), TRANSPARENT);
    EXPECT_EQ(other.DC().GetTextAlign(), TA_BASELINE | TA_LEFT);
    EXPECT_EQ(A().GetPenWidth(), 1) << "the new context's own pen";
    A().SetPenWidth(60);
    A().SetFont(TextFace(), 12, 0); // the same font spec, yet selected into the new context
    EXPECT_NE(other.DC().GetCurrentObject(OBJ_FONT), otherFont);
    A().DrawLine(0, 20, 40, 20);
    EXPECT_EQ(other.InkedRows(20).size(), 3u);
    PopDrawDC();

    EXPECT_EQ(GetDrawDC(), &DC());
    EXPECT_EQ(other.DC().GetCurrentObject(OBJ_PEN), otherPen) << "the artist's objects left the popped context";
    EXPECT_EQ(other.DC().GetCurrentObject(OBJ_FONT), otherFont);
    EXPECT_EQ(DC().GetCurrentObject(OBJ_PEN), pen);
    EXPECT_EQ(DC().GetCurrentObject(OBJ_FONT), font);
    EXPECT_EQ(A().GetPenWidth(), 2);
    EXPECT_EQ(A().GetFontSpec().size, 12);

    // Saving the state keeps the context; what changes meanwhile is undone by the pop.
    SaveDrawState();
    EXPECT_EQ(GetDrawDC(), &DC());
    A().SetPenWidth(100);
    A().SetFont(MusicFace(), 30, 0);
    EXPECT_EQ(A().GetPenWidth(), 5);
    PopDrawDC();
    EXPECT_EQ(DC().GetCurrentObject(OBJ_PEN), pen);
    EXPECT_EQ(DC().GetCurrentObject(OBJ_FONT), font);
    EXPECT_EQ(A().GetFontSpec().face, TextFace());
}

TEST_F(ArtistTest, AnArtistThatEndsWhileItsStateIsSavedLeavesTheContextsClean)
{
    TestImage other(40, 40);
    const HGDIOBJ stockPen = other.DC().GetCurrentObject(OBJ_PEN);
    {
        CArtist temporary;
        ArtistScope scope(temporary, other.DC());
        temporary.SetPenWidth(40);
        TestImage inner(20, 20);
        PushDrawDC(&inner.DC());
        temporary.SetPenWidth(60);
        PopDrawDC();
    }
    EXPECT_EQ(other.DC().GetCurrentObject(OBJ_PEN), stockPen);
    // With no context at all the artist's operations do nothing.
    PushDrawDC(nullptr);
    A().DrawLine(0, 0, 10, 10);
    A().DrawTextLeft(0, 10, "text");
    A().SetPenWidth(40);
    EXPECT_EQ(A().GetCharWidth('x'), 0);
    PopDrawDC();
    EXPECT_EQ(Image().CountInk(), 0);
}

TEST_F(ArtistTest, OffScreenBuffersInvertTwiceToNothingAndFailCleanly)
{
    A().FillRectColor(RECT { 20, 20, 60, 60 }, 4);
    const auto before = Image().Snapshot();
    A().SelectLabelFont();
    for (int pass = 0; pass < 2; ++pass) {
        CDrawBuffer buffer;
        ASSERT_TRUE(buffer.Begin(RECT { 10, 10, 120, 80 }));
        EXPECT_NE(GetDrawDC(), &DC());
        A().DrawTextLeft(15, 50, "Buffered");
        A().DrawLine(10, 70, 100, 70);
        buffer.End(CDrawBuffer::kInvert);
        EXPECT_EQ(GetDrawDC(), &DC());
        if (pass == 0) {
            EXPECT_NE(Image().Snapshot(), before);
        }
    }
    EXPECT_EQ(Image().Snapshot(), before);
    CDrawBuffer empty;
    EXPECT_FALSE(empty.Begin(RECT { 10, 10, 10, 40 }));
    EXPECT_EQ(GetDrawDC(), &DC());
}

TEST_F(ArtistTest, OffScreenBuffersMergeWithTheTargetByTheirRasterOperation)
{
    // A two-colour card: P on the left, Q on the right; the buffer covers both, with S drawn on its left part and
    // its background colour on the rest.
    constexpr COLORREF P = RGB(0xF0, 0x0F, 0x3C), Q = RGB(0x55, 0xAA, 0xC3), S = RGB(0x99, 0x66, 0x0F);
    constexpr COLORREF brushColour = RGB(0x3C, 0xF0, 0xA5);
    constexpr RECT area { 20, 5, 100, 35 };
    CBrush brush(brushColour);
    const HGDIOBJ oldBrush = DC().SelectObject(&brush);
    const POINT samples[] = { { 30, 20 }, { 55, 20 }, { 70, 20 }, { 10, 20 }, { 110, 20 } };
    struct Case {
        const char* name;
        int mode;
        // What a pixel becomes from the buffer's pixel (src) and the card's (dst).
        COLORREF (*expected)(COLORREF src, COLORREF dst);
    };
    const Case cases[] = {
        { "merge copy: source and the target's brush", CDrawBuffer::kMergeCopy,
          [](COLORREF src, COLORREF) -> COLORREF { return src & brushColour; } },
        { "merge paint: inverted source or target", CDrawBuffer::kMergePaint,
          [](COLORREF src, COLORREF dst) -> COLORREF { return (~src | dst) & 0xFFFFFF; } },
    };
    for (const Case& c : cases) {
        DC().FillSolidRect(0, 0, 60, 40, P);
        DC().FillSolidRect(60, 0, 60, 40, Q);
        CDrawBuffer buffer;
        ASSERT_TRUE(buffer.Begin(area));
        const COLORREF background = GetDrawDC()->GetBkColor();
        GetDrawDC()->FillSolidRect(20, 5, 30, 30, S);
        buffer.End(c.mode);
        const COLORREF src[] = { S, background, background };
        const COLORREF card[] = { P, P, Q, P, Q };
        for (int i = 0; i < 5; ++i) {
            const COLORREF want = i < 3 ? c.expected(src[i], card[i]) : card[i];
            EXPECT_EQ(Image().Pixel(samples[i].x, samples[i].y), want) << c.name << " at x " << samples[i].x;
        }
    }
    // Inverting the same drawing twice gives the card back.
    DC().FillSolidRect(0, 0, 60, 40, P);
    DC().FillSolidRect(60, 0, 60, 40, Q);
    const auto card = Image().Snapshot();
    for (int pass = 0; pass < 2; ++pass) {
        CDrawBuffer buffer;
        ASSERT_TRUE(buffer.Begin(area));
        GetDrawDC()->FillSolidRect(20, 5, 30, 30, S);
        buffer.End(CDrawBuffer::kInvert);
    }
    EXPECT_EQ(Image().Snapshot(), card);
    DC().SelectObject(oldBrush);
}

TEST_F(ArtistTest, AnOffScreenBufferDrawsInTheFontOfItsTarget)
{
    A().SetFont(GetDefaultFonts().label.face, 20, 0);
    const HGDIOBJ font = DC().GetCurrentObject(OBJ_FONT);
    const CSize onTarget = DC().GetTextExtent("Buffered", 8);
    CDrawBuffer buffer;
    ASSERT_TRUE(buffer.Begin(RECT { 0, 0, 200, 60 }));
    EXPECT_EQ(GetDrawDC()->GetCurrentObject(OBJ_FONT), font);
    EXPECT_EQ(GetDrawDC()->GetTextExtent("Buffered", 8), onTarget);
    buffer.End(CDrawBuffer::kInvert);
}
