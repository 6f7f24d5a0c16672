// The real program run as a person runs it: under an X server on a score with its own settings folder (a picture of
// the main frame and the list of its windows are left in the build folder), and printing a score from the command
// line headless, the PDF checked page by page and its first page rendered against the drawing layer's own page.
#include "document/CScoreWindowDoc.h"
#include "tests/app/ScoreWindowSupport.h"
#include "tests/support/ProgramFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <sys/wait.h>

using namespace scorewin;
namespace fs = std::filesystem;

namespace {

// A score of `pages` pages, each with one system of three measures on two tracks.
std::string WriteScore(const fs::path& path, int pages)
{
    CScoreWindowDoc doc;
    doc.GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
    doc.GetEngraving().Set(EngravingRecord::kSystemsPerPage, 1);
    doc.GetScore()->BuildStructure(3 * pages, 2);
    const fixture::Bytes bytes = fixture::SaveToBytes(doc);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// The PDF's page boxes, in points, in page order.
std::vector<std::pair<double, double>> PdfPageSizes(const std::string& pdf)
{
    std::vector<std::pair<double, double>> sizes;
    for (size_t at = pdf.find("/MediaBox"); at != std::string::npos; at = pdf.find("/MediaBox", at + 1)) {
        std::istringstream box(pdf.substr(pdf.find('[', at) + 1, 80));
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        box >> x0 >> y0 >> x1 >> y1;
        sizes.emplace_back(x1 - x0, y1 - y0);
    }
    return sizes;
}

// A binary grey map as pdftoppm writes it.
struct GreyMap {
    int width { 0 };
    int height { 0 };
    std::vector<unsigned char> pixels;
    bool Dark(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)] < 128; }
};

GreyMap ReadPgm(const fs::path& path)
{
    GreyMap map;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> map.width >> map.height >> maxValue;
    in.get();
    if (magic != "P5" || maxValue != 255)
        return {};
    map.pixels.resize(static_cast<size_t>(map.width * map.height));
    in.read(reinterpret_cast<char*>(map.pixels.data()), static_cast<std::streamsize>(map.pixels.size()));
    return map;
}

// The first `count` rows, from the top, in which a run of at least minRun dark pixels crosses column x... x + minRun.
template <class IsDark> std::vector<int> LineRows(int height, int x, int minRun, int count, IsDark dark)
{
    std::vector<int> rows;
    for (int y = 0; y < height && static_cast<int>(rows.size()) < count; ++y) {
        bool run = true;
        for (int i = 0; i < minRun && run; ++i)
            run = dark(x + i, y);
        if (run && (rows.empty() || rows.back() != y - 1))
            rows.push_back(y);
        else if (run)
            rows.back() = rows.back(); // a thicker line keeps its first row
    }
    return rows;
}

class ShellPrinting : public ScoreWindowTest {};

} // namespace

TEST(ShellSmoke, TheProgramShowsItsMainFrameOnAScore)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::path(::testing::TempDir()) / ("shell-smoke-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config" / "brevano" / "registry");
    const std::string score = WriteScore(dir / "fixture.brv", 2);
    // The program's own settings: one chosen output, which the score's tracks play on, so that it opens without
    // a warning about missing ports.
    std::ofstream(dir / "config" / "brevano" / "registry" / "HKEY_CURRENT_USER.txt")
        << "key \"Software\\Talvenor Dorir Software\\Talvenor Brevano\\1.0\\MIDI Output Devices\"\n"
        << "dword \"MaxOutPort\" 1\nstring \"0\" \"Synth A\"\n";
    const fs::path shot = BuildFolder() / "smoke-main-frame.png";
    fs::remove(shot);
    const std::string command =
        "cd " + Quoted(dir) + " && xvfb-run -a -s '-screen 0 1280x900x24' env" +
        " 'BREVANO_MIDI=virtual:Synth A' QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=" +
        Quoted(dir / "config") + " BREVANO_SMOKE_SHOT=" + Quoted(shot) + " timeout 60 " + BREVANO_PROGRAM +
        " fixture.brv >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GT(fs::file_size(shot), 5000u);
    const std::string windows = ReadAll(shot.string() + ".txt");
    for (const char* expected : { "menu \"&File\" \"&Edit\" \"&Score\" \"&Measures\" \"&Notes\" \"&Options\" \"&View\"",
                                  "\"Standard Tool Bar\"", "\"Main Tool Bar\"", "\"Transport\"", " 59393 ",
                                  "status Page: 1", "\"Score : fixture.brv\"" })
        EXPECT_NE(windows.find(expected), std::string::npos) << expected << " in\n" << windows;
    fs::remove_all(dir);
}

