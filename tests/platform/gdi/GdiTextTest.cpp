// Text on screen images: alignment on the baseline, the current position, metrics of the substituted faces,
// character widths of 8-bit codes, turned text.
#include "tests/platform/gdi/GdiTestSupport.h"

#include "platform/font/FontService.h"

#include <cstring>

class TextTest : public ScreenImageTest {
protected:
    void SetUp() override
    {
        ScreenImageTest::SetUp();
        m_font = MakeFont("Times New Roman", -30);
        m_old = m_dc.SelectObject(m_font);
        m_dc.SetBkMode(TRANSPARENT);
    }
    void TearDown() override
    {
        m_dc.SelectObject(m_old);
        EXPECT_TRUE(DeleteObject(m_font));
        ScreenImageTest::TearDown();
    }
    HFONT m_font { nullptr };
    HGDIOBJ m_old { nullptr };
};

TEST_F(TextTest, BaselineAlignmentPutsTheTextOnItsLine)
{
    struct Case {
        const char* name;
        UINT align;
    };
    const Case cases[] = { { "left", TA_LEFT }, { "centre", TA_CENTER }, { "right", TA_RIGHT } };
    const int x = 80, y = 60;
    const CSize extent = m_dc.GetTextExtent("HHH", 3);
    for (const Case& c : cases) {
        Clear();
        m_dc.SetBkMode(TRANSPARENT);
        m_dc.SetTextAlign(TA_BASELINE | c.align);
        m_dc.TextOut(x, y, "HHH", 3);
        const CRect ink = Ink();
        // Capital H stands on the baseline: its lowest row is just above it.
        EXPECT_EQ(ink.bottom, y) << c.name;
        EXPECT_GT(ink.Height(), 15) << c.name;
        const int start = c.align == TA_LEFT ? x : (c.align == TA_CENTER ? x - extent.cx / 2 : x - extent.cx);
        EXPECT_GE(ink.left, start) << c.name;
        EXPECT_LE(ink.left, start + 3) << c.name;
        EXPECT_LE(ink.right, start + extent.cx) << c.name;
        EXPECT_GE(ink.right, start + extent.cx - 3) << c.name;
    }
    // Top alignment puts the cell's top at y, bottom alignment its bottom.
    TEXTMETRIC tm {};
    m_dc.GetTextMetrics(&tm);
    Clear();
    m_dc.SetTextAlign(TA_TOP | TA_LEFT);
    m_dc.TextOut(x, 10, "H", 1);
    EXPECT_EQ(Ink().bottom, 10 + tm.tmAscent);
    Clear();
    m_dc.SetTextAlign(TA_BOTTOM | TA_LEFT);
    m_dc.TextOut(x, 100, "H", 1);
    EXPECT_EQ(Ink().bottom, 100 - tm.tmDescent);
}

TEST_F(TextTest, UpdateCurrentPositionAdvancesByTheExtent)
{
    m_dc.SetTextAlign(TA_BASELINE | TA_LEFT | TA_UPDATECP);
    m_dc.MoveTo(10, 50);
    m_dc.TextOut(999, 999, "Ab", 2); // the position given is not used
    const CSize first = m_dc.GetTextExtent("Ab", 2);
    EXPECT_EQ(m_dc.GetCurrentPosition(), CPoint(10 + first.cx, 50));
    m_dc.TextOut(0, 0, "c", 1);
    EXPECT_EQ(m_dc.GetCurrentPosition(), CPoint(10 + first.cx + m_dc.GetTextExtent("c", 1).cx, 50));
    EXPECT_EQ(Ink().bottom, 50); // no descenders in "Abc"
    EXPECT_GE(Ink().left, 10);

    // Right-aligned text ends at the position and leaves it at the text's start.
    m_dc.SetTextAlign(TA_BASELINE | TA_RIGHT | TA_UPDATECP);
    m_dc.MoveTo(150, 100);
    m_dc.TextOut(0, 0, "xy", 2);
    EXPECT_EQ(m_dc.GetCurrentPosition(), CPoint(150 - m_dc.GetTextExtent("xy", 2).cx, 100));
    m_dc.SetTextAlign(TA_BASELINE);
}

TEST_F(TextTest, OpaqueBackgroundFillsTheTextCell)
{
    m_dc.SetBkMode(OPAQUE);
    m_dc.SetBkColor(kRed);
    m_dc.SetTextAlign(TA_TOP | TA_LEFT);
    m_dc.TextOut(10, 10, "i", 1);
    TEXTMETRIC tm {};
    m_dc.GetTextMetrics(&tm);
    const CSize extent = m_dc.GetTextExtent("i", 1);
    EXPECT_EQ(Pixel(10, 10), kRed);
    EXPECT_EQ(Ink(), CRect(10, 10, 10 + extent.cx, 10 + tm.tmHeight));
}

