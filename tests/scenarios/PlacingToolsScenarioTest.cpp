// Scenarios for the tools that place an item with one click on the page: the item lands in the saved file, and
// Undo takes it away again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "items/ExpressionRecord.h"
#include "items/JumperRecord.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/support/SmfReader.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kExpressionsToolButton = 919;
constexpr int kBarlinesToolButton = 916;
// The Barlines palette as its pop-up shows it: two columns of five cells, filled column by column; the first
// ending is the fourth cell of the second column.
constexpr int kBarlinesColumns = 2;
constexpr int kBarlinesRows = 5;
constexpr int kFirstEndingCell = 8;

// The own texts of the expressions a saved file holds.
std::vector<std::string> SavedExpressionTexts(const fs::path& file)
{
    std::vector<std::string> texts;
    for (const std::vector<uint8_t>& record : SavedTrackItems(file, kExpressionItem)) {
        const size_t at = ExpressionRecord::kText;
        texts.emplace_back(record.size() > at ? std::string(reinterpret_cast<const char*>(record.data() + at),
                                                            strnlen(reinterpret_cast<const char*>(record.data() + at),
                                                                    record.size() - at))
                                              : std::string());
    }
    return texts;
}

TEST(PlacingToolsScenario, AnExpressionPlacedWithTheExpressionsTool_IsSavedAndUndoTakesItAway)
{
    fs::path placed;
    fs::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(panes.front());
        int left = 0;
        int right = 0;
        ASSERT_TRUE(staff && staff->MeasureBeforeLast(&left, &right));
        ASSERT_TRUE(person.ClickToolButton(kExpressionsToolButton)) << "the main tool bar's Expressions button";
        // Above the staff, where a tempo word goes.
        const Picture before = person.Look(panes.front().rect);
        screen.Click((left + right) / 2, staff->lineRows[0] - 2 * staff->Space());
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(panes.front().rect) != before; }, kReaction,
                                     "the expression on the page"));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; },
                                     kReaction, "the score to show it was changed"));
        person.SaveFrameShot("scenario-expression-placed.png");
        placed = person.SaveAs("with-expression");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(panes.front().rect) == before; }, kReaction,
                                     "the page as it was before the expression"));
        undone = person.SaveAs("after-undo");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(placed.empty());
    ASSERT_FALSE(undone.empty());
    const std::vector<std::string> texts = SavedExpressionTexts(placed);
    ASSERT_EQ(texts.size(), 1u) << "one expression in " << placed;
    // The palette's chosen entry of the built-in library: one of its texts, never an empty one.
    EXPECT_FALSE(texts.front().empty());
    EXPECT_TRUE(SavedExpressionTexts(undone).empty()) << "Undo leaves no expression in " << undone;
}

// Holds a tool bar button until its palette pops up under it, then releases the press over one of its cells
// (cells go down the columns); false when no pop-up came or it stayed.
bool ChooseFromToolPopup(Person& person, const Control& button, int columns, int rows, int cell)
{
    driver::ScenarioDriver& screen = person.Screen();
    std::vector<uint64_t> before;
    for (const TopWindow& window : screen.TopWindows())
        before.push_back(window.id);
    screen.MoveTo(button.rect.CenterX(), button.rect.CenterY());
    screen.Press();
    std::optional<TopWindow> popup;
    const bool shown = screen.WaitUntil(
        [&] {
            for (const TopWindow& window : screen.TopWindows())
                // The grid opens at the button's lower left corner (a tip would stand beside the pointer).
                if (std::find(before.begin(), before.end(), window.id) == before.end() && !window.rect.Empty() &&
                    std::abs(window.rect.left - button.rect.left) <= 2 &&
                    std::abs(window.rect.top - button.rect.bottom) <= 2 && person.IsVisible(window.id))
                    popup = window;
            return popup.has_value();
        },
        kReaction, "the tool's palette to pop up");
    if (!shown) {
        screen.Release();
        return false;
    }
    const int width = popup->rect.Width() / columns;
    const int height = popup->rect.Height() / rows;
    // The cell lights up under the pointer before the press ends over it (a cell already lit stays as it is).
    const Picture unlit = person.Look(popup->rect);
    screen.MoveTo(popup->rect.left + (cell / rows) * width + width / 2,
                  popup->rect.top + (cell % rows) * height + height / 2);
    screen.WaitUntil([&] { return person.Look(popup->rect) != unlit; }, Polls(300), "the cell to light up");
    screen.Release();
    return person.WaitUntilGone(popup->id);
}

