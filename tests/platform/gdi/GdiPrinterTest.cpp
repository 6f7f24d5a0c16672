// Printer contexts: device caps of the chosen resolution and paper, vector pages written as a PDF file under
// the build folder, refusal of setups that make no sense. Also two-colour rendering on screen images.
#include "tests/platform/gdi/GdiTestSupport.h"

#include "platform/font/FontService.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int CountPages(const std::string& pdf)
{
    int pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    return pages;
}

std::filesystem::path OutputFile(const char* name)
{
    const std::filesystem::path dir = std::filesystem::current_path() / "gdi-test-output";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / name;
    std::filesystem::remove(file);
    return file;
}

// A card of what the drawing layer uses: pens, dashes, arcs, curves, a clipped polygon region, aligned text
// and music symbols, in device units of the printer.
void DrawTestCard(CDC& dc, int unit)
{
    LOGBRUSH black { BS_SOLID, kBlack, 0 };
    CPen thin(PS_SOLID, 1, kBlack), dotted(PS_DOT, 1, kBlack), thick(PS_SOLID, unit / 2, kBlack);
    CPen flat;
    flat.CreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, unit / 4, &black);
    int y = unit;
    for (CPen* pen : { &thin, &dotted, &thick, &flat }) {
        dc.SelectObject(pen);
        dc.MoveTo(unit, y);
        dc.LineTo(20 * unit, y);
        y += unit;
    }
    dc.SelectObject(&thin);
    dc.Arc(unit, y, 10 * unit, y + 6 * unit, 10 * unit, y + 3 * unit, unit, y + 3 * unit);
    const POINT curve[] = {
        { unit, y + 8 * unit }, { 6 * unit, y + 4 * unit }, { 14 * unit, y + 12 * unit }, { 20 * unit, y + 8 * unit }
    };
    dc.PolyBezier(curve, 4);
    const POINT beam[] = {
        { unit, y + 14 * unit }, { 20 * unit, y + 12 * unit }, { 20 * unit, y + 13 * unit }, { unit, y + 15 * unit }
    };
    CRgn polygon, clip, both;
    polygon.CreatePolygonRgn(beam, 4, ALTERNATE);
    clip.CreateRectRgn(5 * unit, 0, 15 * unit, 100 * unit);
    both.CreateRectRgn(0, 0, 0, 0);
    both.CombineRgn(&polygon, &clip, RGN_AND);
    CBrush ink(RGB(0, 0, 4));
    dc.FillRgn(&both, &ink);
    CFont text, music;
    LOGFONT lf {};
    lf.lfHeight = -2 * unit;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Times New Roman");
    text.CreateFontIndirect(&lf);
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", kMusicFaceName);
    lf.lfHeight = -4 * unit;
    music.CreateFontIndirect(&lf);
    const HGDIOBJ oldFont = dc.SelectObject(&text);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_BASELINE | TA_CENTER);
    dc.TextOut(10 * unit, y + 20 * unit, "Sonata \xE0 quatre", 15);
    dc.SelectObject(&music);
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    dc.TextOut(unit, y + 28 * unit, "\x80\x81t|A\x90\x95\xb0", 8);
    dc.SelectObject(oldFont);
    dc.SelectStockObject(BLACK_PEN);
}

} // namespace

