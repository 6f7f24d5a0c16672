// A person edits a score and prints it through File > Print: the page they get is the one Score > Recalc Layout
// and a second print give, never the layout the edit left behind. Judged by the printed pages' pixels.
// In the same run, chord symbols placed from the chord palette print with the music face's triangle, circle and
// slashed circle, as the page draws them (the printed page's picture where each symbol stands matches that glyph's
// own picture at the printed size best, and closely), and a minor chord keeps its "m"; the palette, too wide for
// the room beside the score window, opens covering none of its page.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "draw/FontSpec.h"
#include "items/SuffixRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/font/FontService.h"
#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// File > Print, its dialog accepted as it comes and the PDF printer's file named `name` in the score's folder (the
// current one); the printed file once the job has ended, or nothing when a step failed.
fs::path PrintByMenus(Person& person, const std::string& name)
{
    driver::ScenarioDriver& screen = person.Screen();
    if (!person.ChooseMenu({ "File", "Print..." }))
        return {};
    const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Print");
    if (!dialog ||
        !screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction, "the Print dialog in front"))
        return {};
    if (!person.ClickChild(dialog->id, "OK") || !person.WaitUntilGone(dialog->id))
        return {};
    const std::optional<TopWindow> where = person.WaitForWindowOfClass("QFileDialog");
    // The proposed name is selected in the name field: typing replaces it.
    if (!where || !person.AnswerFileDialog(where->id, name))
        return {};
    const fs::path printed = fs::current_path() / name;
    // The job runs on the program's thread: once it answers again the file has been written and closed.
    if (!screen.WaitUntil([&] { return fs::exists(printed) && screen.Answers(); }, kReaction, "the printed file"))
        return {};
    return printed;
}

std::vector<char> PictureBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Every page of a PDF as a grey picture at 100 dpi, as a person sees the sheet; empty when it cannot be turned.
std::vector<std::vector<char>> PrintedPages(const fs::path& pdf)
{
    const fs::path stem = pdf.parent_path() / pdf.stem();
    const std::string command = "pdftoppm -r 100 -gray '" + pdf.string() + "' '" + stem.string() + "'";
    std::vector<std::vector<char>> pages;
    if (std::system(command.c_str()) != 0)
        return pages;
    // The same pages as PNG pictures beside the test program, for a person to look at.
    const fs::path shown = PictureFolder() / ("scenario-print-" + pdf.stem().string());
    const std::string pictures = "pdftoppm -r 100 -png '" + pdf.string() + "' '" + shown.string() + "'";
    if (std::system(pictures.c_str()) != 0)
        return {};
    for (int page = 1;; ++page) {
        fs::path picture;
        for (const char* digits : { "%d", "%02d", "%03d" }) {
            char number[16];
            std::snprintf(number, sizeof number, digits, page);
            const fs::path candidate = stem.string() + "-" + number + ".pgm";
            if (fs::exists(candidate))
                picture = candidate;
        }
        if (picture.empty())
            break;
        pages.push_back(PictureBytes(picture));
    }
    return pages;
}

// The library the program reads at start-up when the user's folder holds it, and its layout as the file gives it.
constexpr const char* kPrintDefaultChords = "Chord Library (Times 14pt).lib";
constexpr size_t kPrintLibraryHeader = 44;
constexpr size_t kMajorSpelling = 20;
constexpr unsigned char kTriangleSpelling = 6;
// The chord palette's grid is its window's first pane; its cells are 100 x 60.
constexpr int kGridPane = 0xE900;
constexpr int kPrintCellWidth = 100;
constexpr int kPrintCellHeight = 60;

// A chord library's n-th entry that names its lowest tone as root (the grid's n-th cell) given the element codes
// `pieces` in place of its own first ones; the file unchanged when it has no such entry.
Bytes WithListedPieces(Bytes file, int n, const std::vector<unsigned char>& pieces)
{
    size_t at = kPrintLibraryHeader;
    while (at + SuffixRecord::kElements <= file.size()) {
        const size_t size = LoadU16(file.data() + at);
        if (size < SuffixRecord::kElements || at + size > file.size())
            break;
        if (file[at + SuffixRecord::kRootOffset] % 12 == 0 && n-- == 0) {
            const size_t count = std::min<size_t>(file[at + SuffixRecord::kElementCount], pieces.size());
            for (size_t e = 0; e < count; ++e) {
                const size_t piece =
                    at + SuffixRecord::kElements + e * SuffixRecord::Element::kSize + SuffixRecord::Element::kPiece;
                if (piece < at + size)
                    file[piece] = pieces[e];
            }
            break;
        }
        at += size;
    }
    return file;
}

