// The test card drawn on screen at 100 % and 200 % and through the printer artist at 600 dots per inch: pen
// widths, dash runs, curve passes, arrow and beam geometry, aligned text, staff-line masks, ledger-line counts,
// barline widths, brace size and the trill line come out as the drawing layer's arithmetic says, in the units of
// each target. The images are written under the build folder to be looked at; a two-page PDF is printed too.
#include "tests/draw/TestCard.h"
#include "tests/draw/ArtistTestSupport.h"

#include "draw/CPrArtist.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/ImageFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Target {
    const char* name;
    int zoom; // screen zoom, or 100 on the printer
    int dpi;  // 0 on screen
};

std::filesystem::path OutputFile(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::current_path() / "draw-test-output";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / name;
    std::filesystem::remove(file);
    return file;
}

// Runs of consecutive values.
std::vector<std::pair<int, int>> Groups(const std::vector<int>& rows)
{
    std::vector<std::pair<int, int>> groups;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (groups.empty() || rows[i] != groups.back().second)
            groups.push_back({ rows[i], rows[i] + 1 });
        else
            groups.back().second = rows[i] + 1;
    }
    return groups;
}

std::vector<int> RowsBetween(const TestImage& image, int x, int top, int bottom)
{
    std::vector<int> rows;
    for (int y = std::max(0, top); y < std::min(image.Height(), bottom); ++y)
        if (image.Inked(x, y))
            rows.push_back(y);
    return rows;
}

} // namespace

class TestCardTest : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        const Target& t = GetParam();
        if (t.dpi) {
            auto printer = std::make_unique<CPrArtist>();
            printer->SetResolution(t.dpi, t.dpi);
            m_printer = printer.get();
            m_artist = std::move(printer);
        } else {
            m_artist = std::make_unique<CArtist>();
            m_artist->SetZoom(t.zoom);
        }
        m_image = std::make_unique<TestImage>(Map(TestCard::kWidth), Map(TestCard::kHeight));
        m_scope = std::make_unique<ArtistScope>(*m_artist, m_image->DC());
        TestCard::Draw(*m_artist, GetDefaultFonts().text.face);
    }
    void TearDown() override
    {
        m_scope.reset();
        m_artist.reset();
        m_image.reset();
        GetDrawMetrics() = DrawMetrics {};
    }

    // Points of the card at 100 % to pixels of the image.
    int Map(int v) const { return m_printer ? m_printer->DeviceX(v) : MulDiv(v, GetParam().zoom, 100); }
    // A position a number of steps from a base: on screen both are scaled first, the printer converts the sum.
    int MapSum(int base, int k, int step) const { return m_printer ? Map(base + k * step) : Map(base) + k * Map(step); }
    // Pixels of a pen the card asks for in twentieths at 100 %.
    int PenPixels(int twentieths) const { return std::max(1, (Map(twentieths) + 6) / 20); }
    RECT MapRect(const RECT& r) const { return RECT { Map(r.left), Map(r.top), Map(r.right), Map(r.bottom) }; }

    TestImage& Image() { return *m_image; }

    std::unique_ptr<CArtist> m_artist;
    CPrArtist* m_printer { nullptr };
    std::unique_ptr<TestImage> m_image;
    std::unique_ptr<ArtistScope> m_scope;
};

TEST_P(TestCardTest, PensHaveTheirWidthsInPixels)
{
    for (int i = 0; i < 3; ++i) {
        const int row = Map(TestCard::kPenRows[i]);
        const auto rows = RowsBetween(Image(), Map(50), row - Map(4), row + Map(4));
        ASSERT_EQ(Groups(rows).size(), 1u) << "pen " << TestCard::kPenWidths[i];
        EXPECT_EQ(static_cast<int>(rows.size()), PenPixels(TestCard::kPenWidths[i]))
            << "pen " << TestCard::kPenWidths[i];
        EXPECT_TRUE(std::count(rows.begin(), rows.end(), row)) << "pen " << TestCard::kPenWidths[i];
    }
}

TEST_P(TestCardTest, DashesRunEightAndSixOrTwoAndFourPenWidths)
{
    const int p = PenPixels(20);
    const int end = Map(TestCard::kDashEnd);
    struct Kind {
        int row, dash, gap;
    };
    for (const Kind& k :
         { Kind { TestCard::kDashRowLong, 8 * p, 6 * p }, Kind { TestCard::kDashRowShort, 2 * p, 4 * p } }) {
        std::vector<std::pair<int, int>> expected;
        for (int s = 0; s < end; s += k.dash + k.gap)
            expected.push_back({ s, std::min(s + k.dash, end) });
        EXPECT_EQ(Image().InkRuns(Map(k.row), 0, end + 2 * p), expected) << "dash " << k.dash;
    }
}