TEST_F(ShellPrinting, ACommandLinePrintMatchesTheDrawnPages)
{
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const fs::path dir = BuildFolder() / ("shell-print-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config");
    const int pages = 3;
    const std::string score = WriteScore(dir / "fixture.brv", pages);
    const std::string command = "cd " + Quoted(dir) +
                                " && env -u BREVANO_MIDI QT_QPA_PLATFORM=offscreen TMPDIR=" + Quoted(dir) +
                                " XDG_CONFIG_HOME=" + Quoted(dir / "config") + " " + BREVANO_PROGRAM +
                                " /p fixture.brv > " + Quoted(dir / "out.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(dir / "out.txt");
    const fs::path pdfPath = dir / "fixture.pdf";
    EXPECT_NE(ReadAll(dir / "out.txt").find(pdfPath.string()), std::string::npos) << "it says where";
    ASSERT_TRUE(fs::exists(pdfPath));
    // Only the PDF was written: nothing lands in the temporary folder.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_TRUE(entry.path().extension() != ".pdf" || entry.path() == pdfPath) << entry.path();

    // The drawing layer's own page: the score opened here at 100 %, one page at a time.
    CScoreWindowDoc source;
    fixture::ReadFromBytes(source, [&] {
        const std::string bytes = ReadAll(score);
        return fixture::Bytes(bytes.begin(), bytes.end());
    }());
    CVesDoc* doc = Open(source, 0, 100);
    ASSERT_NE(doc, nullptr);
    const std::vector<std::pair<double, double>> sizes = PdfPageSizes(ReadAll(pdfPath));
    ASSERT_EQ(static_cast<int>(sizes.size()), pages) << "one PDF page per score page";
    for (const auto& [w, h] : sizes) {
        EXPECT_NEAR(w, doc->GetPaper().GetWidth(), 1.0);
        EXPECT_NEAR(h, doc->GetPaper().GetHeight(), 1.0);
    }
    SizeView(doc, doc->GetPaper().GetWidth() + 40, doc->GetPaper().GetHeight() + 40);
    CPagePane* pane = doc->GetPagePane(0);
    ASSERT_NE(pane, nullptr);
    RECT client {};
    pane->GetClientRect(&client);
    CClientDC dc(pane);
    const int x = client.right / 2;
    const std::vector<int> drawn =
        LineRows(client.bottom, x, 20, 5, [&](int px, int py) { return GetRValue(dc.GetPixel(px, py)) < 128; });
    ASSERT_EQ(drawn.size(), 5u) << "the first system's staff lines on the drawn page";

    // Page 1 of the PDF at one pixel per point, the drawn page's scale at 100 %.
    ASSERT_EQ(std::system(("pdftoppm -r 72 -f 1 -l 1 -gray " + Quoted(pdfPath) + " " + Quoted(dir / "page")).c_str()),
              0);
    fs::path pgm;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".pgm")
            pgm = entry.path();
    const GreyMap page = ReadPgm(pgm);
    ASSERT_GT(page.width, 0);
    const std::vector<int> printed = LineRows(page.height, x, 20, 5, [&](int px, int py) { return page.Dark(px, py); });
    ASSERT_EQ(printed.size(), 5u) << "the first system's staff lines in the PDF";
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(printed[i], drawn[i], 1) << "staff line " << i << ": printed " << testing::PrintToString(printed)
                                             << ", drawn " << testing::PrintToString(drawn);
    fs::remove_all(dir);
}

// The program with nothing of its windowed module beside it: a print from the command line never needs it, and a
// windowed start ends at once saying what is missing (exit code 1), before any window or widget.
TEST(ShellWindowedModule, APrintNeedsItNotAndAWindowedStartSaysItIsMissing)
{
    const fs::path built = fs::path(BREVANO_PROGRAM).parent_path();
    if (!fs::exists(built / "libbrevano_windowed.so"))
        GTEST_SKIP() << "this build links the windowed parts into the program";
    const fs::path dir = BuildFolder() / ("shell-module-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "config");
    // The program's own folder, less the module: a link to the program (the same file, as it names its folder from
    // the file it runs), its instrument definitions and libraries.
    std::error_code linked;
    fs::create_hard_link(BREVANO_PROGRAM, dir / "bin" / "brevano", linked);
    if (linked)
        fs::copy_file(BREVANO_PROGRAM, dir / "bin" / "brevano");
    fs::copy_file(built / "MASTER.INS", dir / "bin" / "MASTER.INS");
    fs::copy(built / "Libraries", dir / "bin" / "Libraries", fs::copy_options::recursive);
    WriteScore(dir / "fixture.brv", 1);
    const std::string run = "cd " + Quoted(dir) + " && env -u BREVANO_MIDI QT_QPA_PLATFORM=offscreen" +
                            " ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=" + Quoted(dir / "config") + " timeout 120 " +
                            Quoted(dir / "bin" / "brevano");

    ASSERT_EQ(std::system((run + " /p fixture.brv > out.txt 2>&1").c_str()), 0) << ReadAll(dir / "out.txt");
    EXPECT_TRUE(fs::exists(dir / "fixture.pdf"));

    const int status = std::system((run + " fixture.brv > out.txt 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << ReadAll(dir / "out.txt");
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = ReadAll(dir / "out.txt");
    EXPECT_NE(said.find("libbrevano_windowed.so"), std::string::npos) << said;
    fs::remove_all(dir);
}
