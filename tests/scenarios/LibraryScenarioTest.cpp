// Scenarios of library files as a person loads them: File > Load Library..., a file chosen in the dialog, and what
// the program does with it afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// A spacing table unlike the built-in one: every note value twice its usual room.
Bytes WideTable()
{
    const int builtIn[8][4] = { { 120, 120, 120, 0 }, { 80, 100, 70, 0 }, { 60, 80, 50, 0 }, { 40, 60, 35, 0 },
                                { 30, 40, 30, 0 },    { 25, 30, 25, 0 },  { 20, 25, 20, 0 }, { 0, 0, 0, 0 } };
    Bytes table;
    for (const auto& row : builtIn)
        for (int value : row) {
            table.push_back(static_cast<unsigned char>((value * 2) & 0xFF));
            table.push_back(static_cast<unsigned char>((value * 2) >> 8));
        }
    return table;
}

// An allotment library file holding the table, or claiming two tables without their bytes.
Bytes AllotmentFile(const Bytes& table, bool damaged)
{
    Bytes file = { 'V', 'A', 'T', 'L', 16, 0, 'A', 'R', 'R', 'Y', 64, 0 };
    if (damaged) {
        file.insert(file.end(), { 2, 0, 0, 0, 0, 0 });
        return file;
    }
    file.insert(file.end(), { 1, 0, 64, 0, 0, 0 });
    file.insert(file.end(), table.begin(), table.end());
    return file;
}

// The table a saved score carries in its "ALOT" chunk.
Bytes LibraryAllotmentOf(const fs::path& score)
{
    const Bytes file = ReadBytes(score);
    for (const fixture::ChunkSpan& span : fixture::WalkDocument(file))
        if (span.tag == "ALOT" && span.depth == 0 && span.size >= 8 + 64)
            return Bytes(file.begin() + static_cast<long>(span.offset) + 8,
                         file.begin() + static_cast<long>(span.offset) + 8 + 64);
    return {};
}

TEST(LibraryScenario, AnAllotmentLibraryLoadedFromTheMenuSpacesNewScoresAndADamagedOneChangesNothing)
{
    const Bytes wide = WideTable();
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
            WriteBytes(libraries / "Wide.lib", AllotmentFile(wide, false));
            WriteBytes(libraries / "Damaged.lib", AllotmentFile(wide, true));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_NE(told.find("The specified library is damaged and cannot be loaded."), std::string::npos) << told;
    ASSERT_FALSE(saved.empty()) << "the new score was not saved";
    // The new score took the loaded table, which the damaged file left in place.
    EXPECT_EQ(LibraryAllotmentOf(saved), wide);
}

} // namespace
} // namespace scenario
