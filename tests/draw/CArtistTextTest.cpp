// Text on the drawing surface: font selection and its shortcuts, baseline text anchored left, centred and right,
// numbers, text at the current position, rotated text, text with accidental glyphs, repeated glyph strings,
// metrics, and text in inverting drag feedback.
#include "tests/draw/ArtistTestSupport.h"

#include "platform/core/MulDiv.h"

#include <cstring>

// The tests drive one artist, A(), and check its effect in three ways: by the state left in the
// device context DC(), by the ink found in Image(), or by comparing two snapshots. In a snapshot
// comparison the text is drawn by the method under test, the image is cleared, and the same
// picture is built from simpler calls. The artist keeps its font, draw mode, zoom and pen position
// from one call to the next, and the drag-feedback flag lies outside it, so a test has to set the
// font before it measures or draws. Widths are measured with the font that is selected at that
// moment.
TEST_F(ArtistTest, SetFontSkipsTheSameSpecUnlessAReselectIsDue)
{
    A().SetFont(TextFace(), 12, 0);
    const HGDIOBJ font = DC().GetCurrentObject(OBJ_FONT);
    A().SetFont(TextFace(), 12, 0);
    EXPECT_EQ(DC().GetCurrentObject(OBJ_FONT), font) << "same font spec: nothing selected";

    // Rotated text needs a font with its own escapement, and that font stays selected afterwards.
    // The reselect flag records this, so that the next SetFont does not trust an unchanged spec
    // and skip the selection.
    A().DrawRotatedText("turned", 100, 100, 90);
    EXPECT_TRUE(A().GetFontReselect());
    const HGDIOBJ turned = DC().GetCurrentObject(OBJ_FONT);
    A().SetFont(TextFace(), 12, 0);
    EXPECT_NE(DC().GetCurrentObject(OBJ_FONT), turned) << "after rotated text the same font spec selects again";
    EXPECT_FALSE(A().GetFontReselect());
    LOGFONT lf {};
    GetObject(DC().GetCurrentObject(OBJ_FONT), sizeof lf, &lf);
    // An escapement of 0 shows that the upright font is back. A negative lfHeight asks GDI for a
    // character height without internal leading, so size 12 appears as -12.
    EXPECT_EQ(lf.lfEscapement, 0);
    EXPECT_EQ(lf.lfHeight, -12);

    // While drag feedback is drawn every call selects.
    GetDrawFlags().dragFeedback = true;
    const HGDIOBJ before = DC().GetCurrentObject(OBJ_FONT);
    A().SetFont(TextFace(), 12, 0);
    EXPECT_NE(DC().GetCurrentObject(OBJ_FONT), before);
}

