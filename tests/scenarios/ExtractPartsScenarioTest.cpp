// File > Extract Parts as a person uses it: the menu item, the second track's check clicked in the grid, OK, the
// Save As dialog answered by keys; one score file per track comes next to the chosen name, each holding one track.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kPartsGrid = 3;
// The grid's columns as the dialog lays them out: drag handle, track number with its check, name, split.
constexpr int kHandleWidth = 18;
constexpr int kTrackWidth = 36;
constexpr int kPartsRowHeight = 16;
// The check box stands at the right of its cell, 10 pixels wide and 3 in from the edge.
constexpr int kCheckFromRight = 8;

TEST(ExtractPartsScenario, TwoTracksChosenInTheGridAreWrittenAsTwoPartFilesNamedAfterTheChosenName)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(screen.WaitUntil([&] { return person.PagePanes().size() == 1; }, kReaction, "the new score"));
        ASSERT_TRUE(person.ChooseMenu({ "File", "Extract Parts..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Extract Parts");
        ASSERT_TRUE(dialog) << "the Extract Parts dialog";
        const std::optional<Control> grid = person.ChildWithId(dialog->id, kPartsGrid);
        ASSERT_TRUE(grid) << "the track grid";
        // The first track's row is marked already (the cursor's track): the second row's check is clicked.
        const ScreenRect check { grid->rect.left + kHandleWidth + kTrackWidth - kCheckFromRight - 3,
                                 grid->rect.top + kPartsRowHeight + 4, grid->rect.left + kHandleWidth + kTrackWidth - 3,
                                 grid->rect.top + 2 * kPartsRowHeight - 4 };
        // The first row's check shows ticked: the second is clicked until it shows the same.
        const ScreenRect ticked { check.left, check.top - kPartsRowHeight, check.right,
                                  check.bottom - kPartsRowHeight };
        ASSERT_TRUE(person.Look(check) != person.Look(ticked)) << "the second row starts unticked";
        screen.Click(check.CenterX(), check.CenterY());
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(check) == person.Look(ticked); }, kReaction,
                                     "the second track's check ticked"));
        ASSERT_TRUE(driver::ScenarioDriver::SavePng(person.Look(dialog->rect),
                                                    (PictureFolder() / "extract-parts-dialog.png").string()));
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        const std::optional<TopWindow> save = person.WaitForWindowOfClass("QFileDialog");
        ASSERT_TRUE(save) << "the Save As step";
        ASSERT_TRUE(person.AnswerFileDialog(save->id, "Duet-part"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        const fs::path first = fs::current_path() / "Duet-Track 1.brv";
        const fs::path second = fs::current_path() / "Duet-Track 2.brv";
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                std::error_code error;
                return fs::file_size(first, error) > 0 && fs::file_size(second, error) > 0 &&
                       !person.WindowTitled("Extracting Parts");
            },
            kReaction, "both part files"));
        EXPECT_EQ(SavedTrackCount(first), 1) << first;
        EXPECT_EQ(SavedTrackCount(second), 1) << second;
        person.SaveFrameShot("scenario-extract-parts-done.png");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

} // namespace
} // namespace scenario
