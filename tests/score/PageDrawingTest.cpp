// Pages of a score drawn through the artist: staff lines on their rows at each zoom, barlines of each style ending
// on the measure's right edge and reaching over joined staves, brackets, braces and system lines left of the
// system, systems outside the drawn area left out, hidden staves and measures not drawn, the same page printed
// through the printer artist, and the fixture document's pages written to PNG at two zooms and to a PDF file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "draw/CPrArtist.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTitleBlock.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

namespace {

std::filesystem::path RenderFile(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / name;
    std::filesystem::remove(file);
    return file;
}

int CountPdfPages(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (pdf.compare(0, 5, "%PDF-") != 0) {
        return -1;
    }
    int pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    }
    return pages;
}

// Places every page's systems by the default gaps, then lays the document out for a zoom.
void LayOut(CVesDoc& doc, int zoom)
{
    CScore& score = *doc.GetScore();
    Current() = CurrentContext {};
    Current().doc = &doc;
    Current().score = &score;
    for (int p = 0; p < score.GetPageCount(); ++p) {
        score.GetPage(p)->CalcStaffGaps(false);
    }
    LayOutForZoom(doc, zoom);
}

RECT RectOf(const CStaff* staff)
{
    RECT r;
    staff->GetStaffRect(r);
    return r;
}

RECT RectOf(const CLine* line)
{
    RECT r;
    line->GetLineRect(r);
    return r;
}

// A document of two tracks and four measures (two systems on one page), drawn at a zoom onto a page-sized image,
// with items drawing no placeholders so that only the score's structure inks the page.
class PageDrawing : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        CBarItem::s_suppressPlaceholders = true;
        m_doc = std::make_unique<CVesDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        // A barline 2 points wide shows its scaling with the zoom.
        m_doc->GetEngraving().Set(EngravingRecord::kBarlineThickness, 40);
        ASSERT_TRUE(Score().BuildStructure(4, 2));
    }
    void TearDown() override
    {
        CBarItem::s_suppressPlaceholders = false;
        Current() = CurrentContext {};
        GetDrawFlags() = DrawFlags {};
        GetDrawMetrics() = DrawMetrics {};
    }

    CScore& Score() { return *m_doc->GetScore(); }
    CLine* Line(int i) { return Score().GetLine(i); }
    CStaff* Staff(int line, int i) { return Line(line)->GetStaff(i); }
    int Zoom() const { return GetParam(); }

    // Lays the document out at the zoom and draws page 0 (or only the area given) onto a new image.
    TestImage& Draw() { return Draw(nullptr); }
    TestImage& Draw(const RECT* area)
    {
        LayOut(*m_doc, Zoom());
        RECT page;
        Score().GetPage(0)->GetPageRect(page);
        m_image = std::make_unique<TestImage>(page.right, page.bottom);
        CArtist artist;
        ArtistScope scope(artist, m_image->DC());
        DrawScorePage(*m_doc, 0, area != nullptr ? *area : page);
        artist.SelectDorirFont(Line(0)->GetPenWidth());
        m_heavy = artist.GetCharWidth(CArtist::kHeavyBarline);
        return *m_image;
    }
    // Barline width in pixels: 40 twentieths scaled by the system's space.
    int Thin() const { return std::max((40 * m_doc->GetZoom() / 100 + 6) / 20, 1); }

    std::unique_ptr<CVesDoc> m_doc;
    std::unique_ptr<TestImage> m_image;
    int m_heavy { 0 };
};