// The note-ons (velocity above 0) of every track of an exported Standard MIDI File, read by the file layout.
int ExportedNoteOns(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<BYTE> bytes(std::istreambuf_iterator<char>(in), {});
    const fixture::SmfFile smf = fixture::ReadSmf(bytes);
    EXPECT_EQ(smf.error, "") << file;
    int count = 0;
    for (const std::vector<fixture::SmfEvent>& track : smf.tracks)
        for (const fixture::SmfEvent& event : fixture::ChannelEvents(track))
            if ((event.bytes[0] & 0xF0) == 0x90 && event.bytes.size() == 3 && event.bytes[2] > 0)
                ++count;
    return count;
}

// The Standard MIDI Files (".mid") in a folder.
std::vector<fs::path> MidiFilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".mid")
            files.push_back(entry.path());
    return files;
}

TEST(PlacingToolsScenario, AFirstEndingDrawnWithTheEndingTool_IsSavedWithItsRepeatAndTheMeasuresBeforeItPlayTwice)
{
    fs::path saved;
    fs::path exported;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        const Control pane = panes.front();
        // Two notes in the measure before the system's last: the measures before the ending.
        ASSERT_TRUE(person.EnterNotesOnMiddleLine(pane, 2));
        const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(pane);
        ASSERT_TRUE(staff);
        const int lastLeft = staff->barlineColumns[staff->barlineColumns.size() - 2];
        const int systemRight = staff->barlineColumns.back();

        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> tool = person.ChildWithId(frame->id, kBarlinesToolButton);
        ASSERT_TRUE(tool) << "the main tool bar's Barlines button";
        ASSERT_TRUE(ChooseFromToolPopup(person, *tool, kBarlinesColumns, kBarlinesRows, kFirstEndingCell));

        // Pressed in the system's last measure and released past the system's end: the ending covers that measure
        // and the first of the next system.
        const Picture before = person.Look(pane.rect);
        const int y = staff->lineRows[1];
        const int releaseX = std::min(systemRight + 4 * staff->Space(), pane.rect.right - 2);
        const int pressX = (lastLeft + systemRight) / 2;
        screen.MoveTo(pressX, y);
        screen.Press();
        // The new ending's end follows the pointer: each step is watched until the page shows it.
        for (int step = 1; step <= 4; ++step) {
            const Picture last = person.Look(pane.rect);
            screen.MoveTo(pressX + ((releaseX - pressX) * step) / 4, y);
            screen.WaitUntil([&] { return person.Look(pane.rect) != last; }, Polls(300), "the ending's end to follow");
        }
        screen.Release();
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                     "the ending on the page"));
        saved = person.SaveAs("with-ending");
        ASSERT_FALSE(saved.empty());
        person.SaveFrameShot("scenario-first-ending.png");

        ASSERT_TRUE(person.ChooseMenu({ "File", "Export..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowOfClass("QFileDialog");
        ASSERT_TRUE(dialog) << "the export's file dialog";
        ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                     "the export dialog to take the keys"));
        // It proposes the score's name with the MIDI file's extension.
        ASSERT_TRUE(screen.Key("Return"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                std::error_code error;
                for (const fs::path& file : MidiFilesIn(fs::current_path()))
                    if (fs::file_size(file, error) > 0)
                        exported = file;
                return !exported.empty();
            },
            kReaction, "the exported file"));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    ASSERT_FALSE(exported.empty());

    // The measures: the first ending on the first system's last measure, spanning two, and the repeat sign that
    // closes it in the second of them.
    std::vector<int> endings;
    std::vector<int> repeats;
    for (const SavedMeasureItem& item : SavedMeasureItems(saved, kJumperItem)) {
        const int kind = item.record[JumperRecord::kKind];
        if (kind == kJumperFirstEnding) {
            endings.push_back(item.measure);
            EXPECT_EQ(LoadI16(item.record.data() + JumperRecord::kTarget), 2) << "the ending spans two measures";
            EXPECT_EQ(item.record[JumperRecord::kPasses], 1) << "played on the first pass";
        } else if (kind == kJumperRepeat) {
            repeats.push_back(item.measure);
        }
    }
    ASSERT_EQ(endings.size(), 1u) << saved;
    ASSERT_EQ(repeats.size(), 1u) << saved;
    EXPECT_EQ(repeats.front(), endings.front() + 1);
    // The two notes stand before the ending: the repeat plays them twice.
    const std::vector<int> keys = SavedNoteKeys(saved);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(ExportedNoteOns(exported), 4) << exported;
}

} // namespace
} // namespace scenario
