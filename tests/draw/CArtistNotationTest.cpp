// Notation on the drawing surface: symbols through the music-font map, note metrics, heads against stems, stems,
// staff-line masks, ledger-line counts, barline widths, beams, braces, wavy lines and glissandos.
#include "tests/draw/ArtistTestSupport.h"

#include "draw/CFontMap.h"

#include <string>

namespace {

// Columns of row y that hold ink, as [start, end) runs.
std::string RunsText(const TestImage& image, int y, int x0, int x1)
{
    std::string s;
    for (const auto& r : image.InkRuns(y, x0, x1))
        s += "[" + std::to_string(r.first) + "," + std::to_string(r.second) + ") ";
    return s;
}

} // namespace

class NotationTest : public ArtistTest {
protected:
    void SetUp() override
    {
        ArtistTest::SetUp();
        A().SelectDorirFont(24);
    }
    // Draws with op on a clear image and answers what it drew.
    template <typename Op> std::vector<uint32_t> Drawn(Op op)
    {
        Image().Clear();
        op();
        return Image().Snapshot();
    }

    CFontMap m_map;
};

TEST_F(NotationTest, WithoutAMapSymbolsDrawAndMeasureInTheCurrentFont)
{
    A().SetFont(TextFace(), 24, 0);
    EXPECT_EQ(Drawn([&] { A().DrawSymbol(50, 100, 'Q'); }), Drawn([&] { A().DrawChar(50, 100, 'Q'); }));
    EXPECT_EQ(A().GetSymbolWidth('Q'), A().GetCharWidth('Q'));
    EXPECT_EQ(A().GetFontSpec().face, TextFace());
}

TEST_F(NotationTest, AnUnmappedCodeDrawsInTheMusicFaceAndTheTextFaceComesBack)
{
    CFontMap::SetCurrent(&m_map);
    A().SelectDorirFont(24);
    const auto music = Drawn([&] { A().DrawChar(50, 100, 116); });
    const int width = A().GetCharWidth(116);
    A().SetFont(TextFace(), 24, 0);
    EXPECT_EQ(Drawn([&] { A().DrawSymbol(50, 100, 116); }), music);
    EXPECT_EQ(A().GetFontSpec().face, TextFace());
    EXPECT_EQ(A().GetSymbolWidth(116), width);
    EXPECT_EQ(A().GetFontSpec().face, TextFace());
    // An entry whose flag is 0 ignores its other fields.
    m_map.SetEntry(116, FontMapEntry { 0, 0, 'X', static_cast<int16_t>(TextFace()), 48, 48 });
    EXPECT_EQ(Drawn([&] { A().DrawSymbol(50, 100, 116); }), music);
}

TEST_F(NotationTest, AMappedCodeDrawsInAnotherFaceWithItsOffset)
{
    CFontMap::SetCurrent(&m_map);
    struct Case {
        int size;
        int16_t dx, dy;
        int moveX, moveUp;
    };
    // Offsets are 96ths of the size, rounded by adding 24 before the division.
    const Case cases[] = { { 24, 12, 0, 3, 0 }, { 20, 12, 0, 2, 0 },   { 24, 0, 12, 0, 3 },    { 24, 1, 1, 0, 0 },
                           { 72, 1, 1, 1, 1 },  { 24, -12, 0, -2, 0 }, { 48, 20, -20, 10, -9 } };
    for (const Case& c : cases) {
        m_map.SetEntry(128, FontMapEntry { 1, 0, 'G', static_cast<int16_t>(TextFace()), c.dx, c.dy });
        A().SelectDorirFont(c.size);
        const auto mapped = Drawn([&] { A().DrawSymbol(100, 100, 128); });
        EXPECT_EQ(A().GetFontSpec(),
                  (FontSpec { static_cast<int16_t>(MusicFace()), static_cast<int16_t>(c.size), 0, 0 }))
            << "music face back";
        EXPECT_EQ(A().GetSymbolWidth(128), [&] {
            A().SetFont(TextFace(), c.size, 0);
            const int w = A().GetCharWidth('G');
            A().SelectDorirFont(c.size);
            return w;
        }()) << "the width of the character drawn";
        A().SetFont(TextFace(), c.size, 0);
        const auto direct = Drawn([&] { A().DrawChar(100 + c.moveX, 100 - c.moveUp, 'G'); });
        EXPECT_EQ(mapped, direct) << "size " << c.size << " offsets " << c.dx << ", " << c.dy;
    }
}