// Each operation starts from text face, size 10, style 2. Those values differ from what the
// operations set, so a field that an operation should leave alone must still show 10 or 2
// afterwards.
TEST_F(ArtistTest, FontShortcutsKeepWhatTheyDoNotChange)
{
    struct Case {
        const char* name;
        void (*op)(CArtist&);
        FontSpec expected;
    };
    const int16_t text = static_cast<int16_t>(GetDefaultFonts().text.face);
    const int16_t music = static_cast<int16_t>(GetDefaultFonts().music.face);
    // The two scaling calls take their arguments in opposite order: SetFontSizePercent(10, 250) is
    // size 10 at 250 percent, giving 25, while SetFontSizeScaled(150, 12) is 150 percent of 12,
    // giving 18. The music font shortcut also resets the style to 0.
    const Case cases[] = {
        { "face", [](CArtist& a) { a.SetFontFace(GetDefaultFonts().music.face); }, { music, 10, 2, 0 } },
        { "size", [](CArtist& a) { a.SetFontSize(14); }, { text, 14, 2, 0 } },
        { "style", [](CArtist& a) { a.SetFontStyle(5); }, { text, 10, 5, 0 } },
        { "size percent", [](CArtist& a) { a.SetFontSizePercent(10, 250); }, { text, 25, 2, 0 } },
        { "scaled size, 0 is 100", [](CArtist& a) { a.SetFontSizeScaled(0, 12); }, { text, 12, 2, 0 } },
        { "scaled size", [](CArtist& a) { a.SetFontSizeScaled(150, 12); }, { text, 18, 2, 0 } },
        { "music font", [](CArtist& a) { a.SelectDorirFont(20); }, { music, 20, 0, 0 } },
        { "label font", [](CArtist& a) { a.SelectLabelFont(); }, GetDefaultFonts().label },
        { "small label font", [](CArtist& a) { a.SelectSmallLabelFont(); }, GetDefaultFonts().smallLabel },
        { "zoomed font spec",
          [](CArtist& a) {
              // At zoom 200 the size 9 becomes 18 as the font is selected. The spec is read after
              // the zoom has gone back to 100, so the 18 must have been stored at selection time.
              a.SetZoom(200);
              a.SetScaledFontSpec(FontSpec { GetDefaultFonts().text.face, 9, 1, 0 });
              a.SetZoom(100);
          },
          { text, 18, 1, 0 } },
    };
    for (const Case& c : cases) {
        A().SetFont(text, 10, 2);
        c.op(A());
        EXPECT_EQ(A().GetFontSpec(), c.expected) << c.name;
    }
    // The label cases compare the artist with the defaults table itself and would pass with other
    // sizes there, so the sizes and faces are pinned down separately here.
    EXPECT_EQ(GetDefaultFonts().label.size, 9);
    EXPECT_EQ(GetDefaultFonts().smallLabel.size, 8);
    EXPECT_EQ(GetDefaultFonts().text.size, 12);
    EXPECT_EQ(GetDefaultFonts().music.size, 24);
    char face[LF_FACESIZE];
    EXPECT_STREQ(GetAppFontName(GetDefaultFonts().music.face, face, sizeof face), "Merlune");
    EXPECT_STREQ(GetAppFontName(GetDefaultFonts().label.face, face, sizeof face), "MS Sans Serif");
    EXPECT_STREQ(GetAppFontName(GetDefaultFonts().text.face, face, sizeof face), "Times New Roman");
    EXPECT_EQ(GetDefaultTextFont(), GetDefaultFonts().text.face);
}

TEST_F(ArtistTest, TextSitsOnItsBaselineLeftCentredOrRightOfX)
{
    A().SetFont(TextFace(), 24, 0);
    // H has upright strokes and a flat foot, so the ink reaches the baseline and comes close to
    // both ends of the measured width. The small tolerances below leave room for the side
    // bearings.
    const char* text = "HEH";
    const int width = A().GetTextWidth(text);
    ASSERT_GT(width, 20);
    A().DrawTextLeft(150, 100, text);
    const CRect left = Image().Ink();
    EXPECT_EQ(left.bottom, 100) << "capitals stand on the baseline";
    EXPECT_NEAR(left.left, 150, 2);
    EXPECT_NEAR(left.right, 150 + width, 3);
    struct Case {
        const char* name;
        void (CArtist::*draw)(int, int, const char*);
        // How far the ink must lie to the left of the left-anchored drawing. A width of 51 gives
        // 25 for centred text, because the half is truncated, and 51 for right-anchored text.
        int shift;
    };
    const Case cases[] = { { "centred", &CArtist::DrawTextCentered, width / 2 },
                           { "right", &CArtist::DrawTextRight, width } };
    for (const Case& c : cases) {
        Image().Clear();
        (A().*c.draw)(150, 100, text);
        EXPECT_EQ(Image().Ink(), CRect(left.left - c.shift, left.top, left.right - c.shift, left.bottom)) << c.name;
        // The anchoring must not leak into the device context: a leftover TA_CENTER or TA_RIGHT
        // would displace later text that expects a left anchor.
        EXPECT_EQ(DC().GetTextAlign(), TA_BASELINE | TA_LEFT) << c.name;
    }
    // Numbers draw as their decimal text.
    struct NumberCase {
        void (CArtist::*number)(int, int, SHORT);
        void (CArtist::*text)(int, int, const char*);
    };
    const NumberCase numbers[] = { { &CArtist::DrawNumberLeft, &CArtist::DrawTextLeft },
                                   { &CArtist::DrawNumberCentered, &CArtist::DrawTextCentered },
                                   { &CArtist::DrawNumberRight, &CArtist::DrawTextRight } };
    // The negative value brings the minus sign into the measured width, so the centred and
    // right-anchored pairs match only if the sign is counted too.
    for (const NumberCase& n : numbers) {
        Image().Clear();
        (A().*n.number)(150, 100, -1234);
        const auto drawn = Image().Snapshot();
        Image().Clear();
        (A().*n.text)(150, 100, "-1234");
        EXPECT_EQ(drawn, Image().Snapshot());
    }
}

