// Printer contexts: device caps of the chosen resolution and paper, vector pages written as a PDF file under
// the build folder, each drawing on a page keeping its own clip and place (read back as a picture), refusal of
// setups that make no sense. Also two-colour rendering on screen images.
#include "tests/platform/gdi/GdiTestSupport.h"

#include "platform/font/FontService.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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

// A page of a PDF as a grey picture, one byte a pixel (0 is black), read back through pdftoppm.
struct GreyPage {
    int width { 0 };
    int height { 0 };
    std::string pixels;
    bool InkAt(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height &&
               static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]) < 128;
    }
};

GreyPage RasterOf(const std::filesystem::path& pdf, int dpi, int pageNumber = 1)
{
    GreyPage page;
    const std::filesystem::path out = std::filesystem::path(pdf).replace_extension("");
    const std::string command = "pdftoppm -gray -singlefile -f " + std::to_string(pageNumber) + " -r " +
                                std::to_string(dpi) + " '" + pdf.string() + "' '" + out.string() + "'";
    if (std::system(command.c_str()) != 0)
        return page;
    const std::string bytes = ReadFile(out.string() + ".pgm");
    // "P5 width height 255" and one whitespace byte before the pixels.
    std::istringstream header(bytes);
    std::string magic;
    int maxValue = 0;
    header >> magic >> page.width >> page.height >> maxValue;
    const std::streamoff start = header.tellg() + std::streamoff(1);
    if (magic != "P5" || maxValue != 255 || page.width <= 0 || page.height <= 0 ||
        bytes.size() < static_cast<size_t>(start) + static_cast<size_t>(page.width) * page.height)
        return GreyPage {};
    page.pixels = bytes.substr(static_cast<size_t>(start), static_cast<size_t>(page.width) * page.height);
    return page;
}

} // namespace

// The printer's painter keeps its clip and transform from one drawing to the next while they do not change; each
// change of the clip, a text clipped to its box and turned text must still reach only the drawing they belong to.
TEST(GdiPrinter, EachDrawingKeepsItsOwnClipAndPlace)
{
    StartGuiForTests();
    const std::filesystem::path file = OutputFile("clip-sequence.pdf");
    PrinterPageSetup setup; // US Letter at 600 dpi, no unprintable strip: a device unit is a tenth of a pixel at 60 dpi
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreatePdfPrinterDC(file.string().c_str(), setup)));
    ASSERT_GT(dc.StartDoc("Clips"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    CPen thick(PS_SOLID, 60, kBlack);
    dc.SelectObject(&thick);
    CRgn left, right;
    left.CreateRectRgn(0, 0, 2000, 6000);
    right.CreateRectRgn(2000, 0, 4000, 6000);
    auto line = [&](int y) {
        dc.MoveTo(500, y);
        dc.LineTo(3500, y);
    };
    dc.SelectClipRgn(&left);
    line(1000); // only left of 2000
    dc.SelectClipRgn(&right);
    line(1500); // only right of 2000: another clip, the context still clipped
    dc.SelectClipRgn(static_cast<CRgn*>(nullptr));
    line(2000); // the whole line
    const HFONT text = MakeFont("Times New Roman", -200);
    const HGDIOBJ oldFont = dc.SelectObject(text);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    const RECT box { 1000, 2300, 1100, 2600 };
    dc.ExtTextOut(1000, 2500, ETO_CLIPPED, &box, "WWWWWW", 6, nullptr);
    line(2800); // not clipped to the text's box
    const HFONT turned = MakeFont("Times New Roman", -200, FW_NORMAL, 900);
    dc.SelectObject(turned);
    dc.TextOut(3000, 4000, "WWW", 3);
    line(4500); // level again, in its own place
    dc.SelectObject(text);
    dc.TextOut(1000, 5500, "WWW", 3);
    // Clipped text inside a clipped context: the next line has the context's clip again, not the text's box.
    dc.SelectClipRgn(&left);
    const RECT narrow { 600, 5650, 700, 5700 };
    dc.ExtTextOut(600, 5700, ETO_CLIPPED, &narrow, "WWWWWW", 6, nullptr);
    line(5800);
    dc.SelectObject(oldFont);
    dc.SelectStockObject(BLACK_PEN);
    DeleteObject(text);
    DeleteObject(turned);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    dc.DeleteDC();

    const GreyPage page = RasterOf(file, 60);
    ASSERT_GT(page.width, 0) << "pdftoppm could not read " << file;
    // Boxes of the page in device units that must hold ink, or none.
    struct Probe {
        RECT box;
        bool ink;
        const char* what;
    };
    const Probe probes[] = {
        { { 990, 990, 1010, 1010 }, true, "left clip, inside" },
        { { 2990, 990, 3010, 1010 }, false, "left clip, outside" },
        { { 990, 1490, 1010, 1510 }, false, "right clip, outside" },
        { { 2990, 1490, 3010, 1510 }, true, "right clip, inside" },
        { { 990, 1990, 1010, 2010 }, true, "no clip, left" },
        { { 2990, 1990, 3010, 2010 }, true, "no clip, right" },
        { { 1150, 2300, 2000, 2550 }, false, "text beyond its clip box" },
        { { 2990, 2790, 3010, 2810 }, true, "line after clipped text" },
        { { 2990, 4490, 3010, 4510 }, true, "line after turned text" },
        { { 3700, 4400, 4000, 4600 }, false, "beyond the line's end" },
        { { 2800, 3500, 2990, 3950 }, true, "turned text runs upwards" },
        { { 2800, 4050, 3100, 4350 }, false, "nothing below turned text" },
        { { 1000, 5350, 1500, 5500 }, true, "level text at its point" },
        { { 600, 5300, 950, 5550 }, false, "nothing before level text" },
        { { 1490, 5790, 1510, 5810 }, true, "line after clipped text in a clip" },
        { { 2490, 5790, 2510, 5810 }, false, "that line's own clip" },
    };
    for (const Probe& p : probes) {
        bool ink = false;
        for (int y = p.box.top / 10; y <= p.box.bottom / 10; ++y)
            for (int x = p.box.left / 10; x <= p.box.right / 10; ++x)
                ink = ink || page.InkAt(x, y);
        EXPECT_EQ(ink, p.ink) << p.what;
    }
}

// Characters on a printer are drawn together as a run; whatever comes after them (a fill over one, a clip lifted,
// a new page) must still find them drawn before it, each in its own clip and on its own page. `mark` is a
// character of the face that inks its whole box (a filled note head, a W).
void CheckCharactersDrawnInTurn(const char* face, int height, const char* mark, const char* fileName)
{
    StartGuiForTests();
    const std::filesystem::path file = OutputFile(fileName);
    PrinterPageSetup setup;
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreatePdfPrinterDC(file.string().c_str(), setup)));
    ASSERT_GT(dc.StartDoc("Runs"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    const HFONT font = MakeFont(face, height);
    const HGDIOBJ oldFont = dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    auto head = [&](int x, int y) { dc.TextOut(x, y, mark, 1); };
    head(1000, 1000);
    head(1500, 1000);
    CBrush white(RGB(255, 255, 255));
    const RECT over { 1400, 700, 1900, 1300 };
    dc.FillRect(&over, &white); // drawn after the second head: it hides it
    CRgn left;
    left.CreateRectRgn(0, 0, 2000, 6000);
    dc.SelectClipRgn(&left);
    head(2500, 2000); // outside the clip
    dc.SelectClipRgn(static_cast<CRgn*>(nullptr));
    head(1000, 2000);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.StartPage(), 0);
    head(1000, 3000);
    dc.SelectObject(oldFont);
    DeleteObject(font);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    dc.DeleteDC();

    struct Probe {
        int page;
        POINT at; // a head's baseline point
        bool ink;
        const char* what;
    };
    const Probe probes[] = {
        { 1, { 1000, 1000 }, true, "the first head" },
        { 1, { 1500, 1000 }, false, "the head under the white box" },
        { 1, { 2500, 2000 }, false, "the head outside its clip" },
        { 1, { 1000, 2000 }, true, "the head after the clip was lifted" },
        { 1, { 1000, 3000 }, false, "the second page's head" },
        { 2, { 1000, 3000 }, true, "the second page's head" },
        { 2, { 1000, 1000 }, false, "the first page's heads" },
    };
    const GreyPage pages[] = { RasterOf(file, 60, 1), RasterOf(file, 60, 2) };
    for (const Probe& p : probes) {
        const GreyPage& page = pages[p.page - 1];
        ASSERT_GT(page.width, 0) << "pdftoppm could not read page " << p.page << " of " << file;
        bool ink = false;
        for (int y = (p.at.y - 60) / 10; y <= (p.at.y + 60) / 10; ++y)
            for (int x = p.at.x / 10; x <= (p.at.x + 120) / 10; ++x)
                ink = ink || page.InkAt(x, y);
        EXPECT_EQ(ink, p.ink) << face << ": " << p.what << ", page " << p.page;
    }
}