TEST_F(NotationTest, NoteMetricsGiveHeadAndStemWidthsAndTheStemThickness)
{
    struct Case {
        int fontSize;
        int thickness;
        int size;
        int returned;
        int stem;
    };
    const Case cases[] = {
        { 24, 12, 0, 12, 1 }, { 48, 12, 0, 24, 1 }, { 24, 40, 24, 40, 2 }, { 24, 12, 48, 12, 1 }, { 36, 60, 0, 90, 4 }
    };
    for (const Case& c : cases) {
        A().SelectDorirFont(c.fontSize);
        SHORT head = -1;
        SHORT stem = -1;
        EXPECT_EQ(A().CalcNoteMetrics(&head, &stem, c.thickness, c.size), c.returned) << c.fontSize;
        EXPECT_EQ(stem, c.stem) << c.fontSize;
        EXPECT_EQ(A().GetStemWidth(), stem);
        EXPECT_EQ(A().GetFontSpec().size, c.fontSize) << "size set back";
        A().SelectDorirFont(c.size ? c.size : c.fontSize);
        EXPECT_EQ(head, A().GetCharWidth(116)) << "head measured at the size asked for";
        EXPECT_EQ(A().GetHeadWidth(), head);
    }
}

TEST_F(NotationTest, HeadsArePlacedAgainstTheStem)
{
    DrawMetrics& m = GetDrawMetrics();
    A().CalcNoteMetrics(&m.headWidth, &m.stemWidth, 40, 0);
    ASSERT_EQ(m.stemWidth, 2);
    const int half = A().GetCharWidth(124);
    const int whole = A().GetCharWidth(65);
    struct Case {
        int code, side, x;
    };
    const Case cases[] = { { 116, 0, 100 + 2 - m.headWidth },    { 65, 0, 100 + 2 - whole },
                           { 65, 2, 100 + m.headWidth - whole }, { 124, 2, 100 + m.headWidth - half },
                           { 124, 3, 100 + m.headWidth - 2 },    { 65, 1, 100 } };
    for (const Case& c : cases)
        EXPECT_EQ(Drawn([&] { A().DrawNoteHead(100, 80, c.code, c.side); }),
                  Drawn([&] { A().DrawChar(c.x, 80, c.code); }))
            << "code " << c.code << " side " << c.side;
    // An aligned head symbol ends where a standard head ends.
    EXPECT_EQ(Drawn([&] { A().DrawHeadSymbol(100, 80, 65, true); }),
              Drawn([&] { A().DrawChar(100 + m.headWidth - m.headWidth, 80, 65); }));
    // A symbol drawn to end at x.
    EXPECT_EQ(Drawn([&] { A().DrawSymbolRight(100, 80, 65); }), Drawn([&] { A().DrawChar(100 - whole, 80, 65); }));
    // The glyph drop lowers heads by (size + 11) / 48: nothing at 24, one unit at 48.
    A().SetGlyphDrop(1);
    EXPECT_EQ(Drawn([&] { A().DrawNoteHead(100, 80, 116, 1); }), Drawn([&] { A().DrawChar(100, 80, 116); }));
    A().SelectDorirFont(48);
    EXPECT_EQ(Drawn([&] { A().DrawNoteHead(100, 80, 116, 1); }), Drawn([&] { A().DrawChar(100, 81, 116); }));
    EXPECT_EQ(Drawn([&] { A().DrawSymbolRight(100, 80, 65); }),
              Drawn([&] { A().DrawChar(100 - A().GetCharWidth(65), 81, 65); }));
}

TEST_F(NotationTest, StemsRunFromTheHeadPulledBackAtTheFarEnd)
{
    DrawMetrics& m = GetDrawMetrics();
    m.stemThickness = 40;
    A().CalcNoteMetrics(&m.headWidth, &m.stemWidth, 40, 0);
    ASSERT_EQ(A().GetStemWidth(), 2);
    // At x + w / 2, from the head to the far end pulled back toward the head by (w + 1) / 2.
    EXPECT_EQ(Drawn([&] { A().DrawStem(50, 100, 60, true); }), Drawn([&] { A().DrawThickLine(51, 100, 51, 61, 40); }));
    EXPECT_EQ(Drawn([&] { A().DrawStem(50, 60, 100, false); }), Drawn([&] { A().DrawThickLine(51, 60, 51, 99, 40); }));
    EXPECT_EQ(Image().Ink().Width(), 2) << "two pixels thick";
    EXPECT_EQ(A().GetPenWidth(), 1);
}

