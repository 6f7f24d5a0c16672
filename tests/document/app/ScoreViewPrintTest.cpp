// Printing a score window: every page at 100 % whatever the view's zoom, which comes back afterwards, and pages
// larger than the printer's sheet printed tile by tile, each sheet showing its own part of its own page.
#include "tests/app/ScoreWindowSupport.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "platform/app/CPrintInfo.h"
#include "score/CTitleBlock.h"
#include "score/ScoreHeader.h"
#include "score/TitleBlockRecord.h"

using namespace scorewin;

namespace {

// Printing is checked at two levels: the tests call the view's print steps by hand to see the
// zoom, the tile count and the sheet origins, then run a whole job into a PDF and count its pages
// or read its text. PrintFile must come before OnFilePrintDirect, because it sets the path the job
// writes to. CountPdfPages searches the raw bytes for page objects, leaving out the "/Type /Pages"
// tree nodes that share the prefix, and gives -1 for a missing file or one without the PDF header.
int CountPdfPages(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (pdf.compare(0, 5, "%PDF-") != 0)
        return -1;
    int pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    return pages;
}

class ViewPrinting : public ScoreWindowTest {
protected:
    // An old file of the same name is removed first, so a job that writes nothing cannot pass on
    // an earlier run's pages.
    std::string PrintFile(const char* name)
    {
        const std::string path = ::testing::TempDir() + name;
        std::remove(path.c_str());
        m_files.push_back(path);
        app->m_strPrintFile = path.c_str();
        return path;
    }
    // As a member of the fixture it is in place before SetUp runs and lasts until after TearDown.
    fixture::PortListScope m_ports { fixture::FixturePorts() };
};

} // namespace

TEST_F(ViewPrinting, EveryPagePrintsAt100PercentAndTheZoomComesBack)
{
    auto source = fixture::MakeFixtureDocument();
    ASSERT_EQ(source->GetZoom(), 150);
    CVesDoc* doc = Open(*source, 2, 150);
    ASSERT_NE(doc, nullptr);
    CVesView* view = doc->GetView();

    CPrintInfo info;
    info.m_bDirect = TRUE;
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    EXPECT_EQ(info.GetMaxPage(), static_cast<UINT>(fixture::kFixturePages));
    // Begin and End are a pair: Begin puts the document at 100 % and End brings back 150, so the
    // zoom in between can only be seen by calling them separately.
    view->OnBeginPrinting(nullptr, &info);
    EXPECT_EQ(doc->GetZoom(), 100) << "pages are drawn at 100 %";
    EXPECT_EQ(doc->GetScreenPageSize().cx, doc->GetPaper().GetWidth());
    EXPECT_EQ(view->GetPagesPerSheet(), 1);
    view->OnEndPrinting(nullptr, &info);
    EXPECT_EQ(doc->GetZoom(), 150);

    const std::string pdf = PrintFile("score-window-print.pdf");
    view->OnFilePrintDirect();
    EXPECT_EQ(CountPdfPages(pdf), fixture::kFixturePages);
    EXPECT_EQ(doc->GetZoom(), 150);
    // At 150 % the page on screen is 3/2 of the paper's width, which shows that the page size came
    // back along with the zoom number.
    EXPECT_EQ(doc->GetScreenPageSize().cx, doc->GetPaper().GetWidth() * 3 / 2);
    EXPECT_FALSE(GetDrawFlags().printing);
}

