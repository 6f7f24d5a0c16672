// Scenarios for the track commands a person reaches on the page: a staff cell of the staves palette clicked on a
// staff inserts a track there, the eraser on a staff's left edge deletes that staff's track; Undo takes either
// back. Setup Track names the track, and its clef box's grid shows each clef. The saved files are judged by the
// file layout alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kEraserToolButton = 901;
constexpr int kTrackStavesToolButton = 915;
// The staves palette as its pop-up shows it: two columns of six cells, filled column by column; the bass staff is
// the second cell of the first column.
constexpr int kTrackStavesColumns = 2;
constexpr int kTrackStavesRows = 6;
constexpr int kBassStaffCell = 1;
// The column where a staff's lines begin on the screen: its middle line followed left from the first barline while
// it stays dark (the clef drawn over it is dark too).
int StaffLeftEdge(Person& person, const Control& pane, const StaffOnScreen& staff)
{
    const Picture page = person.Look(pane.rect);
    const int y = staff.lineRows[2] - pane.rect.top;
    int x = staff.barlineColumns[0] - pane.rect.left;
    auto dark = [&](int at) {
        const uint32_t p = page.At(at, y);
        return ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
    };
    while (x > 0 && dark(x - 1))
        --x;
    return pane.rect.left + x;
}

// The first score's page and its first staff, once drawn.
bool FindFirstStaff(Person& person, Control* pane, StaffOnScreen* staff)
{
    std::vector<Control> panes;
    if (!person.Screen().WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                   "the first score's page"))
        return false;
    *pane = panes.front();
    const std::optional<StaffOnScreen> found = person.WaitForFirstStaff(*pane);
    if (!found || found->barlineColumns.size() < 2)
        return false;
    *staff = *found;
    return true;
}

TEST(TrackScenario, AStaffCellOfTheStavesPaletteClickedOnAStaff_InsertsATrackAndUndoTakesItAway)
{
    fs::path inserted;
    fs::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        Control pane;
        StaffOnScreen staff;
        ASSERT_TRUE(FindFirstStaff(person, &pane, &staff));
        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> tool = person.ChildWithId(frame->id, kTrackStavesToolButton);
        ASSERT_TRUE(tool) << "the main tool bar's Staves button";
        ASSERT_TRUE(ChooseFromToolPopup(person, *tool, kTrackStavesColumns, kTrackStavesRows, kBassStaffCell));
        // On the first staff's middle line, inside its first measure.
        const Picture before = person.LookSettled(pane.rect);
        screen.Click((staff.barlineColumns[0] + staff.barlineColumns[1]) / 2, staff.lineRows[2]);
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                     "the new staff on the page"));
        person.SaveFrameShot("scenario-track-inserted.png");
        inserted = person.SaveAs("with-track");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return AlikeButForTheCursor(person.Look(pane.rect), before); }, kReaction,
                                     "the page as it was before the new staff"));
        undone = person.SaveAs("after-undo");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(inserted.empty());
    ASSERT_FALSE(undone.empty());
    // A new score has two tracks.
    EXPECT_EQ(SavedTrackCount(inserted), 3) << inserted;
    EXPECT_EQ(SavedTrackCount(undone), 2) << undone;
}

TEST(TrackScenario, TheEraserOnAStaffsLeftEdge_DeletesItsTrack)
{
    fs::path deleted;
    fs::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        Control pane;
        StaffOnScreen staff;
        ASSERT_TRUE(FindFirstStaff(person, &pane, &staff));
        ASSERT_TRUE(person.ClickToolButton(kEraserToolButton)) << "the main tool bar's eraser";
        // On the first staff's left edge, between two of its lines.
        const int edge = StaffLeftEdge(person, pane, staff);
        const Picture before = person.LookSettled(pane.rect);
        screen.Click(edge, (staff.lineRows[1] + staff.lineRows[2]) / 2);
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                     "the staff to go from the page"));
        person.SaveFrameShot("scenario-track-deleted.png");
        deleted = person.SaveAs("without-track");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return AlikeButForTheCursor(person.Look(pane.rect), before); }, kReaction,
                                     "the page as it was before the deletion"));
        undone = person.SaveAs("after-undo");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(deleted.empty());
    ASSERT_FALSE(undone.empty());
    EXPECT_EQ(SavedTrackCount(deleted), 1) << deleted;
    EXPECT_EQ(SavedTrackCount(undone), 2) << undone;
}

// Whether a saved file holds the text anywhere.
bool TrackFileHolds(const fs::path& file, const std::string& text)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    return bytes.find(text) != std::string::npos;
}

TEST(TrackScenario, SetupTrackFromTheScoreMenu_NamesTheTrackAndUndoTakesTheNameBack)
{
    constexpr int kMainName = 3;
    constexpr int kShowMain = 5;
    fs::path named;
    fs::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        Control pane;
        StaffOnScreen staff;
        ASSERT_TRUE(FindFirstStaff(person, &pane, &staff));
        const Picture before = person.LookSettled(pane.rect);
        ASSERT_TRUE(person.ChooseMenu({ "Score", "Setup Track..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Setup Track");
        ASSERT_TRUE(dialog) << "the Setup Track dialog";
        const std::optional<Control> name = person.ChildWithId(dialog->id, kMainName);
        ASSERT_TRUE(name);
        ASSERT_TRUE(person.TypeInto(dialog->id, *name, "Contrabass Clarinet in B flat"));
        const std::optional<Control> show = person.ChildWithId(dialog->id, kShowMain);
        ASSERT_TRUE(show);
        const Picture unticked = person.Look(show->rect);
        screen.Click(show->rect.CenterX(), show->rect.CenterY());
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(show->rect) != unticked; }, kReaction,
                                     "Show Main ticked"));
        person.SaveFrameShot("scenario-setup-track-dialog.png");
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        // The shown name takes its room left of the first system.
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                     "the first system to make room for the name"));
        named = person.SaveAs("named");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return AlikeButForTheCursor(person.Look(pane.rect), before); }, kReaction,
                                     "the page as it was before the name"));
        undone = person.SaveAs("after-undo");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(named.empty());
    ASSERT_FALSE(undone.empty());
    EXPECT_TRUE(TrackFileHolds(named, "Contrabass Clarinet in B flat")) << named;
    EXPECT_FALSE(TrackFileHolds(undone, "Contrabass Clarinet")) << undone;
}