TEST_P(TestCardTest, TheArcIsTheUpperHalfOfItsCircle)
{
    const RECT box = MapRect(TestCard::kArc);
    const int middle = (box.top + box.bottom) / 2;
    const int slack = PenPixels(20) + 1;
    // Ink over the top half, reaching the top and both sides; nothing in the lower half.
    const CRect upper = Image().Ink(RECT { box.left - slack, box.top - slack, box.right + slack, middle + 1 });
    EXPECT_NEAR(upper.top, box.top, slack);
    EXPECT_NEAR(upper.left, box.left, slack);
    EXPECT_NEAR(upper.right, box.right, slack);
    EXPECT_GE(upper.bottom, middle - slack);
    EXPECT_EQ(Image().Ink(RECT { box.left, middle + slack + 1, box.right, box.bottom + slack }).Width(), 0);
    // A circle's outline: the middle of the box stays clear.
    EXPECT_FALSE(Image().Inked((box.left + box.right) / 2, (box.top + middle) / 2 + slack));
}

TEST_P(TestCardTest, ThickCurvesDrawOnePassPerPixelOfThickness)
{
    // The same curve built from single passes with a plain artist in the image's own pixels.
    const int thickness = m_printer ? m_printer->DeviceY(TestCard::kCurveThickness) : Map(TestCard::kCurveThickness);
    const int passes = thickness / 20 + 1;
    POINT pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = m_printer ? m_printer->ConvertPoint(TestCard::kCurve[i])
                           : POINT { Map(TestCard::kCurve[i].x), Map(TestCard::kCurve[i].y) };
    TestImage expected(Image().Width(), Image().Height());
    CArtist plain;
    {
        ArtistScope scope(plain, expected.DC());
        for (int i = 0; i < passes; ++i) {
            const POINT moved[4] = { pts[0], { pts[1].x, pts[1].y + i }, { pts[2].x, pts[2].y + i }, pts[3] };
            plain.DrawCurve(moved, 0, false, 0);
        }
    }
    const CRect cell(MapRect(TestCard::kCurveCell));
    int differing = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            differing += Image().Inked(x, y) != expected.Inked(x, y);
    EXPECT_EQ(differing, 0) << passes << " passes";
    EXPECT_EQ(Image().Ink(cell), expected.Ink(cell));
}

TEST_P(TestCardTest, ArrowHeadsAndBeamsFillTheirShapes)
{
    // The arrow: tip at the end, corners 2.5 half-sizes back, a half-size either side (the pen adds its half).
    const int p = PenPixels(20);
    const double half = Map(TestCard::kArrowSize) / 2.0;
    const int tipX = Map(TestCard::kArrowTo.x);
    const int fromX = Map(TestCard::kArrowFrom.x);
    const int y = Map(TestCard::kArrowFrom.y) + p / 2;
    const CRect arrow = Image().Ink(MapRect(TestCard::kArrowCell));
    EXPECT_NEAR(arrow.left, fromX + static_cast<int>(tipX - fromX - 2.5 * half), p + 1);
    EXPECT_NEAR(arrow.right, tipX + 1, p + 1);
    EXPECT_NEAR(arrow.top, y - half, p + 1);
    EXPECT_NEAR(arrow.bottom, y + half + 1, p + 1);
    EXPECT_TRUE(Image().Inked((arrow.left + arrow.right) / 2, y)) << "filled";

    // The beam: on screen as many one-pixel lines as asked (widened by the pen), on the printer a polygon of the
    // count converted to dots.
    const int middle = Map((TestCard::kBeamStart.x + TestCard::kBeamEnd.x) / 2);
    const CRect cell(MapRect(TestCard::kBeamCell));
    const auto rows = RowsBetween(Image(), middle, cell.top, cell.bottom);
    ASSERT_EQ(Groups(rows).size(), 1u);
    const int thickness = m_printer ? m_printer->DeviceY(TestCard::kBeamLines) : Map(TestCard::kBeamLines) + p - 1;
    EXPECT_NEAR(static_cast<int>(rows.size()), thickness, 1);
    // It starts at the first note and reaches past the last by half a stem.
    const CRect beam = Image().Ink(cell);
    EXPECT_EQ(beam.left, Map(TestCard::kBeamStart.x));
    EXPECT_GE(beam.right, Map(TestCard::kBeamEnd.x));
    EXPECT_LE(beam.right, Map(TestCard::kBeamEnd.x) + Map(4));
}