// The text of a PDF as the PDF reader extracts it, in UTF-8; empty when it cannot be read.
std::string PrintedText(const fs::path& pdf)
{
    const fs::path text = pdf.parent_path() / (pdf.stem().string() + ".txt");
    const std::string command = "pdftotext -enc UTF-8 '" + pdf.string() + "' '" + text.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    const std::vector<char> bytes = PictureBytes(text);
    return std::string(bytes.begin(), bytes.end());
}

// A grey picture: 0 black, 255 white.
struct GreyPage {
    int width { 0 };
    int height { 0 };
    std::vector<unsigned char> grey;

    int Ink(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : 255 - grey[static_cast<size_t>(y) * width + x];
    }
};

// The first page of a PDF as a grey picture at `dpi`, also kept as a PNG beside the test program for a person.
GreyPage FirstPageAt(const fs::path& pdf, int dpi)
{
    const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-" + std::to_string(dpi));
    const std::string range = " -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf.string() + "' ";
    const fs::path shown = PictureFolder() / ("scenario-print-" + pdf.stem().string() + "-" + std::to_string(dpi));
    if (std::system(("pdftoppm -gray" + range + "'" + stem.string() + "'").c_str()) != 0 ||
        std::system(("pdftoppm -png" + range + "'" + shown.string() + "'").c_str()) != 0)
        return {};
    // A binary grey map: "P5", width, height, the largest value (255), one white-space byte, the pixels.
    const std::vector<char> bytes = PictureBytes(stem.string() + ".pgm");
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string magic;
    int width = 0, height = 0, largest = 0;
    in >> magic >> width >> height >> largest;
    in.get();
    GreyPage page;
    const size_t size = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    if (magic != "P5" || largest != 255 || width <= 0 || height <= 0 || bytes.size() - in.tellg() < size)
        return {};
    page.width = width;
    page.height = height;
    page.grey.assign(bytes.begin() + in.tellg(), bytes.begin() + in.tellg() + static_cast<std::ptrdiff_t>(size));
    return page;
}

// A word of a PDF's text and its box in points from the page's top left, as the PDF reader finds them.
struct PrintedWord {
    std::string text;
    double left, top, right, bottom;
};

std::vector<PrintedWord> PrintedWords(const fs::path& pdf)
{
    const fs::path boxes = pdf.parent_path() / (pdf.stem().string() + "-words.html");
    const std::string command = "pdftotext -bbox -enc UTF-8 '" + pdf.string() + "' '" + boxes.string() + "'";
    std::vector<PrintedWord> words;
    if (std::system(command.c_str()) != 0)
        return words;
    const std::vector<char> bytes = PictureBytes(boxes);
    const std::string html(bytes.begin(), bytes.end());
    static const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        words.push_back({ m[5].str(), std::stod(m[1].str()), std::stod(m[2].str()), std::stod(m[3].str()),
                          std::stod(m[4].str()) });
    }
    return words;
}

// How well a glyph's picture matches the page somewhere inside `area` (pixels): the best normalised correlation of
// their inks over every placement there, 1 for the same shape.
double BestMatch(const GreyPage& page, const driver::Picture& glyph, const driver::ScreenRect& area)
{
    const int w = glyph.width, h = glyph.height;
    if (w <= 0 || h <= 0)
        return 0.0;
    std::vector<double> ink(static_cast<size_t>(w) * h);
    double mean = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mean += ink[static_cast<size_t>(y) * w + x] = 255 - (glyph.At(x, y) & 0xFF);
    mean /= static_cast<double>(ink.size());
    double spread = 0.0;
    for (double& v : ink) {
        v -= mean;
        spread += v * v;
    }
    double best = 0.0;
    for (int top = area.top; top + h <= area.bottom; ++top) {
        for (int left = area.left; left + w <= area.right; ++left) {
            double sum = 0.0, sumSquares = 0.0, cross = 0.0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const double v = page.Ink(left + x, top + y);
                    sum += v;
                    sumSquares += v * v;
                    cross += v * ink[static_cast<size_t>(y) * w + x];
                }
            }
            const double pageSpread = sumSquares - sum * sum / static_cast<double>(ink.size());
            if (pageSpread > 0.0 && spread > 0.0)
                best = std::max(best, cross / std::sqrt(pageSpread * spread));
        }
    }
    return best;
}