TEST_F(TextTest, MetricsOfTheSubstitutedFacesAreSane)
{
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        { "MS Sans Serif", "Liberation Sans" },     { "Arial", "Liberation Sans" },
        { "Times New Roman", "Liberation Serif" },  { "Courier New", "Liberation Mono" },
        { "No Such Face Sans", "Liberation Sans" }, { "Imaginary Mono", "Liberation Mono" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveFontFamily(c.face), c.family) << c.face;
        // A negative height is the character height: the cell is taller by the internal leading.
        const HFONT font = MakeFont(c.face, -20);
        const HGDIOBJ old = m_dc.SelectObject(font);
        TEXTMETRIC tm {};
        ASSERT_TRUE(m_dc.GetTextMetrics(&tm)) << c.face;
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << c.face;
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20) << c.face;
        EXPECT_GT(tm.tmAscent, tm.tmDescent) << c.face;
        EXPECT_GT(tm.tmDescent, 0) << c.face;
        EXPECT_GE(tm.tmExternalLeading, 0) << c.face;
        EXPECT_GT(tm.tmAveCharWidth, 3) << c.face;
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth) << c.face;
        m_dc.SelectObject(old);
        DeleteObject(font);
        // A positive height is the cell height.
        const HFONT cell = MakeFont(c.face, 24);
        m_dc.SelectObject(cell);
        m_dc.GetTextMetrics(&tm);
        EXPECT_NEAR(tm.tmHeight, 24, 1) << c.face;
        m_dc.SelectObject(old);
        DeleteObject(cell);
    }
    // Bold is wider than regular; a fixed face has one width for every character.
    const HFONT mono = MakeFont("Courier New", -20);
    m_dc.SelectObject(mono);
    int widths[3] {};
    m_dc.GetCharWidth('i', 'k', widths);
    EXPECT_EQ(widths[0], widths[2]);
    EXPECT_EQ(m_dc.GetTextExtent("iW", 2).cx, 2 * widths[0]);
    m_dc.SelectObject(m_font);
    DeleteObject(mono);
}

TEST_F(TextTest, CharacterWidthsOfEightBitCodes)
{
    int widths[256] {};
    ASSERT_TRUE(m_dc.GetCharWidth(0, 255, widths));
    EXPECT_GT(widths[0x80], 5); // the euro sign of Windows-1252
    EXPECT_GT(widths[0xE9], 5); // e acute
    EXPECT_GT(widths['W'], widths['i']);
    // Text extents add the character widths.
    EXPECT_EQ(m_dc.GetTextExtent("W\xE9i", 3).cx, widths['W'] + widths[0xE9] + widths['i']);
    EXPECT_FALSE(m_dc.GetCharWidth(10, 5, widths));
    // The 8-bit text draws as its Windows-1252 characters.
    Clear();
    m_dc.SetTextAlign(TA_BASELINE);
    m_dc.TextOut(10, 60, "\x80", 1);
    EXPECT_GT(CountNot(kWhite), 20);
}

TEST_F(TextTest, EscapementTurnsTheText)
{
    const HFONT turned = MakeFont("Times New Roman", -30, FW_NORMAL, 900);
    m_dc.SelectObject(turned);
    m_dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    m_dc.TextOut(60, 110, "HHHH", 4);
    const CRect ink = Ink();
    EXPECT_GT(ink.Height(), 2 * ink.Width());
    EXPECT_EQ(ink.right, 60); // turned a quarter to the left, the baseline runs up along x = 60
    EXPECT_LE(ink.bottom, 110);
    m_dc.SelectObject(m_font);
    DeleteObject(turned);
}

TEST_F(TextTest, BoldItalicUnderlineChangeTheInk)
{
    m_dc.SetTextAlign(TA_BASELINE);
    m_dc.TextOut(10, 50, "lll", 3);
    const int regular = CountNot(kWhite);
    const CRect regularInk = Ink();
    Clear();
    const HFONT bold = MakeFont("Times New Roman", -30, FW_BOLD);
    m_dc.SelectObject(bold);
    m_dc.TextOut(10, 50, "lll", 3);
    EXPECT_GT(CountNot(kWhite), regular);
    Clear();
    LOGFONT lf {};
    lf.lfHeight = -30;
    lf.lfUnderline = 1;
    std::strcpy(lf.lfFaceName, "Times New Roman");
    CFont underlined;
    underlined.CreateFontIndirect(&lf);
    m_dc.SelectObject(&underlined);
    m_dc.TextOut(10, 50, "lll", 3);
    EXPECT_GT(Ink().bottom, regularInk.bottom); // the underline lies below the baseline
    m_dc.SelectObject(m_font);
    DeleteObject(bold);
}