TEST(GdiPrinter, MusicCharactersDrawnInTurnKeepTheirOrderClipAndPage)
{
    CheckCharactersDrawnInTurn(kMusicFaceName, -400, "t", "music-runs.pdf");
}

TEST(GdiPrinter, TextCharactersDrawnInTurnKeepTheirOrderClipAndPage)
{
    CheckCharactersDrawnInTurn("Arial", -300, "W", "text-runs.pdf");
}

// Text whose face draws more than the characters' glyphs keeps it on a printer: an underline under the gap
// between two words, in a run of plain text before and after.
TEST(GdiPrinter, UnderlinedTextAmongPlainTextKeepsItsLine)
{
    StartGuiForTests();
    const std::filesystem::path file = OutputFile("underline.pdf");
    PrinterPageSetup setup;
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreatePdfPrinterDC(file.string().c_str(), setup)));
    ASSERT_GT(dc.StartDoc("Underline"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    LOGFONT lf {};
    lf.lfHeight = -300;
    lf.lfUnderline = 1;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
    const HFONT plain = MakeFont("Arial", -300);
    const HFONT underlined = CreateFontIndirect(&lf);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    const HGDIOBJ oldFont = dc.SelectObject(plain);
    dc.TextOut(1000, 1000, "WW", 2);
    dc.SelectObject(underlined);
    dc.TextOut(1000, 2000, "W     W", 7);
    dc.SelectObject(plain);
    dc.TextOut(1000, 3000, "W     W", 7);
    dc.SelectObject(oldFont);
    DeleteObject(plain);
    DeleteObject(underlined);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    dc.DeleteDC();

    const GreyPage page = RasterOf(file, 60);
    ASSERT_GT(page.width, 0) << "pdftoppm could not read " << file;
    // Just under the baseline, in the middle of the spaces: the underline's ink, none without one.
    auto inkUnder = [&](int baseline) {
        bool ink = false;
        for (int y = baseline / 10; y <= (baseline + 80) / 10; ++y)
            for (int x = 1500 / 10; x <= 1700 / 10; ++x)
                ink = ink || page.InkAt(x, y);
        return ink;
    };
    EXPECT_TRUE(inkUnder(2000)) << "the underline";
    EXPECT_FALSE(inkUnder(3000)) << "plain text has none";
}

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