TEST_F(ArtistTest, TextAtTheCurrentPositionMovesIt)
{
    A().SetFont(TextFace(), 12, 0);
    A().MoveTo(20, 50);
    A().PutString("AB");
    A().PutChar('C');
    // The pen advances by the width of each piece and stays on its baseline, so "AB" followed by
    // "C" must end where "ABC" would.
    EXPECT_EQ(A().GetPenPosition(), CPoint(20 + A().GetTextWidth("ABC"), 50));
    const auto drawn = Image().Snapshot();
    Image().Clear();
    A().DrawTextLeft(20, 50, "ABC");
    EXPECT_EQ(drawn, Image().Snapshot());
    // With TA_UPDATECP left on, GDI would ignore the coordinates of later text calls and draw at
    // the current position instead.
    EXPECT_EQ(DC().GetTextAlign(), TA_BASELINE | TA_LEFT);
}

TEST_F(ArtistTest, RotatedTextTurnsAboutItsPoint)
{
    A().SetFont(TextFace(), 20, 0);
    A().DrawRotatedText("Glissando", 100, 250, 90);
    const CRect ink = Image().Ink();
    // At 90 degrees the word runs upwards from its point, so its length becomes the height of the
    // ink. The bottom stays near y = 250, with two pixels of tolerance.
    EXPECT_GT(ink.Height(), 3 * ink.Width());
    EXPECT_LE(ink.bottom, 252);
    EXPECT_NEAR(ink.Height(), A().GetTextWidth("Glissando"), 4);
}

TEST_F(ArtistTest, AccidentalTextDrawsSharpsAndFlatsAsMusicGlyphsInTheirGap)
{
    struct Case {
        const char* text;
        int size;
        int musicSize;
        int raise;
        int glyph;
    };
    // The music size is 16 for text sizes 9 and 10, and 24 for 12 and 14. A sharp is raised by a
    // quarter of the music size (24 gives 6, 16 gives 4), a flat by an eighth (24 gives 3, 16
    // gives 2).
    const Case cases[] = {
        { "F#", 12, 24, 6, 33 }, { "F#", 10, 16, 4, 33 }, { "Bb", 14, 24, 3, 34 }, { "Eb", 9, 16, 2, 34 }
    };
    for (const Case& c : cases) {
        Image().Clear();
        A().SetFont(TextFace(), c.size, 0);
        A().DrawAccidentalText(50, 100, c.text);
        EXPECT_EQ(A().GetFontSpec(),
                  (FontSpec { static_cast<int16_t>(TextFace()), static_cast<int16_t>(c.size), 0, 0 }))
            << c.text << " at " << c.size << ": the text font back";
        const auto drawn = Image().Snapshot();

        Image().Clear();
        const char letter[2] = { c.text[0], 0 };
        A().DrawTextLeft(50, 100, letter);
        // The gap starts directly after the letter. It must be measured while the text font is
        // selected, before the switch to the music font changes the widths.
        const int gapX = 50 + A().GetTextWidth(letter);
        A().SelectDorirFont(c.musicSize);
        // y grows downwards, so raising subtracts: the sharp at text size 12 stands at y = 94.
        A().DrawChar(gapX, 100 - c.raise, c.glyph);
        EXPECT_EQ(drawn, Image().Snapshot()) << c.text << " at " << c.size;
        A().SetFont(TextFace(), c.size, 0);
    }
    // The position after the text: the letter and a gap of a space plus one.
    A().SetFont(TextFace(), 12, 0);
    A().DrawAccidentalText(50, 150, "C#m");
    // The accidental's own width does not enter the sum; the "m" follows the fixed gap whatever
    // glyph was drawn in it.
    EXPECT_EQ(A().GetPenPosition().x, 50 + A().GetTextWidth("C") + A().GetCharWidth(' ') + 1 + A().GetTextWidth("m"));
}

