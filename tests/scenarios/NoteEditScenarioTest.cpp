// Scenarios that enter notes with the mouse and change them through the menus, judged by the saved file and by
// the page's pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// The key a note on the middle line of a treble staff plays (B4), and the key a diatonic third above it (D5).
constexpr int kMiddleLineKey = 71;
constexpr int kThirdAboveMiddleLine = 74;

std::vector<uint8_t> Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(NoteEditScenario, TransposeByAThirdChosenWithTheMouse_MovesTheSavedNotesAThirdUp)
{
    fs::path saved;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        ASSERT_TRUE(person.EnterNotesOnMiddleLine(panes.front(), 2));
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Select All" }));
        ASSERT_TRUE(person.ChooseMenu({ "Notes", "Transpose..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Transpose");
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(person.ClickChild(dialog->id, "Diatonic"));
        ASSERT_TRUE(person.ClickChild(dialog->id, "Up"));
        const std::optional<Control> intervals = person.ChildWithId(dialog->id, 7);
        ASSERT_TRUE(intervals);
        screen.Click(intervals->rect.CenterX(), intervals->rect.CenterY());
        ASSERT_TRUE(person.ChooseListEntry("Third"));
        EXPECT_TRUE(screen.WaitUntil(
            [&] {
                const std::optional<Control> box = person.ChildWithId(dialog->id, 7);
                return box && box->text == "Third";
            },
            kReaction, "the interval box to show the choice"));
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        saved = person.SaveAs();
        EXPECT_TRUE(person.SaveFrameShot("scenario-transpose-third.png"));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(SavedNoteKeys(saved), std::vector<int>(2, kThirdAboveMiddleLine))
        << "two notes entered on the middle line (" << kMiddleLineKey << "), moved a third up";
}

TEST(NoteEditScenario, UndoOfAnEnteredNote_GivesBackThePagePixelsAndTheSavedBytes)
{
    fs::path beforeEdit;
    fs::path afterUndo;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        beforeEdit = person.SaveAs();
        ASSERT_FALSE(beforeEdit.empty());
        ASSERT_TRUE(person.WaitForFirstStaff(panes.front()));
        // The page as it stands once nothing more changes on it.
        Picture before = person.Look(panes.front().rect);
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const Picture now = person.Look(panes.front().rect);
                const bool still = now == before;
                before = now;
                return still;
            },
            kReaction, "the page to stand still"));

        ASSERT_TRUE(person.EnterNotesOnMiddleLine(panes.front(), 1));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(panes.front().rect) != before; }, kReaction,
                                     "the note on the page"));
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        const bool same = screen.WaitUntil([&] { return person.Look(panes.front().rect) == before; }, kReaction,
                                           "the page as it was before the note");
        EXPECT_TRUE(same) << "the page after Undo differs from the page before the note";
        if (!same) {
            EXPECT_TRUE(driver::ScenarioDriver::SavePng(before, (PictureFolder() / "scenario-undo-before.png").string()));
            EXPECT_TRUE(driver::ScenarioDriver::SavePng(person.Look(panes.front().rect),
                                                        (PictureFolder() / "scenario-undo-after.png").string()));
        }
        afterUndo = person.SaveAs("after-undo");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(beforeEdit.empty());
    ASSERT_FALSE(afterUndo.empty());
    EXPECT_EQ(Contents(afterUndo), Contents(beforeEdit)) << afterUndo << " and " << beforeEdit << " differ";
}

} // namespace
} // namespace scenario
