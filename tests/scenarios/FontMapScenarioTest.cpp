// Scenarios of the Font Map dialog's map files as a person uses them: Score > Font Map..., a code picked in the
// strip and its offsets typed, Save As into the user's library folder; then the map cleared and the file loaded
// back with Load..., and what the saved files hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kStrip = 7;
constexpr int kXOffset = 10;
constexpr int kYOffset = 11;
constexpr int kFontMapCellWidth = 54;
// The strip's cells count from code 32; the person picks the fourth, code 35.
constexpr int kCell = 3;
constexpr int kCode = 32 + kCell;
// A map entry: flag, spare, character, font number, then the offsets.
constexpr size_t kFontMapEntrySize = 10;
constexpr size_t kDx = 6;
constexpr size_t kDy = 8;

int FontMapValueAt(const Bytes& bytes, size_t offset)
{
    if (offset + 2 > bytes.size())
        return -1000;
    return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// The 256 map entries a saved score carries in its "FMAP" chunk (after the map's font, size and 4 spare bytes).
Bytes MapEntriesOf(const fs::path& score)
{
    const Bytes file = ReadBytes(score);
    for (const fixture::ChunkSpan& span : fixture::WalkDocument(file))
        if (span.tag == "FMAP" && span.depth == 0 && span.size >= 8 + 2568)
            return Bytes(file.begin() + static_cast<long>(span.offset) + 16,
                         file.begin() + static_cast<long>(span.offset) + 8 + 2568);
    return {};
}

// Score > Font Map..., once the dialog takes the keys.
TopWindow OpenFontMap(Person& person)
{
    driver::ScenarioDriver& screen = person.Screen();
    EXPECT_TRUE(person.ChooseMenu({ "Score", "Font Map..." }));
    const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Font Map");
    EXPECT_TRUE(dialog) << "the Font Map dialog";
    if (!dialog)
        return {};
    EXPECT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                 "the dialog to take the keys"));
    return *dialog;
}

// A file dialog's answer: the name typed, Return, the dialog gone.
void AnswerFileDialog(Person& person, const std::string& name)
{
    const std::optional<TopWindow> files = person.WaitForWindowOfClass("QFileDialog");
    ASSERT_TRUE(files) << "the file dialog";
    ASSERT_TRUE(person.AnswerFileDialog(files->id, name));
}

// Whether the strip shows the cell selected: its lower half filled, not white.
bool CellSelected(Person& person, const Control& strip, int cell)
{
    const int left = strip.rect.left + cell * kFontMapCellWidth;
    const ScreenRect lower { left + 6, strip.rect.bottom - 12, left + kFontMapCellWidth - 6, strip.rect.bottom - 4 };
    const Picture picture = person.Look(lower);
    for (const uint32_t pixel : picture.pixels)
        if ((pixel & 0xFFFFFF) == 0xFFFFFF)
            return false;
    return !picture.pixels.empty();
}

// Clicks the strip's cell until it shows selected (a click taken before the dialog was ready is lost).
void SelectCell(Person& person, uint64_t dialog, int cell)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<Control> strip = person.ChildWithId(dialog, kStrip);
    ASSERT_TRUE(strip) << "the strip";
    bool selected = false;
    for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
        screen.Click(strip->rect.left + cell * kFontMapCellWidth + kFontMapCellWidth / 2, strip->rect.top + 20);
        selected = screen.WaitUntil([&] { return CellSelected(person, *strip, cell); }, Polls(100),
                                    "the cell shown selected");
    }
    ASSERT_TRUE(selected) << "the cell shown selected";
}

void ClickAndWaitGone(Person& person, uint64_t dialog, const std::string& button)
{
    ASSERT_TRUE(person.ClickChild(dialog, button));
    ASSERT_TRUE(person.WaitUntilGone(dialog));
}