TEST_F(NotationTest, StaffLinesFollowTheirMaskAtEveryZoom)
{
    struct Case {
        const char* name;
        int mask;
        int spacing;
        int thickness;
        std::vector<int> rows;
    };
    const Case cases[] = {
        { "five lines at 100 %", 0x07C0, 8, 10, { 84, 92, 100, 108, 116 } },
        { "five lines at 200 %", 0x07C0, 16, 20, { 68, 84, 100, 116, 132 } },
        { "one line", 0x0100, 8, 10, { 100 } },
        { "top and bottom bits", 0x8001, 4, 10, { 72, 132 } },
        { "thick lines", 0x0140, 8, 40, { 99, 100, 115, 116 } },
    };
    for (const Case& c : cases) {
        Image().Clear();
        GetDrawMetrics().staffLineThickness = static_cast<int16_t>(c.thickness);
        A().DrawStaffLines(20, 100, 300, c.mask, c.spacing);
        EXPECT_EQ(Image().InkedRows(150), c.rows) << c.name;
        // The ends are pulled in by half the pen width: a one-pixel pen draws from x1 + 1 to x2 - 1 (its last
        // pixel left out); a wider pen's round ends reach back out to x1 and x2.
        const int pen = (c.thickness + 6) / 20 > 1 ? (c.thickness + 6) / 20 : 1;
        EXPECT_EQ(Image().Ink().left, pen == 1 ? 21 : 20) << c.name;
        EXPECT_EQ(Image().Ink().right, pen == 1 ? 299 : 300) << c.name;
        EXPECT_EQ(A().GetPenWidth(), 1);
    }
}

TEST_F(NotationTest, LedgerLinesCountFromTheSixthPositionOutward)
{
    struct Case {
        int pos;
        std::vector<int> rows;
    };
    const int y = 150, s = 8;
    const Case cases[] = { { -5, {} },
                           { 5, {} },
                           { 0, {} },
                           { -6, { y + 3 * s } },
                           { -7, { y + 3 * s } },
                           { -8, { y + 3 * s, y + 4 * s } },
                           { 6, { y - 3 * s } },
                           { 8, { y - 4 * s, y - 3 * s } },
                           { 11, { y - 5 * s, y - 4 * s, y - 3 * s } } };
    GetDrawMetrics().stemWidth = 1;
    for (const Case& c : cases) {
        Image().Clear();
        A().DrawLedgerLines(100, y, c.pos, s, 10);
        EXPECT_EQ(Image().InkedRows(104), c.rows) << "position " << c.pos;
    }
    // On screen the head width loses the stem width; each line reaches a third of it beyond the head.
    Image().Clear();
    A().DrawLedgerLines(100, y, 6, s, 10); // width 9, e = 3
    EXPECT_EQ(RunsText(Image(), y - 3 * s, 0, 200), "[97,112) ");
    GetDrawFlags().printing = true;
    Image().Clear();
    A().DrawLedgerLines(100, y, 6, s, 10); // width 10, e = 3
    EXPECT_EQ(RunsText(Image(), y - 3 * s, 0, 200), "[97,113) ");
}