// Every font is measured once, whatever handle names it; each face, size and style keeps measures of its own, the
// same as a fresh measurement gives.
TEST_F(TextTest, AFontIsMeasuredOnceWhateverHandleNamesIt)
{
    struct Case {
        const char* name;
        const char* face;
        int height;
        int weight;
        BYTE italic;
    };
    const Case cases[] = {
        { "serif", "Times New Roman", -30, FW_NORMAL, 0 },      { "bold", "Times New Roman", -30, FW_BOLD, 0 },
        { "italic", "Times New Roman", -30, FW_NORMAL, 1 },     { "larger", "Times New Roman", -31, FW_NORMAL, 0 },
        { "cell height", "Times New Roman", 30, FW_NORMAL, 0 }, { "fixed", "Courier New", -30, FW_NORMAL, 0 },
        { "music", kMusicFaceName, -30, FW_NORMAL, 0 },         { "music cell", kMusicFaceName, 30, FW_NORMAL, 0 },
    };
    struct Measures {
        int widths[256] {};
        TEXTMETRIC metrics {};
        int extent { 0 };
    };
    auto measure = [&](const Case& c) {
        LOGFONT lf {};
        lf.lfHeight = c.height;
        lf.lfWeight = c.weight;
        lf.lfItalic = c.italic;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", c.face);
        CFont font;
        font.CreateFontIndirect(&lf);
        const HGDIOBJ old = m_dc.SelectObject(&font);
        Measures m;
        EXPECT_TRUE(m_dc.GetCharWidth(0, 255, m.widths)) << c.name;
        EXPECT_TRUE(m_dc.GetTextMetrics(&m.metrics)) << c.name;
        m.extent = static_cast<int>(m_dc.GetTextExtent("Wit\x74", 4).cx);
        m_dc.TextOut(20, 60, "Wit\x74", 4);
        m_dc.SelectObject(old);
        return m;
    };
    auto same = [](const Measures& a, const Measures& b) {
        return std::memcmp(a.widths, b.widths, sizeof a.widths) == 0 && a.metrics.tmHeight == b.metrics.tmHeight &&
               a.metrics.tmAscent == b.metrics.tmAscent && a.metrics.tmMaxCharWidth == b.metrics.tmMaxCharWidth &&
               a.extent == b.extent;
    };
    // Loading a font drops every measure; the music font is loaded at its first use, so before the passes.
    ASSERT_TRUE(LoadMusicFont());
    std::vector<Measures> first;
    for (const Case& c : cases)
        first.push_back(measure(c));
    // Each case is a font of its own: it measures unlike the one before it.
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_FALSE(same(first[i], first[i - 1])) << cases[i].name;

    // New handles for the same fonts ask the font engine nothing.
    const uint64_t asked = FontEngineQueries();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(same(measure(cases[i]), first[i])) << cases[i].name;
    EXPECT_EQ(FontEngineQueries(), asked);

    // Measured afresh in the other order, every font measures as it did: no font took another's measures.
    DropFontMeasurements();
    for (size_t i = std::size(cases); i-- > 0;)
        EXPECT_TRUE(same(measure(cases[i]), first[i])) << cases[i].name;
    EXPECT_GT(FontEngineQueries(), asked);
}

TEST_F(TextTest, TheSelectedFontsKeptWidthsFollowItsSelectionAndADropOfTheMeasures)
{
    int first[256];
    ASSERT_TRUE(m_dc.GetCharWidth(0, 255, first));
    // Read again through the measurement the handle keeps: the same widths, nothing asked of the engine.
    const uint64_t asked = FontEngineQueries();
    int again[256];
    ASSERT_TRUE(m_dc.GetCharWidth(0, 255, again));
    EXPECT_EQ(std::memcmp(first, again, sizeof first), 0);
    EXPECT_EQ(FontEngineQueries(), asked);

    // Another font selected in its place is read from its own measurement, not the one the context read last.
    const HFONT wide = MakeFont("Times New Roman", -60);
    m_dc.SelectObject(wide);
    int widths[256];
    ASSERT_TRUE(m_dc.GetCharWidth('W', 'W', widths));
    EXPECT_GT(widths[0], first['W']);
    m_dc.SelectObject(m_font);
    ASSERT_TRUE(m_dc.GetCharWidth('W', 'W', widths));
    EXPECT_EQ(widths[0], first['W']);
    EXPECT_TRUE(DeleteObject(wide));

    // Dropped measures are not read through a handle that still keeps one: the font is measured afresh.
    DropFontMeasurements();
    const uint64_t beforeDrop = FontEngineQueries();
    ASSERT_TRUE(m_dc.GetCharWidth(0, 255, again));
    EXPECT_GT(FontEngineQueries(), beforeDrop);
    EXPECT_EQ(std::memcmp(first, again, sizeof first), 0);
}

// Widths read last are kept for the font that gave them: a font made after another was deleted (often at the
// deleted one's address) reads its own widths, not the deleted font's.
TEST_F(TextTest, AFontMadeAfterADeletedOneReadsItsOwnWidths)
{
    int widths[1];
    int previous = 0;
    for (const int height : { -40, -80, -20 }) {
        const HFONT font = MakeFont("Times New Roman", height);
        const HGDIOBJ old = m_dc.SelectObject(font);
        // Read twice: the second time from what was kept.
        ASSERT_TRUE(m_dc.GetCharWidth('W', 'W', widths));
        ASSERT_TRUE(m_dc.GetCharWidth('W', 'W', widths));
        m_dc.SelectObject(old);
        EXPECT_TRUE(DeleteObject(font));
        EXPECT_NE(widths[0], previous) << height;
        previous = widths[0];
    }
}