TEST(GdiPrinter, ReportsDeviceCapsOfTheChosenResolution)
{
    StartGuiForTests();
    PrinterPageSetup setup;
    setup.dpiX = 600;
    setup.dpiY = 300;
    setup.paperWidth = 5100;
    setup.paperHeight = 3300;
    setup.offsetX = 100;
    setup.offsetY = 50;
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreatePdfPrinterDC(OutputFile("caps.pdf").string().c_str(), setup)));
    EXPECT_TRUE(dc.IsPrinting());
    struct Case {
        int index;
        int value;
    };
    const Case cases[] = {
        { LOGPIXELSX, 600 },      { LOGPIXELSY, 300 },      { PHYSICALWIDTH, 5100 },
        { PHYSICALHEIGHT, 3300 }, { PHYSICALOFFSETX, 100 }, { PHYSICALOFFSETY, 50 },
        { HORZRES, 4900 },        { VERTRES, 3200 },        { TECHNOLOGY, DT_RASPRINTER },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dc.GetDeviceCaps(c.index), c.value) << "index " << c.index;
    // The paper arithmetic of the printer setup: 612 points wide, 12 left and 12 right of the printable part.
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH) * 72 / dc.GetDeviceCaps(LOGPIXELSX), 612);

    // Fonts are in device units: a 100-dot character height at 600 dpi is 12 points.
    LOGFONT lf {};
    lf.lfHeight = -100;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "MS Sans Serif");
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    TEXTMETRIC tm {};
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 100);
    EXPECT_GT(dc.GetTextExtent("Page", 4).cx, 150);
    dc.SelectStockObject(SYSTEM_FONT);
}

TEST(GdiPrinter, WritesVectorPagesToAPdfFile)
{
    StartGuiForTests();
    ASSERT_TRUE(LoadMusicFont());
    const std::filesystem::path file = OutputFile("test-card-600dpi.pdf");
    PrinterPageSetup setup; // US Letter at 600 dpi
    setup.offsetX = 75;
    setup.offsetY = 75;
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreatePdfPrinterDC(file.string().c_str(), setup)));
    EXPECT_EQ(dc.StartPage(), -1); // no document yet
    ASSERT_GT(dc.StartDoc("Test card"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    DrawTestCard(dc, 100);
    EXPECT_EQ(dc.GetPixel(10, 10), CLR_INVALID); // vectors cannot be read back
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.SetWindowOrg(-200, -200);
    DrawTestCard(dc, 50);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    dc.DeleteDC();

    const std::string pdf = ReadFile(file);
    ASSERT_GT(pdf.size(), 2000u);
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    EXPECT_EQ(CountPages(pdf), 2);
}

TEST(GdiPrinter, RefusesSetupsThatMakeNoSense)
{
    StartGuiForTests();
    struct Case {
        const char* name;
        PrinterPageSetup setup;
        const char* path;
    };
    PrinterPageSetup noDpi;
    noDpi.dpiY = 0;
    PrinterPageSetup hugeOffset;
    hugeOffset.offsetX = 3000;
    PrinterPageSetup noPaper;
    noPaper.paperHeight = 0;
    const Case cases[] = {
        { "no path", PrinterPageSetup(), nullptr }, { "empty path", PrinterPageSetup(), "" },
        { "no resolution", noDpi, "x.pdf" },        { "offsets wider than the paper", hugeOffset, "x.pdf" },
        { "no paper", noPaper, "x.pdf" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreatePdfPrinterDC(c.path, c.setup), nullptr) << c.name;
}

TEST_F(ScreenImageTest, ImagesDrawInTwoColoursWithoutSmoothing)
{
    LOGFONT lf {};
    lf.lfHeight = -40;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", kMusicFaceName);
    CFont music, text;
    music.CreateFontIndirect(&lf);
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Times New Roman");
    text.CreateFontIndirect(&lf);
    m_dc.SetBkMode(TRANSPARENT);
    m_dc.SelectObject(&music);
    m_dc.TextOut(10, 80, "\x80t\x95", 3);
    m_dc.SelectObject(&text);
    m_dc.TextOut(80, 60, "Ag", 2);
    m_dc.SelectStockObject(BLACK_BRUSH);
    m_dc.Ellipse(90, 70, 130, 110);
    m_dc.SelectStockObject(WHITE_BRUSH);
    m_dc.SelectStockObject(SYSTEM_FONT);
    EXPECT_GT(CountNot(kWhite), 100);
    int grey = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            grey += Pixel(x, y) != kWhite && Pixel(x, y) != kBlack;
    EXPECT_EQ(grey, 0);
}