TEST_P(PageDrawing, StaffLinesLieOneSpaceApartAboutTheReferenceLine)
{
    // One staff with a single line, one with three lines a space apart above the reference line.
    Staff(1, 0)->SetLineMask(0x100);
    Staff(1, 1)->SetLineMask(0x700);
    const TestImage& image = Draw();
    const struct {
        int line, staff;
        std::vector<int> steps; // lines in spaces below the reference line
    } cases[] = {
        { 0, 0, { -2, -1, 0, 1, 2 } },
        { 0, 1, { -2, -1, 0, 1, 2 } },
        { 1, 0, { 0 } },
        { 1, 1, { -2, -1, 0 } },
    };
    for (const auto& c : cases) {
        const CStaff* staff = Staff(c.line, c.staff);
        const int space = staff->GetSpace();
        EXPECT_EQ(space, std::max(1, static_cast<int>(Zoom() * 6 / 100.0 + 0.5))) << c.line << "/" << c.staff;
        const CBar* bar = Score().GetBar(Line(c.line)->GetFirstBar());
        const int x = bar->GetLeft() + bar->GetWidth() / 2;
        std::vector<int> expected;
        for (int step : c.steps) {
            expected.push_back(staff->GetReferenceY() + step * space);
        }
        std::vector<int> rows;
        for (int y = staff->GetReferenceY() - 4 * space; y <= staff->GetReferenceY() + 4 * space; ++y) {
            if (image.Inked(x, y)) {
                rows.push_back(y);
            }
        }
        EXPECT_EQ(rows, expected) << "system " << c.line << " staff " << c.staff;
        // Lines run across the system.
        const RECT r = RectOf(staff);
        EXPECT_TRUE(image.Inked(r.left + 2, staff->GetReferenceY())) << c.line << "/" << c.staff;
        EXPECT_TRUE(image.Inked(r.right - 2, staff->GetReferenceY())) << c.line << "/" << c.staff;
        EXPECT_FALSE(image.Inked(r.left - 2, staff->GetReferenceY())) << c.line << "/" << c.staff;
        EXPECT_FALSE(image.Inked(r.right + 1, staff->GetReferenceY())) << c.line << "/" << c.staff;
    }
}

TEST_P(PageDrawing, BarlinesOfEachStyleEndOnTheMeasureEdge)
{
    // Measure 0 ends plain, 1 (the end of system 0) with a double line; measure 2 opens system 1 with a start
    // repeat and ends heavy; measure 3 ends with a final barline.
    Score().GetBar(1)->SetBarlines(0, 1);
    Score().GetBar(2)->SetBarlines(7, 8);
    Score().GetBar(3)->SetBarlines(0, 3);
    const TestImage& image = Draw();
    const int w = Thin();
    const int h = m_heavy;
    ASSERT_GT(h, w);
    const int g = (h + 1) / 2;
    struct Case {
        int bar;
        bool atRight;
        std::vector<std::pair<int, int>> runs; // relative to the edge
    };
    const Case cases[] = {
        { 0, true, { { -w, 0 } } },
        { 1, true, { { -g - 2 * w, -g - w }, { -w, 0 } } },
        { 2, false, { { 0, h }, { h + g, h + g + w } } },
        { 2, true, { { -h, 0 } } },
        { 3, true, { { -h - g - w, -h - g }, { -h, 0 } } },
    };
    for (const Case& c : cases) {
        const CBar* bar = Score().GetBar(c.bar);
        const CStaff* staff = Staff(bar->GetLineIndex(), 0);
        const int edge = c.atRight ? bar->GetRight() : bar->GetLeft();
        // Between two staff lines, above the spaces of a repeat's dots, so that only barlines ink the row.
        const int y = staff->StaffPosToY(3);
        std::vector<std::pair<int, int>> expected;
        for (const auto& run : c.runs) {
            expected.push_back({ edge + run.first, edge + run.second });
        }
        // A system's first barline may stand close after the system's clef: a start is looked at from the edge on.
        const int from = c.atRight ? edge - h - g - w - 3 : edge - 3;
        EXPECT_EQ(image.InkRuns(y, from, edge + h + g + w + 3), expected)
            << "measure " << c.bar << (c.atRight ? " end" : " start");
        // The barline reaches from the top line to the bottom line of the staff and no further.
        const int x = edge + c.runs.back().first;
        const RECT r = RectOf(staff);
        EXPECT_TRUE(image.Inked(x, r.top)) << c.bar;
        EXPECT_TRUE(image.Inked(x, r.bottom)) << c.bar;
        EXPECT_FALSE(image.Inked(x, r.top - 1)) << c.bar;
        EXPECT_FALSE(image.Inked(x, r.bottom + 1)) << c.bar;
    }
}

