// Scenarios of library files as a person loads them: File > Load Library..., a file chosen in the dialog, and what
// the program does with it afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

TEST(LibraryScenario, AnAllotmentLibraryLoadedFromTheMenuSpacesNewScoresAndADamagedOneChangesNothing)
{
    const Bytes wide = WideAllotmentTable();
    fs::path saved;
    std::string told;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            LoadLibrary(person, "Wide.lib");
            EXPECT_FALSE(person.WindowOfClass("QMessageBox")) << "a whole library loads without a word";

            LoadLibrary(person, "Damaged.lib");
            const std::optional<TopWindow> box = person.WaitForWindowOfClass("QMessageBox");
            ASSERT_TRUE(box) << "a damaged library is told";
            EXPECT_EQ(box->title, "Brevano") << "a message is titled with the program's name";
            for (const Control& c : screen.Children(box->id))
                told += c.text + "\n";
            // A click on a box the window manager has not yet put in front only brings it there.
            ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == box->id; }, kReaction,
                                         "the message to take the keys"));
            ASSERT_TRUE(person.ClickChild(box->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(box->id));
            // Keys typed before the window system gives the main window back its focus go nowhere.
            const std::optional<TopWindow> frame = person.Frame();
            ASSERT_TRUE(frame);
            ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == frame->id; }, kReaction,
                                         "the main window to take the keys again"));

            ASSERT_TRUE(screen.Key("Ctrl+N"));
            ASSERT_TRUE(
                screen.WaitUntil([&] { return person.ScoreWindows().size() == 2; }, kReaction, "the new score window"));
            saved = person.SaveAs("Spaced");
        },
        [&](const fs::path& folder) {
            const fs::path libraries = UserLibraries(folder);
            WriteBytes(libraries / "Wide.lib", AllotmentLibraryFile(wide));
            WriteBytes(libraries / "Damaged.lib", AllotmentLibraryFile(wide, true));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_NE(told.find("The specified library is damaged and cannot be loaded."), std::string::npos) << told;
    ASSERT_FALSE(saved.empty()) << "the new score was not saved";
    // The new score took the loaded table, which the damaged file left in place.
    EXPECT_EQ(SavedAllotmentTable(saved), wide);
}

} // namespace
} // namespace scenario
