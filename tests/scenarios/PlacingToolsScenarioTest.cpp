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

#include "items/CSymbol.h"
#include "items/ExpressionRecord.h"
#include "items/JumperRecord.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/support/SmfReader.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kPlacingExpressionsButton = 919;
constexpr int kBarlinesToolButton = 916;
// The Barlines palette as its pop-up shows it: two columns of five cells, filled column by column; the first
// ending is the fourth cell of the second column.
constexpr int kBarlinesColumns = 2;
constexpr int kBarlinesRows = 5;
constexpr int kFirstEndingCell = 8;
// The cell that closes a measure with a repeat.
constexpr int kEndRepeatCell = 3;

// The first score's page, its first staff and the measure before the staff's last, once the page is drawn.
struct MeasureOnScreen {
    Control pane;
    StaffOnScreen staff;
    int left { 0 };
    int right { 0 };
};

std::optional<MeasureOnScreen> FindMeasureBeforeLast(Person& person)
{
    std::vector<Control> panes;
    if (!person.Screen().WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                   "the first score's page"))
        return std::nullopt;
    MeasureOnScreen place { panes.front(), {}, 0, 0 };
    const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(place.pane);
    if (!staff || !staff->MeasureBeforeLast(&place.left, &place.right))
        return std::nullopt;
    place.staff = *staff;
    return place;
}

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
        const std::optional<MeasureOnScreen> place = FindMeasureBeforeLast(person);
        ASSERT_TRUE(place);
        const Control& pane = place->pane;
        const StaffOnScreen& staff = place->staff;
        const int left = place->left;
        const int right = place->right;
        ASSERT_TRUE(person.ClickToolButton(kPlacingExpressionsButton)) << "the main tool bar's Expressions button";
        // Above the staff, where a tempo word goes.
        const Picture before = person.LookSettled(pane.rect);
        screen.Click((left + right) / 2, staff.lineRows[0] - 2 * staff.Space());
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                     "the expression on the page"));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; },
                                     kReaction, "the score to show it was changed"));
        person.SaveFrameShot("scenario-expression-placed.png");
        placed = person.SaveAs("with-expression");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return AlikeButForTheCursor(person.Look(pane.rect), before); }, kReaction,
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

// The Graphics palette's font-symbol cell, and the Font Symbol dialog's character grid and size box.
constexpr int kFontSymbolCell = 2005;
constexpr int kSymbolGrid = 7;
constexpr int kSymbolSize = 4;

// Where the grid shows its selected character: the cell filled in colour, the only coloured pixels of a grid drawn
// in black and greys. Empty while none shows.
ScreenRect SelectedCell(const Picture& grid, const ScreenRect& where)
{
    ScreenRect found { grid.width, grid.height, -1, -1 };
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            const uint32_t p = grid.At(x, y);
            const int r = (p >> 16) & 0xFF;
            const int g = (p >> 8) & 0xFF;
            const int b = p & 0xFF;
            if (std::max({ r, g, b }) - std::min({ r, g, b }) > 40) {
                found = { std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                          std::max(found.bottom, y + 1) };
            }
        }
    if (found.Empty())
        return {};
    return { where.left + found.left, where.top + found.top, where.left + found.right, where.top + found.bottom };
}