TEST_P(PageDrawing, RepeatBarlinesShowTheirDotsBesideTheThinLine)
{
    // Measure 0 closes a repeat, measure 2 opens system 1 with one and measure 3 ends with a final barline, which
    // has no dots: beside the thin line of each repeat, on every staff, ink in the two spaces around the middle line
    // and none in the outer spaces.
    Score().GetBar(0)->SetBarlines(0, 3);
    Score().GetBar(2)->SetBarlines(2, 0);
    Score().GetBar(3)->SetBarlines(0, 4);
    const TestImage& image = Draw();
    const int w = Thin();
    const int h = m_heavy;
    const int g = (h + 1) / 2;
    struct Case {
        int bar;
        bool atRight;
        bool dots;
    };
    for (const Case c : { Case { 0, true, true }, Case { 2, false, true }, Case { 3, true, false } }) {
        const CBar* bar = Score().GetBar(c.bar);
        const int space = Line(bar->GetLineIndex())->GetSpace();
        // From the thin line outward, as far as a gap and a space.
        const int thinEdge = c.atRight ? bar->GetRight() - h - g - w : bar->GetLeft() + h + g + w;
        const RECT beside = c.atRight ? RECT { thinEdge - g - space - 2, 0, thinEdge - 1, 0 }
                                      : RECT { thinEdge + 1, 0, thinEdge + g + space + 2, 0 };
        for (int s = 0; s < 2; ++s) {
            const CStaff* staff = Staff(bar->GetLineIndex(), s);
            auto inked = [&](int pos) {
                const int y = staff->StaffPosToY(pos);
                return !image.InkRuns(y, beside.left, beside.right).empty();
            };
            EXPECT_EQ(inked(1), c.dots) << "measure " << c.bar << " staff " << s << ": the upper dot";
            EXPECT_EQ(inked(-1), c.dots) << "measure " << c.bar << " staff " << s << ": the lower dot";
            EXPECT_FALSE(inked(3)) << "measure " << c.bar << " staff " << s;
            EXPECT_FALSE(inked(-3)) << "measure " << c.bar << " staff " << s;
        }
    }
}

TEST_P(PageDrawing, JoinedStavesShareOneBarlineAcrossTheGap)
{
    // System 0 joins its staves; system 1 keeps them apart.
    Line(0)->AddBracket(0x7F, 0, 1);
    const TestImage& image = Draw();
    for (int l = 0; l < 2; ++l) {
        const CBar* bar = Score().GetBar(Line(l)->GetFirstBar());
        const int x = bar->GetRight() - 1;
        const RECT upper = RectOf(Staff(l, 0));
        const RECT lower = RectOf(Staff(l, 1));
        const int gap = (upper.bottom + lower.top) / 2;
        EXPECT_EQ(image.Inked(x, gap), l == 0) << "system " << l;
        EXPECT_TRUE(image.Inked(x, upper.top)) << l;
        EXPECT_TRUE(image.Inked(x, lower.bottom)) << l;
        EXPECT_FALSE(image.Inked(x, upper.top - 1)) << l;
        EXPECT_FALSE(image.Inked(x, lower.bottom + 1)) << l;
    }
}