// The clef pop-up's grid: six columns of two cells, 44 x 64 pixels each, filled column by column.
constexpr int kStartClefBox = 24;
constexpr int kClefColumns = 6;
constexpr int kClefRows = 2;
constexpr int kClefCellWidth = 44;
constexpr int kClefCellHeight = 64;

// The ink of one cell that is not its staff: the pixels differing from the cell's own background (its most common
// colour) in rows that no staff line crosses (a line is a run of at least 20 such pixels), and how many rows hold
// them.
struct ClefCellInk {
    int pixels { 0 };
    int rows { 0 };
};
ClefCellInk InkOffTheStaff(const Picture& grid, int column, int row)
{
    const int left = column * kClefCellWidth, top = row * kClefCellHeight;
    std::vector<uint32_t> colours;
    for (int y = top; y < top + kClefCellHeight && y < grid.height; ++y)
        for (int x = left; x < left + kClefCellWidth && x < grid.width; ++x)
            colours.push_back(grid.At(x, y) & 0xFFFFFF);
    std::sort(colours.begin(), colours.end());
    uint32_t background = 0;
    size_t best = 0;
    for (size_t i = 0; i < colours.size();) {
        size_t j = i;
        while (j < colours.size() && colours[j] == colours[i])
            ++j;
        if (j - i > best) {
            best = j - i;
            background = colours[i];
        }
        i = j;
    }
    auto ink = [&](uint32_t p) {
        int far = 0;
        for (int shift : { 0, 8, 16 })
            far += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((background >> shift) & 0xFF));
        return far > 150;
    };
    ClefCellInk off;
    for (int y = top + 2; y < top + kClefCellHeight - 2 && y < grid.height; ++y) {
        int inRow = 0, run = 0, longest = 0;
        for (int x = left + 2; x < left + kClefCellWidth - 2 && x < grid.width; ++x) {
            const bool dark = ink(grid.At(x, y));
            inRow += dark ? 1 : 0;
            run = dark ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest < 20 && inRow > 0) {
            off.pixels += inRow;
            ++off.rows;
        }
    }
    return off;
}

TEST(TrackScenario, SetupTracksClefBox_ShowsEachClefOnItsStaff)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        Control pane;
        StaffOnScreen staff;
        ASSERT_TRUE(FindFirstStaff(person, &pane, &staff));
        ASSERT_TRUE(person.ChooseMenu({ "Score", "Setup Track..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Setup Track");
        ASSERT_TRUE(dialog) << "the Setup Track dialog";
        const std::optional<Control> box = person.ChildWithId(dialog->id, kStartClefBox);
        ASSERT_TRUE(box) << "the starting clef box";
        std::vector<uint64_t> before;
        for (const TopWindow& window : screen.TopWindows())
            before.push_back(window.id);
        Picture boxBefore;
        person.WaitUntilSettled(box->rect, &boxBefore);
        // The grid shows while the button is held on the box.
        screen.MoveTo(box->rect.CenterX(), box->rect.CenterY());
        screen.Press();
        std::optional<TopWindow> grid;
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                for (const TopWindow& window : screen.TopWindows())
                    if (std::find(before.begin(), before.end(), window.id) == before.end() &&
                        window.rect.Width() >= kClefColumns * kClefCellWidth && person.IsVisible(window.id))
                        grid = window;
                return grid.has_value();
            },
            kReaction, "the clef grid to pop up"));
        Picture cells;
        person.WaitUntilSettled(grid->rect, &cells);
        driver::ScenarioDriver::SavePng(cells, (PictureFolder() / "scenario-setup-track-clefs.png").string());
        // Let go well away from the grid: nothing is chosen.
        screen.MoveTo(dialog->rect.left + 5, dialog->rect.bottom - 5);
        screen.Release();
        ASSERT_TRUE(person.WaitUntilGone(grid->id));
        Picture boxAfter;
        person.WaitUntilSettled(box->rect, &boxAfter);
        EXPECT_TRUE(boxAfter == boxBefore) << "the box shows the clef it had: a release off the grid chose none";
        // Every clef reaches over at least two staff spaces (12 pixels) with its ink.
        for (int column = 0; column < kClefColumns; ++column)
            for (int row = 0; row < kClefRows; ++row) {
                const ClefCellInk ink = InkOffTheStaff(cells, column, row);
                EXPECT_GT(ink.pixels, 60) << "cell " << column * kClefRows + row << ": a clef, not a few stray pixels";
                EXPECT_GE(ink.rows, 12) << "cell " << column * kClefRows + row;
            }
        ASSERT_TRUE(person.ClickChild(dialog->id, "Cancel"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

} // namespace
} // namespace scenario