TEST_F(NotationTest, BarlinesHaveTheirThinAndHeavyWidths)
{
    const int heavy = A().GetCharWidth(188);
    ASSERT_GT(heavy, 1);
    const int g = (heavy + 1) / 2;
    struct Case {
        const char* name;
        int width; // barline width, twentieths
        int style;
        int align;
        std::vector<std::pair<int, int>> columns; // inked [start, end) at x = 100
    };
    const int x = 100;
    const Case cases[] = {
        { "thin", 12, 0, 0, { { x, x + 1 } } },
        { "thin at 200 %", 40, 0, 0, { { x, x + 2 } } },
        { "thin centred", 60, 0, 1, { { x - 2, x + 1 } } },
        { "thin left of x", 60, 0, 2, { { x - 3, x } } },
        { "double", 12, 1, 0, { { x, x + 1 }, { x + 1 + g, x + 2 + g } } },
        { "double left of x", 12, 1, 2, { { x - g - 2, x - g - 1 }, { x - 1, x } } },
        { "heavy then thin", 12, 2, 0, { { x, x + heavy }, { x + heavy + g, x + heavy + g + 1 } } },
        { "heavy then thin (7)", 12, 7, 0, { { x, x + heavy }, { x + heavy + g, x + heavy + g + 1 } } },
        { "thin then heavy", 12, 3, 0, { { x - heavy - g - 1, x - heavy - g }, { x - heavy, x } } },
        { "thin then heavy (4)", 40, 4, 0, { { x - heavy - g - 2, x - heavy - g }, { x - heavy, x } } },
        { "heavy", 12, 8, 0, { { x, x + heavy } } },
        { "heavy left of x", 12, 8, 2, { { x - heavy, x } } },
        { "style 5 draws nothing", 12, 5, 0, {} },
        { "style 6 draws nothing", 12, 6, 0, {} },
        { "style 9 draws nothing", 12, 9, 0, {} },
    };
    for (const Case& c : cases) {
        Image().Clear();
        GetDrawMetrics().barlineWidth = static_cast<int16_t>(c.width);
        A().DrawBarline(x, 50, 150, c.style, c.align);
        EXPECT_EQ(Image().InkRuns(100, 0, kWidth), c.columns) << c.name;
        if (!c.columns.empty()) {
            EXPECT_EQ(Image().Ink().top, 50) << c.name;
            EXPECT_EQ(Image().Ink().bottom, 151) << c.name << ": both ends inside";
        }
        EXPECT_EQ(A().GetPenWidth(), 1);
    }
    // In a print preview thin lines of up to one point are single pixels.
    GetDrawFlags().printPreview = true;
    GetDrawMetrics().barlineWidth = 20;
    Image().Clear();
    A().DrawBarline(x, 50, 150, 0, 1);
    EXPECT_EQ(Image().InkRuns(100, 0, kWidth), (std::vector<std::pair<int, int>> { { x, x + 1 } }));
    EXPECT_EQ(Image().Ink().bottom, 150) << "a line leaves out its last pixel";
    Image().Clear();
    A().DrawBarline(x, 50, 150, 2, 0);
    EXPECT_EQ(Image().InkRuns(100, 0, kWidth),
              (std::vector<std::pair<int, int>> { { x, x + heavy }, { x + heavy + g, x + heavy + g + 1 } }));
}

TEST_F(NotationTest, BeamsAreParallelLinesClippedToTheirShownStretch)
{
    GetDrawMetrics().stemWidth = 1;
    SHORT head, stem;
    A().CalcNoteMetrics(&head, &stem, 12, 0);
    // The whole beam: count lines from p1.x to past p2.x by half the stem width.
    A().DrawBeam(POINT { 50, 0 }, POINT { 150, 0 }, POINT { 50, 100 }, POINT { 150, 100 }, 4, false, false);
    EXPECT_EQ(Image().Ink(), CRect(50, 100, 151, 104));
    // Up stem at the start: moved down by half the pen width (nothing for a one-pixel pen).
    Image().Clear();
    A().SetPenWidth(60);
    A().DrawBeam(POINT { 50, 0 }, POINT { 150, 0 }, POINT { 50, 100 }, POINT { 150, 100 }, 4, true, false);
    EXPECT_EQ(Image().Ink().top, 100);
    A().SetPenWidth(20);
    // A part of it: the same line, clipped to the stretch shown.
    Image().Clear();
    A().DrawBeam(POINT { 50, 0 }, POINT { 150, 0 }, POINT { 80, 100 }, POINT { 120, 140 }, 3, false, false);
    const CRect part = Image().Ink();
    EXPECT_EQ(part.left, 80);
    EXPECT_EQ(part.right, 120);
    EXPECT_EQ(Image().InkedRows(50).size(), 0u);
    // The clip is gone afterwards.
    A().DrawLine(0, 250, 300, 250);
    EXPECT_TRUE(Image().Inked(10, 250));
}

TEST_F(NotationTest, BracesAreDrawnInTwoHalvesAtAQuarterOfTheirHeight)
{
    struct Case {
        int top, height, size;
    };
    const Case cases[] = { { 50, 99, 25 }, { 20, 100, 25 }, { 20, 160, 40 }, { 40, 48, 12 } };
    for (const Case& c : cases) {
        Image().Clear();
        A().DrawBrace(RECT { 100, c.top, 120, c.top + c.height });
        EXPECT_EQ(A().GetFontSpec().size, c.size) << c.height;
        const CRect ink = Image().Ink();
        // The music face's brace covers its four quarters to within a few hundredths.
        EXPECT_NEAR(ink.top, c.top, 1 + c.height / 50) << c.height;
        EXPECT_NEAR(ink.bottom, c.top + c.height, 1 + c.height / 50) << c.height;
        EXPECT_GE(ink.left, 99) << c.height;
    }
}

