// The music face: every code of the glyph table draws and measures, codes without an entry draw nothing and
// measure 0, and the per-code corrections put heads, rests, flags and braces where the layout expects them.
// Also the font list and enumeration.
#include "tests/platform/gdi/GdiTestSupport.h"

#include "platform/font/FontService.h"
#include "platform/font/MusicGlyphTable.h"

#include <algorithm>
#include <string>

class MusicFontTest : public ScreenImageTest {
protected:
    void SetUp() override
    {
        ScreenImageTest::SetUp();
        ASSERT_TRUE(LoadMusicFont()) << MusicFontFile();
        m_dc.SetBkMode(TRANSPARENT);
        m_dc.SetTextAlign(TA_BASELINE | TA_LEFT);
        Select(kEm);
    }
    void TearDown() override
    {
        m_dc.SelectStockObject(SYSTEM_FONT);
        DeleteObject(m_font);
        ScreenImageTest::TearDown();
    }
    void Select(int em)
    {
        const HFONT font = MakeFont(kMusicFaceName, -em);
        m_dc.SelectObject(font);
        if (m_font)
            DeleteObject(m_font);
        m_font = font;
    }
    int Width(BYTE code)
    {
        int w = -1;
        m_dc.GetCharWidth(code, code, &w);
        return w;
    }
    void Draw(int x, int y, BYTE code)
    {
        const char c = static_cast<char>(code);
        m_dc.TextOut(x, y, &c, 1);
    }

    static constexpr int kEm = 48; // twelve pixels a staff space
    static constexpr int kSpace = kEm / 4;
    HFONT m_font { nullptr };
};

TEST_F(MusicFontTest, EveryMappedCodeDrawsAndMeasures)
{
    for (size_t i = 0; i < MusicGlyphTableSize(); ++i) {
        const BYTE code = MusicGlyphTableBegin()[i].code;
        Clear();
        Draw(40, 70, code);
        EXPECT_GT(Width(code), 0) << "code " << int(code);
        if (code == ' ')
            EXPECT_EQ(Ink(), CRect()) << "the space draws nothing";
        else
            EXPECT_FALSE(Ink().IsRectEmpty()) << "code " << int(code);
    }
    EXPECT_EQ(FindMusicGlyph(116)->codePoints[0], U'\uE0A4');
    EXPECT_EQ(FindMusicGlyph(7), nullptr);
}

TEST_F(MusicFontTest, UnmappedCodesDrawNothingAndMeasureZero)
{
    for (int code = 0; code < 256; ++code) {
        if (FindMusicGlyph(static_cast<BYTE>(code)))
            continue;
        Clear();
        Draw(40, 70, static_cast<BYTE>(code));
        EXPECT_EQ(Width(static_cast<BYTE>(code)), 0) << "code " << code;
        EXPECT_EQ(Ink(), CRect()) << "code " << code;
    }
    // In a string they take no room either.
    EXPECT_EQ(m_dc.GetTextExtent("t\x07t", 3).cx, 2 * Width('t'));
}

TEST_F(MusicFontTest, GlyphsSitWhereTheLayoutExpects)
{
    const int x = 40, y = 70;
    // The filled head: as wide as SMuFL's head, centred on its line, one space high.
    Clear();
    Draw(x, y, 116);
    CRect head = Ink();
    EXPECT_NEAR(Width(116), 0.295 * kEm, 1);
    EXPECT_NEAR(head.top, y - kSpace / 2, 1);
    EXPECT_NEAR(head.bottom, y + kSpace / 2, 1);
    EXPECT_NEAR(head.left, x, 1);

    // A whole rest hangs from the line a space above its own; a half rest stands on its line.
    Clear();
    Draw(x, y, 97);
    EXPECT_NEAR(Ink().top, y - kSpace, 1);
    Clear();
    Draw(x, y, 98);
    EXPECT_NEAR(Ink().bottom, y, 1);

    // An up-stem flag drawn at the head's place hangs from the stem end 3.5 spaces up, at the stem's side.
    Clear();
    Draw(x, y, 73);
    EXPECT_NEAR(Ink().top, y - 3.5 * kSpace, 1);
    EXPECT_NEAR(Ink().left, x + (0.295 - 0.03) * kEm, 1);
    // A down-stem flag stands on the stem end 3.5 spaces down.
    Clear();
    Draw(x, y - 40, 89);
    EXPECT_NEAR(Ink().bottom, y - 40 + 3.5 * kSpace, 1);

    // The treble clef is drawn at its G line: that line lies inside it, a space and a half above its middle.
    Clear();
    Draw(x, y, 128);
    EXPECT_LT(Ink().top, y - 2 * kSpace);
    EXPECT_GT(Ink().bottom, y + kSpace);

    // The heavy barline's width is half a space; the printer's stem glyph is 0.12 space wide.
    EXPECT_NEAR(Width(188), kSpace / 2, 1);
    EXPECT_NEAR(Width(107) * 100, 12 * kSpace, 100);

    // The vertical arpeggio segment rises from its origin, at least as long as the trill segment steps, so
    // that segments drawn a step apart join.
    Clear();
    Draw(x, y, 172);
    EXPECT_GT(Ink().Height(), 2 * Ink().Width());
    EXPECT_NEAR(Ink().bottom, y, 2);
    EXPECT_GE(Ink().Height(), Width(162));
}