TEST_P(PageDrawing, HiddenStavesAndMeasuresDrawNothing)
{
    Staff(0, 1)->SetVisible(false);
    Score().GetBar(3)->SetHidden(true);
    const TestImage& image = Draw();
    // System 0 shows the five lines of its one visible staff.
    const int x = Score().GetBar(0)->GetLeft() + Score().GetBar(0)->GetWidth() / 2;
    const int systemTop = RectOf(Line(0)).top;
    const int nextTop = RectOf(Line(1)).top;
    int rows = 0;
    for (int y = std::max(systemTop - 20 * Line(0)->GetSpace(), 0); y < nextTop - 8 * Line(1)->GetSpace(); ++y) {
        rows += image.Inked(x, y);
    }
    EXPECT_EQ(rows, 5);
    // After its start (clef and time signature), system 1 draws the end barline of its shown measure only.
    const CStaff* staff = Staff(1, 0);
    const int between = staff->GetReferenceY() + staff->GetSpace() / 2;
    const RECT system = RectOf(Line(1));
    const auto runs = image.InkRuns(between, Line(1)->GetBarStart(), system.right + 2);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].second, Score().GetBar(2)->GetRight());
}

TEST_P(PageDrawing, BracketsBracesAndSystemLinesStandLeftOfTheirStaves)
{
    struct Case {
        const char* name;
        int kind;
    };
    const Case cases[] = { { "brace", 1 }, { "bracket", 2 }, { "system line", 3 }, { "thin bracket", 4 } };
    for (const Case& c : cases) {
        SetUp();
        Line(0)->AddBracket(c.kind, 0, 1);
        const TestImage& image = Draw();
        const CLine* line = Line(0);
        const RECT system = RectOf(line);
        const RECT upper = RectOf(Staff(0, 0));
        const RECT lower = RectOf(Staff(0, 1));
        const CPage* page = Score().GetPage(0);
        const int left = system.left + page->UnitsToPixels(Staff(0, 0)->GetBracketOffset(0));
        const int width = page->UnitsToPixels(Staff(0, 0)->GetBracketWidth(0));
        const int reach = line->GetSpace() / 2;
        EXPECT_GT(line->GetBracketIndent(), 0) << c.name;
        // Nothing but the bracket lies left of the system.
        const CRect ink = image.Ink(RECT { 0, upper.top - 4 * reach - 8, system.left, lower.bottom + 4 * reach + 8 });
        switch (c.kind) {
        case 1:
            // The brace's two halves fill the height of the group within its width.
            EXPECT_GE(ink.left, left - 1) << c.name;
            EXPECT_LE(ink.right, left + width + 1) << c.name;
            EXPECT_NEAR(ink.top, upper.top, (lower.bottom - upper.top) / 10 + 1) << c.name;
            EXPECT_NEAR(ink.bottom, lower.bottom, (lower.bottom - upper.top) / 10 + 1) << c.name;
            break;
        case 2:
        case 4: {
            const int thick = c.kind == 2 ? std::max((width + 1) / 2, 1) : Thin();
            const int hook = c.kind == 2 ? std::max(thick / 2, 1) : thick;
            EXPECT_EQ(ink.left, left) << c.name;
            EXPECT_EQ(ink.top, upper.top - reach - hook) << c.name;
            EXPECT_EQ(ink.bottom, lower.bottom + reach + 1 + hook) << c.name;
            // The upright is `thick` wide, between the staves.
            const std::vector<std::pair<int, int>> upright { { left, left + thick } };
            EXPECT_EQ(image.InkRuns((upper.bottom + lower.top) / 2, left - 2, system.left), upright) << c.name;
            // The hooks turn right, past the bracket's own width.
            EXPECT_TRUE(image.Inked(left + width + reach - 1, upper.top - reach - 1)) << c.name;
            EXPECT_TRUE(image.Inked(left + width + reach - 1, lower.bottom + reach + 1)) << c.name;
            break;
        }
        case 3: {
            // No ink left of the system: a thin line on its left edge over the whole group.
            EXPECT_EQ(ink.Width(), 0) << c.name;
            const std::vector<std::pair<int, int>> line { { system.left, system.left + Thin() } };
            EXPECT_EQ(image.InkRuns((upper.bottom + lower.top) / 2, system.left - 3, system.left + 10), line) << c.name;
            break;
        }
        }
        TearDown();
    }
}