TEST_F(ViewPrinting, TiledPagesPrintEachTileOfEachPage)
{
    auto source = PagesDocument(2);
    source->GetScore()->Header()[ScoreHeader::kUseTiles] = 1;
    // A little less than twice the printable part of the printer's sheet across and down: four sheets a page.
    const PrinterPageSetup& printer = source->GetPrinterSetup().GetPageSetup();
    // Printer dots become 1/72 inch units, rounded down: 5100 dots with an offset of 100 on both
    // sides at 600 dpi give 4900 * 72 / 600 = 588.
    const int sheetWidth = (printer.paperWidth - 2 * printer.offsetX) * 72 / printer.dpiX;
    const int sheetHeight = (printer.paperHeight - 2 * printer.offsetY) * 72 / printer.dpiY;
    // With a sheet 588 wide the page is 1166, more than one sheet and less than two. The view
    // opens at 10 %, so tiles measured at the view's zoom would not come out as two by two.
    CVesDoc* doc = Open(*source, 2, 10, 2 * sheetWidth - 10, 2 * sheetHeight - 10);
    ASSERT_NE(doc, nullptr);
    CVesView* view = doc->GetView();
    int across = 0;
    int down = 0;
    doc->GetPrintTiles(across, down);
    ASSERT_EQ(across, 2);
    ASSERT_EQ(down, 2);

    // The job's loop as the framework runs it.
    CPrintInfo info;
    info.m_bDirect = TRUE;
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    view->OnBeginPrinting(nullptr, &info);
    ASSERT_EQ(view->GetPagesPerSheet(), 4);
    struct Sheet {
        int page;
        LONG x;
        LONG y;
        bool operator==(const Sheet&) const = default;
    };
    std::vector<Sheet> sheets;
    // Each pass yields one sheet, not one page, so two pages of four tiles take eight passes. The
    // limit of 20 ends the test if the sheets never run out.
    for (info.m_nCurPage = info.GetFromPage(); info.m_nCurPage <= info.GetToPage(); ++info.m_nCurPage) {
        const CVesView::PrintSheet sheet = view->NextSheet(&info);
        sheets.push_back(Sheet { sheet.page, sheet.origin.x, sheet.origin.y });
        ASSERT_LT(sheets.size(), 20u);
    }
    view->OnEndPrinting(nullptr, &info);
    const LONG w = sheetWidth;
    const LONG h = sheetHeight;
    // Tiles go across before down, and the origins start again at 0, 0 for the second page.
    const std::vector<Sheet> expected = { { 0, 0, 0 }, { 0, w, 0 }, { 0, 0, h }, { 0, w, h },
                                          { 1, 0, 0 }, { 1, w, 0 }, { 1, 0, h }, { 1, w, h } };
    EXPECT_EQ(sheets, expected);

    const std::string pdf = PrintFile("score-window-tiles.pdf");
    view->OnFilePrintDirect();
    EXPECT_EQ(CountPdfPages(pdf), 8);
}

TEST_F(ViewPrinting, APageTallerThanTheSheetPrintsWholeOnOneSheetWithoutTiles)
{
    // Checked before anything is built, since the footer can only be looked for in the PDF's
    // extracted text.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed (scripts/setup.sh installs it)";
    auto source = PagesDocument(1);
    // A footer stands at the foot of the page: on a sheet half as tall it is cut off unless the page is made smaller.
    bool footer = false;
    for (int i = 0; i < TitleBlockRecord::kBlockCount && !footer; ++i) {
        CTitleBlock& block = source->GetTitleBlock(i);
        if (block.GetKind() == 5) {
            block.SetText(0, "Foot of the page");
            block.SetPageFields(false, 1, 0);
            footer = true;
        }
    }
    ASSERT_TRUE(footer);
    const PrinterPageSetup& printer = source->GetPrinterSetup().GetPageSetup();
    const int sheetWidth = (printer.paperWidth - 2 * printer.offsetX) * 72 / printer.dpiX;
    const int sheetHeight = (printer.paperHeight - 2 * printer.offsetY) * 72 / printer.dpiY;
    // One sheet wide and two tall, with the tile flag not set here. GetPrintTiles still counts two
    // down, so the single printed page below comes from how the job prints, not from the page's
    // size.
    CVesDoc* doc = Open(*source, 2, 100, sheetWidth, 2 * sheetHeight);
    ASSERT_NE(doc, nullptr);
    int across = 0;
    int down = 0;
    doc->GetPrintTiles(across, down);
    ASSERT_EQ(down, 2);

    const std::string pdf = PrintFile("score-window-tall.pdf");
    doc->GetView()->OnFilePrintDirect();
    EXPECT_EQ(CountPdfPages(pdf), 1);
    const std::string text = pdf + ".txt";
    m_files.push_back(text);
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
    std::ifstream in(text);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The page count alone would also pass with the lower half cut off; finding the footer's text
    // shows that the foot of the page was printed too.
    EXPECT_NE(printed.find("Foot of the page"), std::string::npos) << printed;
}