bool SameRect(const ScreenRect& a, const ScreenRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PlacingToolsScenario, AFontSymbolChosenInItsDialogFromTheGraphicsPalette_IsSavedAndUndoTakesItAway)
{
    fs::path placed;
    fs::path undone;
    int chosenCode = 0;
    int shownSize = 0;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<MeasureOnScreen> place = FindMeasureBeforeLast(person);
        ASSERT_TRUE(place);
        const StaffOnScreen& staff = place->staff;
        const int left = place->left;
        const int right = place->right;

        ASSERT_TRUE(person.ChooseMenu({ "Window", "Graphics Palette" }));
        const std::optional<TopWindow> palette = person.WaitForWindowTitled("Graphics");
        ASSERT_TRUE(palette);
        // The palette just shown may still be placed and painted: the cell is taken once it stands still.
        std::optional<Control> cell;
        Picture shown;
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const std::optional<Control> now = person.ChildWithId(palette->id, kFontSymbolCell);
                if (!now)
                    return false;
                const Picture look = person.Look(now->rect);
                const bool still = cell && SameRect(cell->rect, now->rect) && look == shown;
                cell = now;
                shown = look;
                return still;
            },
            kReaction, "the palette's font-symbol cell to stand still"));
        // The pointer stays on the cell until it shows chosen: a pointer moved off at once can reach the program
        // before the release, which then ends outside the cell and chooses nothing.
        const Picture unpressed = person.Look(cell->rect);
        screen.Click(cell->rect.CenterX(), cell->rect.CenterY());
        Picture last = unpressed;
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const Picture now = person.Look(cell->rect);
                const bool settled = now != unpressed && now == last;
                last = now;
                return settled;
            },
            kReaction, "the cell to show it is chosen"));

        // Above the staff, where nothing is hit: the dialog comes first, then the symbol is placed at the measure's
        // end (a click, not a drag) as high as the click. The person watches the space above that barline: away
        // from the palette and from the blinking caret, which stands on the staff.
        const int x = (left + right) / 2;
        const int y = staff.lineRows[0] - 2 * staff.Space();
        const ScreenRect measure { right - 2 * staff.Space(), y - 8 * staff.Space(), right + 6 * staff.Space(),
                                   staff.lineRows[0] - staff.Space() / 2 };
        const Picture before = person.LookSettled(measure);
        screen.Click(x, y);
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Font Symbol");
        ASSERT_TRUE(dialog) << "the Font Symbol dialog";
        std::optional<Control> grid;
        std::optional<Control> size;
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                grid = person.ChildWithId(dialog->id, kSymbolGrid);
                size = person.ChildWithId(dialog->id, kSymbolSize);
                return grid && size && !size->text.empty();
            },
            kReaction, "the dialog's grid and size box"));
        shownSize = std::atoi(size->text.c_str());
        // The dialog opens on the current symbol, "A" (65) at start, its number written in its cell. The person
        // takes its neighbour in the same row: "@" (64) before it, or "B" (66) after it when it starts its row.
        ScreenRect selected;
        ASSERT_TRUE(screen.WaitUntil([&] { return !(selected = SelectedCell(person.Look(grid->rect), grid->rect)).Empty(); },
                                     kReaction, "the selected character in the grid"));
        const int pitch = selected.Width() + 1;
        const bool firstColumn = selected.left - grid->rect.left < pitch;
        chosenCode = firstColumn ? 'B' : '@';
        const int neighbour = selected.CenterX() + (firstColumn ? pitch : -pitch);
        screen.Click(neighbour, selected.CenterY());
        ASSERT_TRUE(screen.WaitUntil(
            [&] { return SelectedCell(person.Look(grid->rect), grid->rect).Contains(neighbour, selected.CenterY()); },
            kReaction, "the chosen character to be selected"));
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));

        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(measure) != before; }, kReaction, "the symbol on the page"));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; },
                                     kReaction, "the score to show it was changed"));
        person.SaveFrameShot("scenario-font-symbol-placed.png");
        placed = person.SaveAs("with-symbol");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return AlikeButForTheCursor(person.Look(measure), before); }, kReaction,
                                     "the measure as it was before the symbol"));
        undone = person.SaveAs("after-undo");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(placed.empty());
    ASSERT_FALSE(undone.empty());
    const std::vector<std::vector<uint8_t>> symbols = SavedTrackItems(placed, kSymbolItem);
    ASSERT_EQ(symbols.size(), 1u) << "one symbol in " << placed;
    const std::vector<uint8_t>& record = symbols.front();
    ASSERT_GE(record.size(), static_cast<size_t>(SymbolRecord::kStoredSize));
    EXPECT_EQ(record[SymbolRecord::kKind] & (SymbolRecord::kBarline | SymbolRecord::kMusicFont), 0)
        << "a character of a text font";
    EXPECT_EQ(record[SymbolRecord::kCode], chosenCode);
    EXPECT_EQ(FontSpec::Load(record.data() + SymbolRecord::kFont).size, shownSize) << "the size the dialog showed";
    EXPECT_TRUE(SavedTrackItems(undone, kSymbolItem).empty()) << "Undo leaves no symbol in " << undone;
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

// The dark runs a row of a picture crosses between two columns: what a person sees along it.
int DarkRuns(const driver::Picture& picture, int y, int from, int to)
{
    int runs = 0;
    bool inRun = false;
    for (int x = std::max(from, 0); x < std::min(to, picture.width); ++x) {
        const uint32_t p = picture.At(x, y);
        const int light = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
        const bool dark = light < 128;
        runs += dark && !inRun ? 1 : 0;
        inRun = dark;
    }
    return runs;
}

TEST(PlacingToolsScenario, AnEndRepeatFromTheBarlinesPaletteShowsItsDots)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<MeasureOnScreen> place = FindMeasureBeforeLast(person);
        ASSERT_TRUE(place) << "a measure before the system's last";
        const Control& pane = place->pane;
        // Along the space under the middle line the repeat's dots stand beside its lines; along the lowest space
        // only its lines cross.
        const StaffOnScreen& staff = place->staff;
        const int middleSpace = (staff.lineRows[2] + staff.lineRows[3]) / 2 - pane.rect.top;
        const int lowestSpace = (staff.lineRows[3] + staff.lineRows[4]) / 2 - pane.rect.top;
        const int from = staff.barlineColumns.front() - pane.rect.left + 1;
        const int to = staff.barlineColumns.back() - pane.rect.left + 1;
        const driver::Picture before = person.LookSettled(pane.rect);

        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> tool = person.ChildWithId(frame->id, kBarlinesToolButton);
        ASSERT_TRUE(tool) << "the main tool bar's Barlines button";
        ASSERT_TRUE(ChooseFromToolPopup(person, *tool, kBarlinesColumns, kBarlinesRows, kEndRepeatCell));
        screen.Click((place->left + place->right) / 2, staff.lineRows[1]);
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                     "the repeat on the page"));
        const driver::Picture after = person.LookSettled(pane.rect);
        person.SaveFrameShot("scenario-end-repeat.png");
        // A plain barline became thin and heavy lines: one more run along each space, and the dot besides along
        // the middle one.
        const int lines = DarkRuns(after, lowestSpace, from, to) - DarkRuns(before, lowestSpace, from, to);
        const int middle = DarkRuns(after, middleSpace, from, to) - DarkRuns(before, middleSpace, from, to);
        EXPECT_EQ(lines, 1) << "the repeat's thin and heavy lines";
        EXPECT_EQ(middle, 2) << "the repeat's lines and its dot";
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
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
        // It proposes the score's name with the MIDI file's extension.
        ASSERT_TRUE(person.AnswerFileDialog(dialog->id, ""));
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