TEST_F(ArtistTest, MetricsScaleTheFontsMetricsToItsSize)
{
    for (int face : { TextFace(), MusicFace() }) {
        A().SetFont(face, 30, 0);
        TEXTMETRIC tm {};
        ASSERT_TRUE(DC().GetTextMetrics(&tm));
        const FontMetrics m = A().GetFontMetrics();
        // Each metric is scaled by size over tmHeight, and the ascent has the internal leading
        // added first. With tmAscent 27, tmInternalLeading 4 and tmHeight 34, size 30 gives 30 *
        // 31 / 34, which is 27.
        EXPECT_EQ(m.ascent, MulDiv(30, tm.tmAscent + tm.tmInternalLeading, tm.tmHeight)) << face;
        EXPECT_EQ(m.descent, MulDiv(30, tm.tmDescent, tm.tmHeight)) << face;
        EXPECT_EQ(m.width, MulDiv(30, tm.tmMaxCharWidth, tm.tmHeight)) << face;
        EXPECT_EQ(m.externalLeading, MulDiv(30, tm.tmExternalLeading, tm.tmHeight)) << face;
        const FontMetrics c = A().GetCharMetrics('A');
        EXPECT_EQ(c.ascent, m.ascent);
        EXPECT_EQ(c.width, A().GetCharWidth('A'));
    }
    // The small string numbers of the music face: a quarter of the ascent, no descent.
    A().SelectDorirFont(24);
    const FontMetrics m = A().GetFontMetrics();
    // 229 is the last code with the small metrics; 230 below already has the font's full descent.
    for (int code : { 220, 221, 229 }) {
        const FontMetrics c = A().GetCharMetrics(code);
        EXPECT_EQ(c.ascent, m.ascent / 4) << code;
        EXPECT_EQ(c.descent, 0) << code;
    }
    EXPECT_EQ(A().GetCharMetrics(230).descent, m.descent);
    A().SetFont(TextFace(), 24, 0);
    EXPECT_EQ(A().GetCharMetrics(221).descent, A().GetFontMetrics().descent) << "only in the music face";
}