TEST_F(MusicFontTest, BraceHalvesSpanTheBrace)
{
    // The brace of a system of height h is drawn at size q = h / 4, upper half at the middle less q; the whole
    // brace then covers the system.
    const int q = 25, top = 10, middle = top + 2 * q;
    Select(q);
    Clear();
    Draw(20, middle - q, 62);
    Draw(20, middle + q, 63);
    EXPECT_NEAR(Ink().top, top, 1);
    EXPECT_NEAR(Ink().bottom, top + 4 * q, 1);
    EXPECT_EQ(Width(63), 0);
}

TEST_F(MusicFontTest, MetricsOfTheMusicFace)
{
    TEXTMETRIC tm {};
    ASSERT_TRUE(m_dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmAscent, kEm);
    EXPECT_EQ(tm.tmDescent, kEm / 4);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, kEm);
    EXPECT_EQ(tm.tmAveCharWidth, Width(116));
    EXPECT_GE(tm.tmMaxCharWidth, Width(147)); // pppp is among the widest
    EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
    // A positive height is the cell.
    Select(-60);
    m_dc.GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight, 60);
}

namespace {

int CountFace(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD, LPARAM data)
{
    auto* seen = reinterpret_cast<std::vector<std::pair<std::string, int>>*>(data);
    seen->push_back({ lf->lfFaceName, tm->tmHeight });
    return 1;
}

int StopAtOnce(const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM)
{
    return 0;
}

} // namespace

TEST_F(MusicFontTest, FontListAndEnumerationNameTheProgramsFaces)
{
    std::vector<std::string> names;
    for (const FontFaceInfo& f : ListFontFaces())
        names.push_back(f.faceName);
    for (const char* face : { "MS Sans Serif", "Times New Roman", "Courier New", "Merlune", "Liberation Sans" })
        EXPECT_EQ(std::count(names.begin(), names.end(), face), 1) << face;

    std::vector<std::pair<std::string, int>> seen;
    EXPECT_EQ(EnumFontFamilies(m_dc, "Merlune", CountFace, reinterpret_cast<LPARAM>(&seen)), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "Merlune");
    EXPECT_GT(seen[0].second, 0);
    seen.clear();
    EnumFontFamilies(m_dc, nullptr, CountFace, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen.size(), names.size());
    EXPECT_EQ(EnumFontFamilies(m_dc, nullptr, StopAtOnce, 0), 0);
    seen.clear();
    EnumFontFamilies(m_dc, "No Such Face", CountFace, reinterpret_cast<LPARAM>(&seen));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(IsMusicFace("Merlune"));
    EXPECT_FALSE(IsMusicFace("merlune")); // face names compare exactly
}

// The program can end its GUI side and start another in the same process (a test program runs it several times):
// the second measures and draws the music face as the first did, with nothing kept from the first.
TEST(MusicFontRestart, AGuiSideStartedAgainMeasuresAndDrawsTheMusicFaceAsTheFirstDid)
{
    struct Seen {
        int width { -1 };
        int ink { 0 };
        bool operator==(const Seen&) const = default;
    };
    auto measureAndDraw = [] {
        Seen seen;
        StartGuiForTests();
        const HBITMAP image = CreateImageBitmap(160, 120);
        CDC dc;
        if (image == nullptr || !dc.Attach(CreateImageDC(image)))
            return seen;
        const HFONT font = MakeFont(kMusicFaceName, -40);
        dc.SelectObject(font);
        dc.GetCharWidth('t', 't', &seen.width);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(40, 80, "t", 1);
        const BitmapPixels pixels = GetBitmapPixels(image);
        for (int i = 0; i < pixels.stride * pixels.height; ++i)
            seen.ink += (pixels.bits[i] & 0xFFFFFF) != 0xFFFFFF;
        dc.SelectStockObject(SYSTEM_FONT);
        DeleteObject(font);
        dc.DeleteDC();
        DeleteObject(image);
        StopPlatformGui();
        return seen;
    };
    const Seen first = measureAndDraw();
    EXPECT_GT(first.width, 0);
    EXPECT_GT(first.ink, 0);
    EXPECT_EQ(measureAndDraw(), first);
}