// The separate marks of ink (8-connected, darker than middle grey) inside `area`.
int InkMarks(const GreyPage& page, const driver::ScreenRect& area)
{
    std::vector<bool> seen(static_cast<size_t>(area.Width()) * std::max(area.Height(), 0));
    auto dark = [&](int x, int y) { return area.Contains(x, y) && page.Ink(x, y) > 127; };
    int marks = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!dark(x, y) || seen[static_cast<size_t>(y - area.top) * area.Width() + (x - area.left)])
                continue;
            ++marks;
            std::vector<std::pair<int, int>> open { { x, y } };
            seen[static_cast<size_t>(y - area.top) * area.Width() + (x - area.left)] = true;
            while (!open.empty()) {
                const auto [px, py] = open.back();
                open.pop_back();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (!dark(nx, ny))
                            continue;
                        const size_t at = static_cast<size_t>(ny - area.top) * area.Width() + (nx - area.left);
                        if (!seen[at]) {
                            seen[at] = true;
                            open.emplace_back(nx, ny);
                        }
                    }
                }
            }
        }
    }
    return marks;
}

// The shipped chord library with the major quality spelled "^", its diminished triad (the grid's 16th cell)
// spelled with the degree sign and its half-diminished seventh (the 18th) with the slashed o; the minor triad (the
// 2nd) and the major seventh (the 4th) as shipped. Empty when the shipped file is missing.
constexpr int kMinor = 1, kMajorSeventh = 3, kDiminished = 15, kHalfDiminished = 17;

// The point size of the n-th root entry's first element (the size its glyph prints at); 0 when there is none.
int ListedPoints(const Bytes& file, int n)
{
    size_t at = kPrintLibraryHeader;
    while (at + SuffixRecord::kElements + SuffixRecord::Element::kSize <= file.size()) {
        const size_t size = LoadU16(file.data() + at);
        if (size < SuffixRecord::kElements || at + size > file.size())
            break;
        if (file[at + SuffixRecord::kRootOffset] % 12 == 0 && n-- == 0)
            return file[at + SuffixRecord::kElementCount] == 0
                       ? 0
                       : LoadI16(file.data() + at + SuffixRecord::kElements + SuffixRecord::Element::kFont +
                                 FontSpec::kSizeOffset);
        at += size;
    }
    return 0;
}

// The chord glyphs the library above prints, with their code points in the music font and in UTF-8 (as the PDF's
// text gives them back).
struct ChordGlyph {
    const char* name;
    char32_t code;
    const char* utf8;
};
constexpr std::array<ChordGlyph, 3> kChordGlyphs { {
    { "triangle", 0xE873, "\xEE\xA1\xB3" },
    { "circle", 0xE870, "\xEE\xA1\xB0" },
    { "slashed circle", 0xE871, "\xEE\xA1\xB1" },
} };
// The chord symbols are looked at in a picture of the printed page this fine.
constexpr int kGlyphDpi = 200;
Bytes GlyphSpelledChords()
{
    const fs::path shipped = ShippedLibrary(kPrintDefaultChords);
    if (shipped.empty())
        return {};
    Bytes chords = ReadBytes(shipped);
    if (chords.size() <= kPrintLibraryHeader)
        return {};
    chords[kMajorSpelling] = kTriangleSpelling;
    chords = WithListedPieces(chords, kDiminished, { 0xB0 });
    return WithListedPieces(chords, kHalfDiminished, { 0xF8, 16, 30, 14 });
}

