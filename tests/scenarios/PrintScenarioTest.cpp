// A person edits a score and prints it through File > Print: the page they get is the one Score > Recalc Layout
// and a second print give, never the layout the edit left behind. Judged by the printed pages' pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    if (!where || !screen.WaitUntil([&] { return screen.ActiveWindow() == where->id; }, kReaction,
                                    "the Print to PDF dialog to take the keys"))
        return {};
    // The proposed name is selected in the name field: typing replaces it.
    if (!screen.Type(name) || !screen.Key("Return") || !person.WaitUntilGone(where->id))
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

TEST(PrintScenario, AnEditedScorePrintsAsRecalcLayoutAndAPrintThenGiveIt)
{
    fs::path afterEdit;
    fs::path afterRecalc;
    std::string undoAfterPrint;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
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
    });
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
}

} // namespace
} // namespace scenario