TEST_P(PageDrawing, OnlySystemsMeetingTheAreaAreDrawn)
{
    LayOut(*m_doc, Zoom());
    const RECT first = RectOf(Line(0));
    const RECT second = RectOf(Line(1));
    // A system is drawn when the area comes within 8 spaces of it.
    ASSERT_GT(second.top - 8 * Line(1)->GetSpace(), first.bottom + 2);
    const RECT area { 0, 0, first.right + 10, first.bottom + 2 };
    const TestImage& image = Draw(&area);
    EXPECT_GT(image.Ink(RECT { first.left, first.top, first.right, first.bottom + 1 }).Width(), 0);
    EXPECT_EQ(image.Ink(RECT { second.left, second.top, second.right, second.bottom + 1 }).Width(), 0);
}

TEST_P(PageDrawing, AMeasureRedrawnThroughABufferShowsWhatThePageShowed)
{
    // Items drawing their placeholders, barlines of other styles and a bracket around the measure.
    CBarItem::s_suppressPlaceholders = false;
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note({ .time = 0, .value = 3 }) });
    fixture::AddTrackItems(Score(), 1, 1, { fixture::Note({ .time = 480, .value = 3 }) });
    Score().GetBar(1)->SetBarlines(7, 3);
    Line(0)->AddBracket(2, 0, 1);
    TestImage& image = Draw();
    const std::vector<uint32_t> page = image.Snapshot();
    CBar* bar = Score().GetBar(1);
    RECT spoiled;
    bar->GetBarRect(spoiled);
    spoiled.top -= 8 * Line(0)->GetSpace();
    spoiled.bottom += 8 * Line(0)->GetSpace() + 1;
    image.DC().FillSolidRect(&spoiled, RGB(200, 0, 0));
    ASSERT_NE(image.Snapshot(), page);
    {
        CArtist artist;
        ArtistScope scope(artist, image.DC());
        bar->SetContext();
        bar->DrawBuffered(0);
    }
    EXPECT_TRUE(image.Snapshot() == page) << "the measure's rectangle shows the page again";
}

