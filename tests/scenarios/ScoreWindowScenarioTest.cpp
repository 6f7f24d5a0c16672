// Scenarios of the score windows, each through the whole program and only by keys, mouse and menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// The staff lines a person sees in a page pane: at least five dark rows across its middle.
bool ShowsStaffLines(Person& person, const Control& pane)
{
    return DarkLineRows(person.Look(pane.rect), 40).size() >= 5;
}

void SaveFrameShot(Person& person, const std::string& name)
{
    const std::optional<TopWindow> frame = person.Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(driver::ScenarioDriver::SavePng(person.Look(frame->rect), (PictureFolder() / name).string()));
}

// Closes the one score window, whose score is saved: it closes without asking anything.
void CloseSavedScore(Person& person)
{
    ASSERT_TRUE(person.ChooseMenu({ "File", "Close" }));
    EXPECT_TRUE(person.Screen().WaitUntil([&] { return person.ScoreWindows().empty(); }, kReaction,
                                          "the saved score to close"));
    EXPECT_FALSE(person.WindowOfClass("QMessageBox")) << "closing a saved score asks nothing";
}

TEST(ScoreWindowScenario, ANewScoreAfterTheLastClosedShowsItsStaffLines)
{
    const ScenarioRun run = RunScenario({}, [](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                     "the first score window"));
        ASSERT_TRUE(person.ChooseMenu({ "File", "Close" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().empty(); }, kReaction,
                                     "the last score window to close"));
        ASSERT_TRUE(screen.Key("Ctrl+N"));
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the new score's page"));
        EXPECT_TRUE(screen.WaitUntil([&] { return ShowsStaffLines(person, person.PagePanes().front()); },
                                     kReaction, "staff lines on the new page"));
        SaveFrameShot(person, "scenario-new-after-close.png");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(ScoreWindowScenario, SaveAsAcceptedAsProposedNamesTheFileAndTheFrame)
{
    const ScenarioRun run = RunScenario({}, [](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                     "the first score window"));
        ASSERT_TRUE(person.ChooseMenu({ "File", "Save As..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowOfClass("QFileDialog");
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                     "the save dialog to take the keys"));
        ASSERT_TRUE(screen.Key("Return"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        std::vector<fs::path> saved;
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                saved.clear();
                for (const auto& entry : fs::directory_iterator(fs::current_path()))
                    if (entry.path().extension() == ".brv")
                        saved.push_back(entry.path());
                return !saved.empty();
            },
            kReaction, "the saved file"));
        ASSERT_EQ(saved.size(), 1u);
        const std::string name = saved.front().filename().string();
        EXPECT_EQ(name.find('*'), std::string::npos) << name;
        const std::string stem = saved.front().stem().string();
        EXPECT_TRUE(screen.WaitUntil([&] { return person.Frame() && person.Frame()->title.find(stem) != std::string::npos; },
                                     kReaction, "the frame title to name " + stem))
            << (person.Frame() ? person.Frame()->title : std::string());
        CloseSavedScore(person);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

// The modified mark "*" belongs to the frame title only: a score saved after an edit is named without it.
TEST(ScoreWindowScenario, SaveAsAfterAnEditAcceptedAsProposedNamesTheFileWithoutTheModifiedMark)
{
    const ScenarioRun run = RunScenario({}, [](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        ASSERT_TRUE(person.EnterNotesOnMiddleLine(panes.front(), 1));
        const fs::path saved = person.SaveAs();
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(ScoreFilesIn(fs::current_path()).size(), 1u);
        const std::string name = saved.filename().string();
        EXPECT_EQ(name.find('*'), std::string::npos) << name;
        const std::string stem = saved.stem().string();
        EXPECT_TRUE(screen.WaitUntil(
            [&] {
                const std::optional<TopWindow> frame = person.Frame();
                return frame && frame->title.find(stem) != std::string::npos && frame->title.find('*') == std::string::npos;
            },
            kReaction, "the frame title to name " + stem + " unmodified"))
            << (person.Frame() ? person.Frame()->title : std::string());
        CloseSavedScore(person);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

} // namespace
} // namespace scenario
