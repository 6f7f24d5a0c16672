// Scenarios of the Allotment Table dialog as a person uses it: opened from File > Edit Library (the table new
// scores copy) and from Score (the score's own table), a cell clicked and a value typed, OK, and what the saved
// files then hold.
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

constexpr int kGrid = 5;
constexpr int kRowHeight = 18;
constexpr int kColumnWidth = 40;

int ValueAt(const Bytes& bytes, size_t offset)
{
    if (offset + 2 > bytes.size())
        return -1;
    return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Where a table holds the value of a duration class (1 whole ... 7 sixty-fourth) in a row (0 plain, 1 dotted,
// 2 triplet).
size_t TableOffset(int durationClass, int row)
{
    return static_cast<size_t>(((durationClass - 1) * 4 + row) * 2);
}

// The table a saved score carries in its "ALOT" chunk.
Bytes AllotmentOf(const fs::path& score)
{
    const Bytes file = ReadBytes(score);
    for (const fixture::ChunkSpan& span : fixture::WalkDocument(file))
        if (span.tag == "ALOT" && span.depth == 0 && span.size >= 8 + 64)
            return Bytes(file.begin() + static_cast<long>(span.offset) + 8,
                         file.begin() + static_cast<long>(span.offset) + 8 + 64);
    return {};
}

// The screen rectangle of a cell of the grid.
ScreenRect CellArea(const Control& grid, int durationClass, int row)
{
    const int left = grid.rect.left + (durationClass - 1) * kColumnWidth;
    const int top = grid.rect.top + row * kRowHeight;
    return ScreenRect { left + 2, top + 2, left + kColumnWidth - 2, top + kRowHeight - 2 };
}

// Whether the cell shows the number editor: its value on the highlight (dark blue) instead of white.
bool EditorShown(Person& person, const ScreenRect& cell)
{
    const Picture picture = person.Look(cell);
    for (const uint32_t pixel : picture.pixels) {
        const unsigned r = (pixel >> 16) & 0xFF;
        const unsigned g = (pixel >> 8) & 0xFF;
        const unsigned b = pixel & 0xFF;
        if (b >= 96 && r < 64 && g < 64)
            return true;
    }
    return false;
}

// Whether the cell shows its value: dark text on white.
bool ValueShown(Person& person, const ScreenRect& cell)
{
    const Picture picture = person.Look(cell);
    bool white = false;
    bool dark = false;
    for (const uint32_t pixel : picture.pixels) {
        white = white || (pixel & 0xFFFFFF) == 0xFFFFFF;
        dark = dark || (pixel & 0xFFFFFF) == 0;
    }
    return white && dark;
}

// In the open Allotment Table dialog: a click on the cell of a duration class and row, the value typed once the
// editor shows, the right arrow (which puts the value in and moves the editor on), then OK. The changed library is
// saved as the dialog closes; it has no file yet (the scenario's program has no shipped libraries beside it), so
// the person names one in the Save As dialog.
void EnterValue(Person& person, int durationClass, int row, const std::string& typed, const std::string& libraryName)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Allotment Table");
    ASSERT_TRUE(dialog) << "the Allotment Table dialog";
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                 "the dialog to take the keys"));
    const std::optional<Control> grid = person.ChildWithId(dialog->id, kGrid);
    ASSERT_TRUE(grid) << "the grid";
    const ScreenRect cell = CellArea(*grid, durationClass, row);
    ASSERT_TRUE(screen.WaitUntil([&] { return ValueShown(person, cell); }, kReaction, "the grid's values"));
    // A click that the program took before it was ready for it leaves the cell as it was: the person clicks again.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        screen.Click(cell.CenterX(), cell.CenterY());
        shown = screen.WaitUntil([&] { return EditorShown(person, cell); }, Polls(100), "the cell's editor");
    }
    ASSERT_TRUE(shown) << "the cell's editor";
    ASSERT_TRUE(screen.Type(typed));
    ASSERT_TRUE(screen.Key("Right"));
    const ScreenRect next = CellArea(*grid, durationClass % 7 + 1, durationClass == 7 ? (row + 1) % 3 : row);
    ASSERT_TRUE(screen.WaitUntil([&] { return EditorShown(person, next) && !EditorShown(person, cell); }, kReaction,
                                 "the editor in the next cell"));
    ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
    ASSERT_TRUE(person.WaitUntilGone(dialog->id));
    const std::optional<TopWindow> saveAs = person.WaitForWindowOfClass("QFileDialog");
    ASSERT_TRUE(saveAs) << "the Save As dialog for the library";
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == saveAs->id; }, kReaction,
                                 "the Save As dialog to take the keys"));
    ASSERT_TRUE(screen.Type(libraryName));
    ASSERT_TRUE(screen.Key("Return"));
    ASSERT_TRUE(person.WaitUntilGone(saveAs->id));
    const std::optional<TopWindow> frame = person.Frame();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == frame->id; }, kReaction,
                                 "the main window to take the keys again"));
}

TEST(AllotmentScenario, TheLibraryTableEditedFromTheFileMenuSpacesNewScoresAndIsSaved)
{
    fs::path saved;
    fs::path libraries;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            ASSERT_TRUE(person.ChooseMenu({ "File", "Edit Library", "Allotment..." }));
            EnterValue(person, 3, 0, "1.01", "Spacing.lib");
            ASSERT_TRUE(screen.Key("Ctrl+N"));
            ASSERT_TRUE(
                screen.WaitUntil([&] { return person.ScoreWindows().size() == 2; }, kReaction, "the new score window"));
            saved = person.SaveAs("Spaced");
        },
        [&](const fs::path& folder) { libraries = folder / "data" / "brevano" / "Libraries"; });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty()) << "the new score was not saved";
    // 1.01 spaces is not a twentieth: the quarter note gets the next one up, 1.05 (21).
    const Bytes table = AllotmentOf(saved);
    EXPECT_EQ(ValueAt(table, TableOffset(3, 0)), 21);
    EXPECT_EQ(ValueAt(table, TableOffset(4, 0)), 40) << "the eighth, where the arrow went, is as it was";
    // The library changed and was saved as the dialog closed, into the user's folder.
    const Bytes library = ReadBytes(libraries / "Spacing.lib");
    const size_t entries = 18;
    EXPECT_EQ(ValueAt(library, entries + TableOffset(3, 0)), 21);
}

TEST(AllotmentScenario, TheScoreMenuEditsOnlyTheScoresOwnTable)
{
    fs::path own;
    fs::path fresh;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
        ASSERT_TRUE(person.ChooseMenu({ "Score", "Allotment..." }));
        EnterValue(person, 1, 1, "8", "Own.lib");
        own = person.SaveAs("Own");
        ASSERT_TRUE(screen.Key("Ctrl+N"));
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 2; }, kReaction, "the new score window"));
        fresh = person.SaveAs("Fresh");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(ValueAt(AllotmentOf(own), TableOffset(1, 1)), 160) << "the dotted whole note: 8 spaces";
    EXPECT_EQ(ValueAt(AllotmentOf(fresh), TableOffset(1, 1)), 120) << "a new score still copies the built-in table";
}

} // namespace
} // namespace scenario