// Window > Chords Window, and the minor triad, the major seventh, the diminished triad and the half-diminished
// seventh placed from its grid above the first staff of the page, each on its own quarter of two measures.
void PlaceChordSymbols(Person& person, const Control& page)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(page);
    ASSERT_TRUE(staff);
    ASSERT_GE(staff->barlineColumns.size(), 3u);
    ASSERT_TRUE(person.ChooseMenu({ "Window", "Chords Window" }));
    // The palette's window and its grid, as the driver reports them now.
    std::optional<Control> window, grid;
    const auto findPalette = [&] {
        grid.reset();
        for (const Control& c : person.InsideFrameWindow("Chord Input", &window))
            if (c.id == kGridPane)
                grid = c;
        return grid.has_value();
    };
    ASSERT_TRUE(screen.WaitUntil(findPalette, kReaction, "the chord palette's grid"));
    // Too wide for the room beside the score window, the palette opens against the frame's right edge,
    // covering a strip of that window's edge but none of its page.
    EXPECT_TRUE(window->rect.left >= page.rect.right || window->rect.top >= page.rect.bottom)
        << "the palette at (" << window->rect.left << ", " << window->rect.top << ") covers the page ending at ("
        << page.rect.right << ", " << page.rect.bottom << ")";
    // The palette is dragged by its caption to the frame's right edge, where the score window, which a
    // click on the page brings forward, leaves its grid's first cell in sight. The button is let go once
    // the window has followed.
    const std::optional<TopWindow> frame = person.Frame();
    ASSERT_TRUE(frame);
    const int across = frame->rect.right - 12 - window->rect.right;
    if (across > 0) {
        const std::optional<std::pair<int, int>> caption = person.CaptionBarOf(window->rect);
        ASSERT_TRUE(caption) << "no caption above the palette";
        const int grabX = (window->rect.left + caption->second) / 2, grabY = caption->first;
        const int left = window->rect.left;
        screen.MoveTo(grabX, grabY);
        screen.Press();
        for (int step = 1; step <= 4; ++step)
            screen.MoveTo(grabX + across * step / 4, grabY);
        const bool followed = screen.WaitUntil([&] { return findPalette() && window->rect.left == left + across; },
                                               kReaction, "the palette at the frame's right edge");
        screen.Release();
        ASSERT_TRUE(followed);
    }
    // Each chord on its own quarter of two measures, two spaces above the staff.
    const int first = staff->barlineColumns[0], second = staff->barlineColumns[1], third = staff->barlineColumns[2];
    const int y = staff->lineRows[0] - 2 * staff->Space();
    const std::array<std::pair<int, int>, 4> placed { {
        { kMinor, first + (second - first) / 4 },
        { kMajorSeventh, first + 3 * (second - first) / 4 },
        { kDiminished, second + (third - second) / 4 },
        { kHalfDiminished, second + 3 * (third - second) / 4 },
    } };
    const int columns = std::max(1, grid->rect.Width() / kPrintCellWidth);
    for (const auto& [cell, x] : placed) {
        // The chord's cell clicked in the grid: the chord tool is current.
        ASSERT_GE(grid->rect.Height(), (cell / columns + 1) * kPrintCellHeight) << "cell " << cell << " out of sight";
        screen.Click(grid->rect.left + (cell % columns) * kPrintCellWidth + kPrintCellWidth / 2,
                     grid->rect.top + (cell / columns) * kPrintCellHeight + kPrintCellHeight / 2);
        // The score window brought forward by a click on its page (which it takes only for that), then a
        // click above the staff places the symbol.
        screen.Click(page.rect.left + 10, page.rect.bottom - 10);
        Picture empty;
        ASSERT_TRUE(person.WaitUntilSettled(page.rect, &empty));
        screen.Click(x, y);
        ASSERT_TRUE(screen.WaitUntil([&] { return !AlikeButForTheCursor(person.Look(page.rect), empty); }, kReaction,
                                     "the chord symbol on the page"));
    }
    person.WaitUntilSettled(page.rect);
    EXPECT_TRUE(person.SaveFrameShot("scenario-print-chords-page.png"));
}