TEST(FontMapScenario, AMapSavedAsALibraryFileIsLoadedBackIntoAClearedMap)
{
    fs::path libraries;
    Bytes savedMap;
    fs::path score;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            // The offsets of one code typed, the map saved as a library file, OK.
            TopWindow dialog = OpenFontMap(person);
            ASSERT_NE(dialog.id, 0u);
            SelectCell(person, dialog.id, kCell);
            for (const auto& [id, text] : { std::pair { kXOffset, "12" }, std::pair { kYOffset, "-5" } }) {
                const std::optional<Control> field = person.ChildWithId(dialog.id, id);
                ASSERT_TRUE(field);
                ASSERT_TRUE(person.TypeInto(dialog.id, *field, text));
            }
            ASSERT_TRUE(person.ClickChild(dialog.id, "Save As..."));
            AnswerFileDialog(person, "Harp Map.lib");
            savedMap = ReadBytes(libraries / "Harp Map.lib");
            ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog.id; }, kReaction,
                                         "the Font Map dialog to take the keys again"));
            ClickAndWaitGone(person, dialog.id, "OK");

            // Cleared, then loaded back from the file: the score keeps the loaded map.
            dialog = OpenFontMap(person);
            ASSERT_NE(dialog.id, 0u);
            ASSERT_TRUE(person.ClickChild(dialog.id, "Clear All"));
            ASSERT_TRUE(person.ClickChild(dialog.id, "Load..."));
            AnswerFileDialog(person, "Harp Map.lib");
            ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog.id; }, kReaction,
                                         "the Font Map dialog to take the keys again"));
            // The fields show the offsets of redirected codes only, and OK writes them into the selected code:
            // the person looks at another code before OK.
            SelectCell(person, dialog.id, kCell + 2);
            ClickAndWaitGone(person, dialog.id, "OK");
            score = person.SaveAs("Mapped");
        },
        [&](const fs::path& folder) {
            libraries = UserLibraries(folder);
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);

    // The library file: magic, version 16, the entry chunk of 256 ten-byte entries, then the typed offsets.
    const Bytes head { 'F', 'M', 'A', 'P', 16, 0, 'A', 'R', 'R', 'Y', 10, 0, 0, 1, 0, 10, 0, 0 };
    ASSERT_GT(savedMap.size(), head.size() + 256 * kFontMapEntrySize) << "the map's library file";
    EXPECT_EQ(Bytes(savedMap.begin(), savedMap.begin() + static_cast<long>(head.size())), head);
    const size_t entry = head.size() + kCode * kFontMapEntrySize;
    EXPECT_EQ(FontMapValueAt(savedMap, entry + kDx), 12);
    EXPECT_EQ(FontMapValueAt(savedMap, entry + kDy), -5);
    EXPECT_EQ(FontMapValueAt(savedMap, entry + kFontMapEntrySize + kDx), 0) << "the next code as it was";

    ASSERT_FALSE(score.empty()) << "the score was not saved";
    const Bytes map = MapEntriesOf(score);
    ASSERT_EQ(map.size(), 256 * kFontMapEntrySize) << "the score's map";
    EXPECT_EQ(FontMapValueAt(map, kCode * kFontMapEntrySize + kDx), 12)
        << "Clear All emptied it; Load brought the file's map";
    EXPECT_EQ(FontMapValueAt(map, kCode * kFontMapEntrySize + kDy), -5);
}

TEST(FontMapScenario, ACodeDoubleClickedInTheStripIsRedirectedToTheCharacterChosen)
{
    fs::path score;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                     "the first score window"));
        const TopWindow dialog = OpenFontMap(person);
        ASSERT_NE(dialog.id, 0u);
        // Another code picked first, a cell away: the dialog is ready, and that click is no half of the double one.
        SelectCell(person, dialog.id, kCell + 1);
        const std::optional<Control> strip = person.ChildWithId(dialog.id, kStrip);
        ASSERT_TRUE(strip);
        screen.DoubleClick(strip->rect.left + kCell * kFontMapCellWidth + kFontMapCellWidth / 2, strip->rect.top + 20);
        const std::optional<TopWindow> symbols = person.WaitForWindowTitled("Font Symbol");
        ASSERT_TRUE(symbols) << "the character chooser a double click opens";
        const std::optional<Control> grid = person.ChildWithId(symbols->id, kStrip);
        ASSERT_TRUE(grid) << "the chooser's grid";
        // The grid's last row, first column: a character past the code's own, chosen with a double click.
        screen.DoubleClick(grid->rect.left + 6, grid->rect.bottom - 6);
        ASSERT_TRUE(person.WaitUntilGone(symbols->id)) << "a double click in the grid chooses and closes";
        ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog.id; }, kReaction,
                                     "the Font Map dialog to take the keys again"));
        ClickAndWaitGone(person, dialog.id, "OK");
        score = person.SaveAs("Redirected");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(score.empty()) << "the score was not saved";
    const Bytes map = MapEntriesOf(score);
    ASSERT_EQ(map.size(), 256 * kFontMapEntrySize) << "the score's map";
    const size_t entry = kCode * kFontMapEntrySize;
    EXPECT_EQ(map[entry], 1) << "the code is redirected";
    const int character = map[entry + 2];
    EXPECT_GT(character, kCode) << "to a character of a later row of the grid";
    EXPECT_EQ(map[entry + kFontMapEntrySize], 0) << "the next code is not redirected";
}

} // namespace
} // namespace scenario