TEST_F(NotationTest, WavyLinesStepByTheTrillSegment)
{
    const int w = A().GetCharWidth(162);
    ASSERT_GT(w, 0);
    // Horizontal: a segment at every step from x1 while x < x2.
    EXPECT_EQ(Drawn([&] { A().DrawWavyLine(50, 100, 50 + 3 * w + 1, 100, true); }), Drawn([&] {
                  for (int i = 0; i < 4; ++i)
                      A().DrawChar(50 + i * w, 100, 162);
              }));
    // Vertical: the first segment one step below y1, then while y <= y2.
    EXPECT_EQ(Drawn([&] { A().DrawWavyLine(50, 100, 50, 100 + 2 * w, true); }), Drawn([&] {
                  for (int i = 1; i <= 3; ++i)
                      A().DrawChar(50, 100 + i * w, 172);
              }));
    // Not wavy, or slanted: a straight line of the zoomed trill-line width.
    GetDrawMetrics().trillLineWidth = 40;
    A().SetZoom(200);
    EXPECT_EQ(Drawn([&] { A().DrawWavyLine(50, 100, 150, 140, true); }),
              Drawn([&] { A().DrawThickLine(50, 100, 150, 140, 80); }));
    EXPECT_EQ(Drawn([&] { A().DrawWavyLine(50, 100, 150, 100, false); }),
              Drawn([&] { A().DrawThickLine(50, 100, 150, 100, 80); }));
}

TEST_F(NotationTest, AStepGlyphOfNoWidthStillEnds)
{
    // The trill segment mapped to a code the music face has no glyph for: it measures 0.
    CFontMap::SetCurrent(&m_map);
    m_map.SetEntry(162, FontMapEntry { 1, 0, 7, static_cast<int16_t>(MusicFace()), 0, 0 });
    ASSERT_EQ(A().GetSymbolWidth(162), 0);
    const auto straight = Drawn([&] { A().DrawThickLine(50, 100, 50, 200, A().Scale(10)); });
    EXPECT_EQ(Drawn([&] { A().DrawWavyLine(50, 100, 50, 200, true); }), straight);
    EXPECT_EQ(Drawn([&] { A().DrawGlissando(50, 100, 50, 200, 162); }), straight);
    EXPECT_EQ(Drawn([&] { A().DrawGlissando(50, 200, 50, 100, 162); }),
              Drawn([&] { A().DrawThickLine(50, 200, 50, 100, A().Scale(10)); }));
    A().DrawWavyLine(50, 100, 300, 100, true); // horizontal too
    // Strings of a zero-width character are one character long.
    A().DrawGlissando(50, 100, 300, 100, 162);
    A().DrawGlissando(50, 100, 300, 200, 162);
}

TEST_F(NotationTest, GlissandosByDirection)
{
    const int w = A().GetCharWidth(162);
    // Code 0: a straight line.
    GetDrawMetrics().trillLineWidth = 10;
    EXPECT_EQ(Drawn([&] { A().DrawGlissando(50, 100, 150, 140, 0); }),
              Drawn([&] { A().DrawThickLine(50, 100, 150, 140, 10); }));
    // Level: the glyph repeated across the distance, from x1 rightward or ending at x1 leftward.
    char glyphs[1024];
    A().FillWithChar(glyphs, sizeof glyphs, 100, 162);
    EXPECT_EQ(Drawn([&] { A().DrawGlissando(50, 100, 150, 100, 162); }),
              Drawn([&] { A().DrawTextLeft(50, 100, glyphs); }));
    EXPECT_EQ(Drawn([&] { A().DrawGlissando(150, 100, 50, 100, 162); }),
              Drawn([&] { A().DrawTextRight(150, 100, glyphs); }));
    EXPECT_EQ(A().GetFontSpec().size, 24) << "the font popped back";
    // Vertical trill glyph: arpeggio segments from 4 below the upper end.
    EXPECT_EQ(Drawn([&] { A().DrawGlissando(50, 100, 50, 100 + 3 * w, 162); }), Drawn([&] {
                  for (int y = 104 + w;; y += w) {
                      A().DrawChar(50, y, 172);
                      if (!(y < 100 + 3 * w))
                          break;
                  }
              }));
    // Slanted: turned text along the line.
    Image().Clear();
    A().DrawGlissando(50, 200, 200, 100, 162);
    const CRect slanted = Image().Ink();
    EXPECT_GT(slanted.Width(), 100);
    EXPECT_GT(slanted.Height(), 70);
    EXPECT_EQ(A().GetFontSpec(), (FontSpec { static_cast<int16_t>(MusicFace()), 24, 0, 0 }));
}
