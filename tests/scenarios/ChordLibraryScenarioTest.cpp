// A chord library as a person loads it: File > Load Library..., a chord library file chosen in the dialog, and a
// damaged one that is refused with a word while the program carries on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

fs::path ShippedChordLibrary()
{
    for (fs::path dir = fs::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path();
         dir = dir.parent_path())
        if (fs::exists(dir / "resources" / "libraries" / "Chord Library (Arial 12pt).lib"))
            return dir / "resources" / "libraries" / "Chord Library (Arial 12pt).lib";
    return {};
}

TEST(ChordLibraryScenario, AChordLibraryLoadsFromTheMenuAndOneWithABrokenSuffixIsRefused)
{
    const fs::path shipped = ShippedChordLibrary();
    ASSERT_FALSE(shipped.empty());
    const Bytes chords = ReadBytes(shipped);
    ASSERT_GT(chords.size(), 100u);
    std::string told;
    bool quietAfterGood = false;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            LoadLibrary(person, "Chords.lib");
            quietAfterGood = !person.WindowOfClass("QMessageBox");

            LoadLibrary(person, "Broken.lib");
            const std::optional<TopWindow> box = person.WaitForWindowOfClass("QMessageBox");
            ASSERT_TRUE(box) << "a damaged chord library is told";
            for (const Control& c : screen.Children(box->id))
                told += c.text + "\n";
            ASSERT_TRUE(person.ClickChild(box->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(box->id));
        },
        [&](const fs::path& folder) {
            const fs::path libraries = UserLibraries(folder);
            WriteBytes(libraries / "Chords.lib", chords);
            // The first suffix record (after the 44-byte header) claims size 0.
            Bytes broken = chords;
            broken[44] = 0;
            broken[45] = 0;
            WriteBytes(libraries / "Broken.lib", broken);
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_TRUE(quietAfterGood) << "a whole chord library loads without a word";
    EXPECT_NE(told.find("The specified library is damaged and cannot be loaded."), std::string::npos) << told;
}

} // namespace
} // namespace scenario
