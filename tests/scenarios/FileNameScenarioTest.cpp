// Scenarios about the names of score files as a person reads them in the program's windows and menus.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// A score the program saved, kept with the sources.
fs::path StoredScore()
{
    return SourceFile(fs::path("tests") / "fuzz" / "corpus" / "document" / "new-document.brv");
}

// A plain substring search, case-sensitive and byte by byte, so the text around the name, such as
// a path or an extension, does not matter.
bool Shows(const std::string& text, const std::string& name)
{
    return text.find(name) != std::string::npos;
}

TEST(FileNameScenario, AScoreNamedWithANonAsciiLetter_ReadsTheSameInTitleCaptionAndRecentList)
{
    // The escape keeps this source plain ASCII. In UTF-8 the four letters take five bytes, the
    // third letter being C3 A5.
    const std::string name = "Sp\u00e5r";
    const fs::path source = StoredScore();
    ASSERT_FALSE(source.empty()) << "no stored score beside the sources";
    // The last argument copies the stored score into the run's folder under the same name that is
    // passed to the program here.
    const ScenarioRun run = RunScenario(
        { name + ".brv" },
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            std::vector<Control> windows;
            // Each poll refills the list, so front() below is valid once this passes. A failed
            // ASSERT leaves only this lambda, and the exit checks after the run still execute.
            ASSERT_TRUE(screen.WaitUntil([&] { return (windows = person.ScoreWindows()).size() == 1; }, kReaction,
                                         "the score window"));
            EXPECT_TRUE(Shows(windows.front().text, name)) << windows.front().text;
            const std::optional<TopWindow> frame = person.Frame();
            ASSERT_TRUE(frame);
            EXPECT_TRUE(Shows(frame->title, name)) << frame->title;

            // The File menu's recent list, read while the menu is open.
            ASSERT_TRUE(person.ChooseMenu({ "File" }));
            std::vector<std::string> items;
            // EXPECT rather than ASSERT, so that the Escape below is still sent when the name
            // never appears.
            EXPECT_TRUE(screen.WaitUntil(
                [&] {
                    // Emptied on each poll, so a failure prints only the last reading.
                    items.clear();
                    for (const TopWindow& w : screen.TopWindows())
                        if (w.className == "QMenu")
                            for (const Control& c : screen.Children(w.id))
                                items.push_back(c.text);
                    for (const std::string& item : items)
                        if (Shows(item, name + ".brv"))
                            return true;
                    return false;
                },
                kReaction, "the recent list to name the score"))
                << ::testing::PrintToString(items);
            screen.Key("Escape");
        },
        [&](const fs::path& folder) { fs::copy_file(source, folder / (name + ".brv")); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

} // namespace
} // namespace scenario