INSTANTIATE_TEST_SUITE_P(Zooms, PageDrawing, ::testing::Values(100, 200),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// The same page through the printer artist: points become dots at the printer's resolution.
TEST(PagePrinting, StaffLinesAndBarlinesLandOnTheirDots)
{
    StartGuiForTests();
    SetUpFontsOnce();
    CBarItem::s_suppressPlaceholders = true;
    CVesDoc doc;
    doc.GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
    ASSERT_TRUE(doc.GetScore()->BuildStructure(2, 1));
    LayOut(doc, 100);
    constexpr int kDpi = 144;
    RECT page;
    doc.GetScore()->GetPage(0)->GetPageRect(page);
    TestImage image(page.right * kDpi / 72, page.bottom * kDpi / 72);
    CPrArtist artist;
    artist.SetResolution(kDpi, kDpi);
    {
        ArtistScope scope(artist, image.DC());
        GetDrawFlags().printing = true;
        DrawScorePage(doc, 0, page);
        GetDrawFlags() = DrawFlags {};
    }
    const CStaff* staff = doc.GetScore()->GetLine(0)->GetStaff(0);
    const CBar* bar = doc.GetScore()->GetBar(0);
    const int x = artist.DeviceX(bar->GetLeft() + bar->GetWidth() / 2);
    for (int step = -2; step <= 2; ++step) {
        const int y = artist.DeviceY(staff->GetReferenceY() + step * staff->GetSpace());
        EXPECT_TRUE(image.Inked(x, y) || image.Inked(x, y - 1) || image.Inked(x, y + 1)) << step;
        EXPECT_FALSE(image.Inked(x, y + artist.DeviceY(staff->GetSpace()) / 2)) << step;
    }
    // The plain end barline ends on the measure's right edge in dots.
    const int between = artist.DeviceY(staff->GetReferenceY()) + artist.DeviceY(staff->GetSpace()) / 2;
    const auto runs = image.InkRuns(between, x, image.Width());
    ASSERT_FALSE(runs.empty());
    EXPECT_NEAR(runs.front().second, artist.DeviceX(bar->GetRight()), 1);
    CBarItem::s_suppressPlaceholders = false;
    Current() = CurrentContext {};
}

// A two-page score with a title, a composer, a header "Page #P" and a footer "#D": the texts stand where an
// engraver puts them, on screen and in print.
class TitlePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        CBarItem::s_suppressPlaceholders = true;
        SetTitleClock([] {
            std::tm when {};
            when.tm_year = 2026 - 1900;
            when.tm_mon = 2;
            when.tm_mday = 7;
            when.tm_hour = 9;
            when.tm_min = 5;
            return when;
        });
        m_doc = std::make_unique<CVesDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        m_doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 2);
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(8, 2));
        ASSERT_EQ(m_doc->GetScore()->GetPageCount(), 2);
        // Room for the titles above the first system.
        m_doc->GetScore()->GetLine(0)->SetTop(2160);
        m_doc->GetTitleBlock(0).SetText(0, "Sonata in D");
        m_doc->GetTitleBlock(0).SetText(1, "for two instruments");
        m_doc->GetTitleBlock(2).SetText(0, "A. Composer");
        m_doc->GetTitleBlock(4).SetText(0, "Page #P");
        m_doc->GetTitleBlock(6).SetText(0, "#D");
    }
    void TearDown() override
    {
        SetTitleClock({});
        CBarItem::s_suppressPlaceholders = false;
        Current() = CurrentContext {};
        GetDrawMetrics() = DrawMetrics {};
    }

    // The texts drawn on a page, by text: the operation, x and baseline y.
    struct Drawn {
        std::string op;
        int x { 0 };
        int y { 0 };
    };
    std::map<std::string, Drawn> TextsOf(int page)
    {
        RecordingArtist artist;
        Current().artist = &artist;
        RECT rect;
        m_doc->GetScore()->GetPage(page)->GetPageRect(rect);
        DrawScorePage(*m_doc, page, rect);
        Current().artist = nullptr;
        std::map<std::string, Drawn> texts;
        for (const auto& call : artist.Calls()) {
            if (call.op.rfind("DrawText", 0) == 0 && call.args.size() >= 2) {
                texts[call.text] = Drawn { call.op, call.args[0], call.args[1] };
            }
        }
        return texts;
    }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(TitlePages, TitlesOnTheFirstPageHeadersAndFootersOnEveryPage)
{
    LayOut(*m_doc, 100);
    RECT page;
    RECT area;
    m_doc->GetScore()->GetPage(0)->GetPageRect(page);
    m_doc->GetScore()->GetPage(0)->GetAreaRect(area);
    const int firstStaffTop = RectOf(m_doc->GetScore()->GetLine(0)).top;

    auto first = TextsOf(0);
    ASSERT_EQ(first.count("Sonata in D"), 1u);
    const Drawn title = first["Sonata in D"];
    EXPECT_EQ(title.op, "DrawTextCentered");
    EXPECT_EQ(title.x, (area.left + area.right) / 2);
    EXPECT_GT(title.y, area.top);
    const Drawn subtitle = first["for two instruments"];
    EXPECT_EQ(subtitle.x, title.x);
    EXPECT_GT(subtitle.y, title.y) << "the second title line under the first";
    ASSERT_EQ(first.count("A. Composer"), 1u);
    const Drawn composer = first["A. Composer"];
    EXPECT_EQ(composer.op, "DrawTextRight");
    EXPECT_EQ(composer.x, area.right);
    EXPECT_GT(composer.y, subtitle.y) << "the composer under the title";
    EXPECT_LT(composer.y, firstStaffTop) << "and above the music";
    const Drawn header = first["Page 1"];
    EXPECT_EQ(header.op, "DrawTextLeft");
    EXPECT_EQ(header.x, area.left);
    EXPECT_GT(header.y, page.top);
    EXPECT_LT(header.y, area.top) << "in the top margin";
    const Drawn footer = first["7 Mar 2026"];
    EXPECT_EQ(footer.op, "DrawTextCentered");
    EXPECT_GT(footer.y, area.bottom) << "in the bottom margin";
    EXPECT_LT(footer.y, page.bottom);

    auto second = TextsOf(1);
    EXPECT_EQ(second.count("Sonata in D"), 0u);
    EXPECT_EQ(second.count("A. Composer"), 0u);
    ASSERT_EQ(second.count("Page 2"), 1u);
    EXPECT_EQ(second["Page 2"].y, header.y);
    EXPECT_EQ(second.count("7 Mar 2026"), 1u);

    // An alternating header moves to the right on even pages; one from page 2 on leaves page 1 alone.
    m_doc->GetTitleBlock(4).SetPageFields(true, 2, 0);
    EXPECT_EQ(TextsOf(0).count("Page 1"), 0u);
    second = TextsOf(1);
    EXPECT_EQ(second["Page 2"].op, "DrawTextRight");
    EXPECT_EQ(second["Page 2"].x, area.right);
}