TEST(PrintScenario, AnEditedScorePrintsAsRecalcLayoutAndAPrintThenGiveIt_ChordSymbolsWithTheirGlyphs)
{
    fs::path afterEdit;
    fs::path afterRecalc;
    fs::path chords;
    std::string undoAfterPrint;
    std::vector<driver::Picture> glyphs;
    const Bytes library = GlyphSpelledChords();
    ASSERT_FALSE(library.empty()) << "no shipped chord library";
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            std::vector<Control> panes;
            ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                         "the first score's page"));
            // Notes entered into one measure of the new score: it asks for more room than its neighbours, which
            // the systems as they stand do not give it.
            ASSERT_TRUE(person.EnterNotesOnMiddleLine(panes.front(), 4));
            afterEdit = PrintByMenus(person, "after-edit.pdf");
            ASSERT_FALSE(afterEdit.empty());
            // The print laid the score out as one step of its own, which Undo names.
            const std::optional<Control> undo = person.ShowMenuItem({ "Edit", "Undo*" });
            undoAfterPrint = undo ? undo->text : std::string();
            ASSERT_TRUE(person.CloseMenus());
            ASSERT_TRUE(person.ChooseMenu({ "Score", "Recalc Layout" }));
            afterRecalc = PrintByMenus(person, "after-recalc.pdf");
            // Then chord symbols, printed with the glyphs of their spellings.
            PlaceChordSymbols(person, panes.front());
            if (::testing::Test::HasFatalFailure())
                return;
            chords = PrintByMenus(person, "chords.pdf");
            // What each glyph itself looks like at the size the chord symbols print it.
            const double pixels = ListedPoints(library, kDiminished) * kGlyphDpi / 72.0;
            for (const ChordGlyph& glyph : kChordGlyphs) {
                glyphs.push_back(screen.GlyphPicture(MusicFontFile(), glyph.code, pixels));
                std::string name = glyph.name;
                std::replace(name.begin(), name.end(), ' ', '-');
                const fs::path shown = PictureFolder() / ("scenario-print-glyph-" + name + ".png");
                driver::ScenarioDriver::SavePng(glyphs.back(), shown.string());
            }
        },
        [&](const fs::path& folder) { WriteBytes(UserLibraries(folder) / kPrintDefaultChords, library); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(afterEdit.empty());
    ASSERT_FALSE(afterRecalc.empty());
    EXPECT_NE(undoAfterPrint.find("Recalc Layout"), std::string::npos) << undoAfterPrint;
    const std::vector<std::vector<char>> printed = PrintedPages(afterEdit);
    const std::vector<std::vector<char>> laidOut = PrintedPages(afterRecalc);
    ASSERT_FALSE(printed.empty()) << "the printed pages turned into pictures";
    ASSERT_EQ(printed.size(), laidOut.size()) << "as many pages as after Recalc Layout";
    for (size_t p = 0; p < printed.size(); ++p) {
        EXPECT_TRUE(printed[p] == laidOut[p]) << "page " << p + 1 << " as Recalc Layout lays it out";
    }
    ASSERT_FALSE(chords.empty());
    EXPECT_FALSE(PrintedPages(chords).empty()) << "the printed chord symbols turned into a picture";
    std::string text = PrintedText(chords);
    ASSERT_FALSE(text.empty()) << "the printed file's text";
    // The music face's chord glyphs as the printed text gives them back (their code points in UTF-8).
    EXPECT_NE(text.find("\xEE\xA1\xB3"), std::string::npos) << "no triangle printed: " << text;
    EXPECT_NE(text.find("\xEE\xA1\xB0"), std::string::npos) << "no circle printed: " << text;
    EXPECT_NE(text.find("\xEE\xA1\xB1"), std::string::npos) << "no slashed circle printed: " << text;
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
    EXPECT_NE(text.find("Cm"), std::string::npos) << "the minor chord printed without its m: " << text;
    // The printed page's picture where each symbol stands shows its own glyph: of the three glyphs' pictures,
    // that one matches best there, and closely.
    const GreyPage page = FirstPageAt(chords, kGlyphDpi);
    ASSERT_GT(page.width, 0) << "the printed chord page as a picture";
    ASSERT_EQ(glyphs.size(), kChordGlyphs.size());
    const std::vector<PrintedWord> words = PrintedWords(chords);
    const auto area = [&](const PrintedWord& word, int margin) {
        const double scale = kGlyphDpi / 72.0;
        return driver::ScreenRect { static_cast<int>(word.left * scale) - margin,
                                    static_cast<int>(word.top * scale) - margin,
                                    static_cast<int>(std::ceil(word.right * scale)) + margin,
                                    static_cast<int>(std::ceil(word.bottom * scale)) + margin };
    };
    for (size_t g = 0; g < kChordGlyphs.size(); ++g) {
        ASSERT_GT(glyphs[g].width, 0) << "the " << kChordGlyphs[g].name << "'s own picture";
        const auto word = std::find_if(words.begin(), words.end(), [&](const PrintedWord& w) {
            return w.text.find(kChordGlyphs[g].utf8) != std::string::npos;
        });
        ASSERT_NE(word, words.end()) << "no printed symbol with the " << kChordGlyphs[g].name;
        const driver::ScreenRect where = area(*word, std::max(glyphs[g].width, glyphs[g].height));
        std::array<double, kChordGlyphs.size()> scores {};
        for (size_t other = 0; other < kChordGlyphs.size(); ++other)
            scores[other] = BestMatch(page, glyphs[other], where);
        std::ostringstream all;
        all << " (at " << where.left << ", " << where.top << " of scenario-print-chords-" << kGlyphDpi << ".png)";
        for (size_t other = 0; other < kChordGlyphs.size(); ++other)
            all << " " << kChordGlyphs[other].name << " " << scores[other];
        EXPECT_GE(scores[g], 0.85) << "the symbol \"" << word->text << "\" looks like:" << all.str();
        for (size_t other = 0; other < kChordGlyphs.size(); ++other) {
            if (other != g) {
                EXPECT_GT(scores[g], scores[other] + 0.05)
                    << "the symbol \"" << word->text << "\" looks like:" << all.str();
            }
        }
    }
    // The minor chord's symbol is two marks of ink, its C and its m.
    const auto minor = std::find_if(words.begin(), words.end(), [](const PrintedWord& w) { return w.text == "Cm"; });
    ASSERT_NE(minor, words.end()) << "no printed minor chord";
    EXPECT_EQ(InkMarks(page, area(*minor, 0)), 2) << "the minor chord's ink on the printed page";
}

} // namespace
} // namespace scenario