TEST_F(ArtistTest, RepeatedGlyphStringsFillTheirWidthWithinTheBuffer)
{
    A().SelectDorirFont(24);
    const int w = A().GetCharWidth(162);
    // A half width of 0 would make the cases around w / 2 below lose their meaning.
    ASSERT_GT(w / 2, 0);
    char buffer[1024];
    struct Case {
        int width;
        int length;
    };
    // Characters are appended while the string's width plus half a character falls short.
    const Case cases[] = { { 0, 0 },         { w / 2, 0 },         { w / 2 + 1, 1 },
                           { w + w / 2, 1 }, { w + w / 2 + 1, 2 }, { 10 * w, 10 } };
    for (const Case& c : cases) {
        A().FillWithChar(buffer, sizeof buffer, c.width, 162);
        EXPECT_EQ(static_cast<int>(std::strlen(buffer)), c.length) << "width " << c.width;
        EXPECT_GE(A().GetTextWidth(buffer) + w / 2, c.width);
    }
    A().FillWithChar(buffer, sizeof buffer, 100000, 162);
    EXPECT_EQ(std::strlen(buffer), sizeof buffer - 1) << "a string longer than the buffer stops at its end";
    // A character of no width fills one place.
    A().FillWithChar(buffer, sizeof buffer, 500, 7);
    EXPECT_STREQ(buffer, "\x07");
    // One byte has room for the terminator alone. It starts as 'x' so that the written zero can be
    // told from an untouched buffer.
    char tiny[1] = { 'x' };
    A().FillWithChar(tiny, 1, 500, 162);
    EXPECT_EQ(tiny[0], 0);
}

TEST_F(ArtistTest, NotModeFeedbackDrawnTwiceRestoresTheImageExactly)
{
    // A page under the feedback: a filled box, staff lines and text.
    A().FillRectColor(RECT { 30, 30, 200, 120 }, 6);
    A().DrawStaffLines(10, 150, 390, 0x07C0, 8);
    A().SetFont(TextFace(), 18, 0);
    A().DrawTextLeft(40, 80, "Score");
    const auto page = Image().Snapshot();

    // R2_NOT inverts the destination pixels, so an identical second pass undoes the first. That
    // holds only if both passes touch the same pixels, which is why one lambda draws both and sets
    // its own mode, fonts and pen position.
    auto feedback = [&] {
        A().SetDrawMode(R2_NOT);
        A().DrawLine(0, 0, 390, 290);
        A().DrawThickLine(20, 200, 300, 170, 60);
        A().FrameRect(RECT { 50, 50, 150, 140 });
        A().DrawRect(RECT { 60, 60, 140, 130 });
        A().SetFont(TextFace(), 18, 0);
        A().DrawTextLeft(40, 80, "Dragged");
        A().DrawTextCentered(200, 100, "centre");
        A().DrawTextRight(380, 60, "right");
        A().MoveTo(100, 260);
        A().PutString("at the pen");
        A().DrawRotatedText("turned", 300, 280, 45);
        A().SelectDorirFont(24);
        A().DrawChar(250, 150, 116);
        A().DrawSymbol(270, 150, 128);
        A().SetDrawMode(R2_COPYPEN);
    };
    GetDrawFlags().dragFeedback = true;
    feedback();
    const auto once = Image().Snapshot();
    // Without this check the comparison with the page would also pass if the feedback drew
    // nothing.
    EXPECT_NE(once, page);
    feedback();
    GetDrawFlags().dragFeedback = false;
    EXPECT_EQ(Image().Snapshot(), page);
    // The text did show the first time: the inverted glyph pixels are there.
    Image().Clear();
    GetDrawFlags().dragFeedback = true;
    A().SetDrawMode(R2_NOT);
    A().SetFont(TextFace(), 18, 0);
    A().DrawTextLeft(40, 80, "Dragged");
    EXPECT_GT(Image().CountInk(), 50);
    // White mode draws the text in white.
    A().SetDrawMode(R2_COPYPEN);
    // White glyphs would not show on a cleared image, so the surface is filled with black first.
    A().FillRectColor(RECT { 0, 0, kWidth, kHeight }, CArtist::kBlack);
    A().SetDrawMode(R2_WHITE);
    A().DrawTextLeft(40, 80, "Dragged");
    int white = 0;
    // The box surrounds the text, whose baseline starts at (40, 80); pixels without ink inside it
    // are counted as white.
    for (int y = 50; y < 100; ++y)
        for (int x = 30; x < 200; ++x)
            white += !Image().Inked(x, y);
    EXPECT_GT(white, 50) << "the glyphs turned white";
    GetDrawFlags().dragFeedback = false;
}