TEST_F(TitlePages, RenderToPngAndPdf)
{
    LayOut(*m_doc, 100);
    for (int p = 0; p < 2; ++p) {
        const auto file = RenderFile("titles-page" + std::to_string(p + 1) + ".png");
        ASSERT_TRUE(SavePageImage(*m_doc, p, file.string().c_str())) << file;
        // The header inks the top margin and the footer the bottom margin of each page.
        RECT page;
        RECT area;
        m_doc->GetScore()->GetPage(p)->GetPageRect(page);
        m_doc->GetScore()->GetPage(p)->GetAreaRect(area);
        TestImage image(page.right, page.bottom);
        {
            CArtist artist;
            ArtistScope scope(artist, image.DC());
            DrawScorePage(*m_doc, p, page);
        }
        int inkAboveArea = 0;
        for (int y = 0; y < area.top; ++y) {
            inkAboveArea += static_cast<int>(image.InkRuns(y, 0, image.Width()).size());
        }
        EXPECT_GT(inkAboveArea, 0) << "header on page " << p + 1;
        int inkBelowArea = 0;
        for (int y = area.bottom + 1; y < image.Height(); ++y) {
            inkBelowArea += static_cast<int>(image.InkRuns(y, 0, image.Width()).size());
        }
        EXPECT_GT(inkBelowArea, 0) << "footer on page " << p + 1;
    }
    const auto pdf = RenderFile("titles.pdf");
    EXPECT_EQ(PrintScoreToPdf(*m_doc, pdf.string().c_str()), 2);
    EXPECT_EQ(CountPdfPages(pdf), 2);
}

// The document the file tests use, its pages written out for people to look at.
class FixturePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartGuiForTests();
        SetUpFontsOnce();
        GetDrawFlags() = DrawFlags {};
        m_doc = fixture::MakeFixtureDocument();
    }
    void TearDown() override
    {
        Current() = CurrentContext {};
        GetDrawMetrics() = DrawMetrics {};
    }

    fixture::PortListScope m_ports { fixture::FixturePorts() };
    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(FixturePages, RenderToPngAtTwoZoomsAndToAPdfOfEveryPage)
{
    CScore& score = *m_doc->GetScore();
    ASSERT_EQ(score.GetPageCount(), fixture::kFixturePages);
    for (int zoom : { 100, 200 }) {
        LayOut(*m_doc, zoom);
        for (int p = 0; p < score.GetPageCount(); ++p) {
            const auto file = RenderFile("fixture-page" + std::to_string(p + 1) + "-" + std::to_string(zoom) + ".png");
            ASSERT_TRUE(SavePageImage(*m_doc, p, file.string().c_str())) << file;
            EXPECT_GT(std::filesystem::file_size(file), 1000u) << file;
        }
    }
    const auto pdf = RenderFile("fixture.pdf");
    EXPECT_EQ(PrintScoreToPdf(*m_doc, pdf.string().c_str()), fixture::kFixturePages);
    EXPECT_EQ(CountPdfPages(pdf), fixture::kFixturePages);
    // Printing leaves the document at the zoom it had.
    EXPECT_EQ(m_doc->GetZoom(), 200);
}