TEST_P(TestCardTest, TextIsAnchoredLeftCentredAndRightOnItsBaseline)
{
    const int slack = Map(2) + 1;
    const CRect cell(MapRect(TestCard::kTextCell));
    const int lineHeight = Map(TestCard::kTextSize) + 2;
    auto inkOfLine = [&](POINT at) {
        return Image().Ink(RECT { cell.left, Map(at.y) - lineHeight, cell.right, Map(at.y) + Map(2) });
    };
    const CRect left = inkOfLine(TestCard::kTextLeft);
    EXPECT_NEAR(left.left, Map(TestCard::kTextLeft.x), slack);
    EXPECT_NEAR(left.bottom, Map(TestCard::kTextLeft.y), 1) << "no descenders: the ink stands on the baseline";
    const CRect centre = inkOfLine(TestCard::kTextCentre);
    EXPECT_NEAR((centre.left + centre.right) / 2, Map(TestCard::kTextCentre.x), slack);
    const CRect right = inkOfLine(TestCard::kTextRight);
    EXPECT_NEAR(right.right, Map(TestCard::kTextRight.x), slack);
    EXPECT_NEAR(right.bottom, Map(TestCard::kTextRight.y), 1);
    EXPECT_NEAR(left.Height(), Map(9), Map(2) + 1) << "cap height of a 12-point face";
}

TEST_P(TestCardTest, StaffLinesFollowTheMaskAndLedgerLinesCountOutward)
{
    const int pen = PenPixels(10);
    // Five lines a space apart around the middle.
    const auto staff = Groups(RowsBetween(Image(), Map(TestCard::kStaffCheckColumn),
                                          MapSum(TestCard::kStaffMiddle, -3, TestCard::kSpace),
                                          MapSum(TestCard::kStaffMiddle, 3, TestCard::kSpace)));
    ASSERT_EQ(staff.size(), 5u);
    for (int k = -2; k <= 2; ++k) {
        const auto& line = staff[static_cast<size_t>(k + 2)];
        const int centre = MapSum(TestCard::kStaffMiddle, k, TestCard::kSpace);
        EXPECT_TRUE(line.first <= centre && centre < line.second) << "line " << k;
        EXPECT_EQ(line.second - line.first, pen) << "line " << k;
    }
    // The staff ends half a pen before its right end.
    const CRect staffInk =
        Image().Ink(RECT { Map(TestCard::kStaffLeft), MapSum(TestCard::kStaffMiddle, -2, TestCard::kSpace),
                           Map(TestCard::kStaffLeft + 5), MapSum(TestCard::kStaffMiddle, -2, TestCard::kSpace) + 1 });
    // (a wider pen's round end reaches back by its half)
    const int staffStart = Map(TestCard::kStaffLeft) + (pen + 1) / 2;
    EXPECT_EQ(staffInk.left, pen > 1 ? staffStart - pen / 2 : staffStart);

    // Position -8: ledger lines three and four spaces below the middle, nothing else below the staff there.
    const int column = Map(TestCard::kLedgerX) + Map(2);
    const auto ledger =
        Groups(RowsBetween(Image(), column, MapSum(TestCard::kStaffMiddle, 2, TestCard::kSpace) + pen + 1,
                           MapSum(TestCard::kStaffMiddle, 5, TestCard::kSpace)));
    ASSERT_EQ(ledger.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const int centre = MapSum(TestCard::kStaffMiddle, 3 + k, TestCard::kSpace);
        EXPECT_TRUE(ledger[static_cast<size_t>(k)].first <= centre && centre < ledger[static_cast<size_t>(k)].second)
            << "ledger line " << k;
    }
}