TEST_F(FixturePages, EverySystemOfAPageShowsItsStavesAtEachZoom)
{
    CScore& score = *m_doc->GetScore();
    for (int zoom : { 100, 200 }) {
        LayOut(*m_doc, zoom);
        for (int p = 0; p < score.GetPageCount(); ++p) {
            RECT page;
            score.GetPage(p)->GetPageRect(page);
            TestImage image(page.right, page.bottom);
            CArtist artist;
            {
                ArtistScope scope(artist, image.DC());
                DrawScorePage(*m_doc, p, page);
            }
            const CPage* pg = score.GetPage(p);
            for (int l = pg->GetFirstLine(); l < pg->GetFirstLine() + pg->GetLineCount(); ++l) {
                for (int s = 0; s < fixture::kFixtureTracks; ++s) {
                    const CStaff* staff = score.GetLine(l)->GetStaff(s);
                    const RECT r = RectOf(staff);
                    // Every line of the staff is inked somewhere along its row.
                    for (int step = -2; step <= 2; ++step) {
                        const int y = staff->GetReferenceY() + step * staff->GetSpace();
                        EXPECT_GT(image.InkRuns(y, r.left, r.right).size(), 0u)
                            << "zoom " << zoom << " system " << l << " staff " << s << " line " << step;
                    }
                }
            }
        }
    }
    // A page the score does not have is refused.
    EXPECT_FALSE(SavePageImage(*m_doc, score.GetPageCount(), "never.png"));
}

} // namespace

TEST_F(FixturePages, LayingOutAtAZoomPlacesTheMeasuresAsAFreshLayoutWouldWhateverTheZoomBefore)
{
    CScore& score = *m_doc->GetScore();
    for (int zoom : { 50, 100, 200, 100 }) {
        LayOutForZoom(*m_doc, zoom);
        std::vector<std::pair<int32_t, int32_t>> once;
        for (int b = 0; b < score.GetBarCount(); ++b) {
            once.emplace_back(score.GetBar(b)->GetLeft(), score.GetBar(b)->GetWidth());
        }
        LayOutForZoom(*m_doc, zoom);
        for (int b = 0; b < score.GetBarCount(); ++b) {
            EXPECT_EQ(score.GetBar(b)->GetLeft(), once[b].first) << "measure " << b << " at " << zoom << " %";
            EXPECT_EQ(score.GetBar(b)->GetWidth(), once[b].second) << "measure " << b << " at " << zoom << " %";
        }
    }
}

// Layout and drawing measure each face, size and style once for the run: laying the score out and drawing its pages
// again at a zoom already used asks the font engine for nothing, and places and draws the same.
TEST_F(FixturePages, ASecondLayoutAndDrawingAsksTheFontEngineNothing)
{
    CScore& score = *m_doc->GetScore();
    auto layOutAndDraw = [&](std::vector<std::vector<uint32_t>>* pages) {
        LayOut(*m_doc, 100);
        for (int p = 0; p < score.GetPageCount(); ++p) {
            RECT page;
            score.GetPage(p)->GetPageRect(page);
            TestImage image(page.right, page.bottom);
            CArtist artist;
            {
                ArtistScope scope(artist, image.DC());
                DrawScorePage(*m_doc, p, page);
            }
            pages->push_back(image.Snapshot());
        }
    };
    std::vector<std::vector<uint32_t>> first;
    layOutAndDraw(&first);
    const uint64_t asked = FontEngineQueries();
    std::vector<std::vector<uint32_t>> second;
    layOutAndDraw(&second);
    EXPECT_EQ(FontEngineQueries(), asked);
    EXPECT_TRUE(first == second);
}