TEST_P(TestCardTest, TheFinalBarlineHasItsThinAndHeavyWidths)
{
    m_artist->SelectDorirFont(m_artist->Scale(TestCard::kMusicSize));
    const int heavy = m_printer ? m_printer->GetSymbolWidthDevice(CArtist::kHeavyBarline)
                                : m_artist->GetCharWidth(CArtist::kHeavyBarline);
    ASSERT_GT(heavy, 1);
    const int g = (heavy + 1) / 2;
    const int w = PenPixels(TestCard::kBarlineWidth);
    const int x = Map(TestCard::kStaffRight);
    // A row between two staff lines.
    const int row =
        (MapSum(TestCard::kStaffMiddle, 0, TestCard::kSpace) + MapSum(TestCard::kStaffMiddle, 1, TestCard::kSpace)) / 2;
    const std::vector<std::pair<int, int>> expected { { x - heavy - g - w, x - heavy - g }, { x - heavy, x } };
    EXPECT_EQ(Image().InkRuns(row, Map(TestCard::kStaffCheckColumn) + 1, x + Map(5)), expected);
    // From the top to the bottom line of the staff, both included.
    const int top = MapSum(TestCard::kStaffMiddle, -2, TestCard::kSpace);
    const int bottom = MapSum(TestCard::kStaffMiddle, 2, TestCard::kSpace);
    const auto rows = RowsBetween(Image(), x - 1, top, bottom + 1);
    EXPECT_EQ(static_cast<int>(rows.size()), bottom + 1 - top);
}

TEST_P(TestCardTest, TheBraceSpansItsHeightAndTheTrillLineItsLength)
{
    const int height = TestCard::kBrace.bottom - TestCard::kBrace.top;
    EXPECT_EQ(m_artist->GetFontSpec().size, m_artist->Scale(TestCard::kMusicSize))
        << "music size again after the brace";
    const CRect brace =
        Image().Ink(RECT { 0, Map(TestCard::kBrace.top - 5), Map(15), Map(TestCard::kBrace.bottom + 5) });
    // The music face's brace covers its four quarters to within a few hundredths.
    const int tolerance = 2 + Map(height) / 30;
    EXPECT_NEAR(brace.top, Map(TestCard::kBrace.top), tolerance);
    EXPECT_NEAR(brace.bottom, Map(TestCard::kBrace.bottom), tolerance);

    const CRect trill =
        Image().Ink(RECT { Map(15), Map(TestCard::kWavyRow - 10), Map(TestCard::kWidth), Map(TestCard::kWavyRow + 5) });
    const int step = m_artist->GetSymbolWidth(CArtist::kTrillSegment);
    ASSERT_GT(step, 0);
    EXPECT_NEAR(trill.left, Map(TestCard::kWavyLeft), Map(2) + 1); // the segment glyph overhangs a little
    EXPECT_GE(trill.right, Map(TestCard::kWavyRight) - 1);
    EXPECT_LE(trill.right, Map(TestCard::kWavyRight + step) + 2);

    // The glissando rises along its line.
    const CRect gliss = Image().Ink(RECT { Map(TestCard::kGlissFrom.x - 5), Map(TestCard::kGlissTo.y - 15),
                                           Map(TestCard::kGlissTo.x + 15), Map(TestCard::kGlissFrom.y + 10) });
    EXPECT_GT(gliss.Width(), Map(80));
    EXPECT_GT(gliss.Height(), Map(20));
}

TEST_P(TestCardTest, IsWrittenOutToLookAt)
{
    const auto file = OutputFile(std::string("test-card-") + GetParam().name + ".png");
    HBITMAP bitmap = static_cast<HBITMAP>(Image().DC().GetCurrentObject(OBJ_BITMAP));
    ASSERT_TRUE(SaveBitmapAsPng(bitmap, file.string().c_str()));
    EXPECT_GT(std::filesystem::file_size(file), 100u);
}

INSTANTIATE_TEST_SUITE_P(Targets, TestCardTest,
                         ::testing::Values(Target { "screen100", 100, 0 }, Target { "screen200", 200, 0 },
                                           Target { "printer600", 100, 600 }),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

TEST(TestCardPrinting, PrintsTwoPagesOfVectorsToAPdfFile)
{
    StartGuiForTests();
    SetUpFontsOnce();
    const auto file = OutputFile("test-card.pdf");
    PrinterPageSetup setup;
    CDC printer;
    ASSERT_TRUE(printer.Attach(CreatePdfPrinterDC(file.string().c_str(), setup)));
    ASSERT_GT(printer.StartDoc("Test card"), 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(printer.StartPage(), 0);
        CPrArtist artist;
        artist.SetResolution(printer.GetDeviceCaps(LOGPIXELSX), printer.GetDeviceCaps(LOGPIXELSY));
        {
            ArtistScope scope(artist, printer);
            artist.SetOrigin(-36, -36 - 300 * page);
            TestCard::Draw(artist, GetDefaultFonts().text.face);
            artist.SetResolution(72, 72);
        }
        ASSERT_GT(printer.EndPage(), 0);
    }
    ASSERT_GT(printer.EndDoc(), 0);
    printer.DeleteDC();

    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    int pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 2);
    GetDrawMetrics() = DrawMetrics {};
}
