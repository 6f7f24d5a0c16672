// Scenarios of the palettes and the View and Window menus as a person uses them: a palette cell on selected notes,
// the palettes without a main-bar button shown from the menu, the tool buttons of a frame without a score, the
// view percentage typed into its dialog and the ticks of the zoom and rulers items.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// The notes pop-up: cells of 23 x 25 pixels laid out column by column, 11 to a column.
constexpr int kPaletteCellWidth = 23;
constexpr int kPaletteCellHeight = 25;
constexpr int kCellsPerColumn = 11;
constexpr int kEighthNoteCell = 4;
constexpr int kQuarterRestCell = 14;
constexpr int kEighthNoteCode = 4;

// Holds the notes button of the main tool bar until its pop-up shows, lets go over a cell and waits for the pop-up
// to close.
bool ChooseNotesCell(Person& person, int cell)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<TopWindow> frame = person.Frame();
    if (!frame)
        return false;
    const std::optional<Control> notes = person.ChildWithId(frame->id, 903);
    if (!notes)
        return false;
    const int width = 5 + 3 * kPaletteCellWidth;
    const int height = 5 + kCellsPerColumn * kPaletteCellHeight;
    std::optional<TopWindow> popup;
    // A press that went to a menu still closing is lost: a person lets go and presses again.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        screen.MoveTo(notes->rect.CenterX(), notes->rect.CenterY());
        screen.Press();
        shown = screen.WaitUntil(
            [&] {
                for (const TopWindow& w : screen.TopWindows())
                    if (w.rect.Width() == width && w.rect.Height() == height)
                        return (popup = w).has_value();
                return false;
            },
            Polls(kReaction.polls / 3), "the notes pop-up");
        if (!shown)
            screen.Release();
    }
    if (!shown)
        return false;
    const int column = cell / kCellsPerColumn;
    const int row = cell % kCellsPerColumn;
    const ScreenRect target { popup->rect.left + column * kPaletteCellWidth, popup->rect.top + row * kPaletteCellHeight,
                              popup->rect.left + (column + 1) * kPaletteCellWidth,
                              popup->rect.top + (row + 1) * kPaletteCellHeight };
    // The grid drawn and standing still first, so that a change in the cell is its lighting.
    Picture grid = person.Look(popup->rect);
    screen.WaitUntil(
        [&] {
            const Picture now = person.Look(popup->rect);
            const bool still = now == grid;
            grid = now;
            return still;
        },
        kReaction, "the pop-up to be drawn");
    const Picture unlit = person.Look(target);
    // The grid takes a cell only once the pointer has moved inside it, and lights the cell it takes: the pointer
    // stirs within the cell until it lights, as a hand would.
    int stir = 0;
    const bool lit = screen.WaitUntil(
        [&] {
            screen.MoveTo(target.CenterX() + (stir++ % 2), target.CenterY());
            return person.Look(target) != unlit;
        },
        kReaction, "the chosen cell to light");
    screen.Release();
    if (!lit)
        return false;
    return person.WaitUntilGone(popup->id);
}

// Whether the menu item shows its tick, read until it shows what is expected or a short bound passes: a menu just
// opened under load may still be painting.
bool TickOf(Person& person, const Control& item, bool expected)
{
    bool shown = !expected;
    person.Screen().WaitUntil(
        [&] { return (shown = TickShown(person.Look(item.rect))) == expected; }, Polls(kReaction.polls / 10),
        "the menu item's tick");
    return shown;
}

int CountOf(const std::vector<SavedValue>& values, bool rest)
{
    return static_cast<int>(std::count_if(values.begin(), values.end(), [&](const SavedValue& v) { return v.rest == rest; }));
}

TEST(PaletteScenario, ValueAndRestCellsChangeTheSelectedNotesAndUndoNamesTheValue)
{
    fs::path eighths;
    fs::path rests;
    std::string undoText;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        ASSERT_TRUE(person.EnterNotesOnMiddleLine(panes.front(), 2));
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Select All" }));
        ASSERT_TRUE(ChooseNotesCell(person, kEighthNoteCell));
        const std::optional<Control> undo = person.ShowMenuItem({ "Edit", "Undo*" });
        ASSERT_TRUE(undo);
        undoText = undo->text;
        ASSERT_TRUE(person.CloseMenus());
        eighths = person.SaveAs("eighths");
        ASSERT_FALSE(eighths.empty());
        // The notes stay selected: a rest cell turns them into rests.
        ASSERT_TRUE(ChooseNotesCell(person, kQuarterRestCell));
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const std::optional<Control> item = person.ShowMenuItem({ "Edit", "Undo*" });
                const bool named = item && item->text == "Undo Notes to Rest";
                person.CloseMenus();
                return named;
            },
            Polls(kReaction.polls / 10), "Undo to name Notes to Rest"));
        rests = person.SaveAs("rests");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_EQ(undoText, "Undo Eighth Note");
    ASSERT_FALSE(eighths.empty());
    ASSERT_FALSE(rests.empty());
    const std::vector<SavedValue> before = SavedNoteValues(eighths);
    const std::vector<SavedValue> after = SavedNoteValues(rests);
    ASSERT_EQ(CountOf(before, false), 2);
    for (const SavedValue& v : before) {
        if (!v.rest) {
            EXPECT_EQ(v.valueCode, kEighthNoteCode);
        }
    }
    EXPECT_EQ(CountOf(after, false), 0) << "both notes became rests";
    EXPECT_EQ(CountOf(after, true), CountOf(before, true) + 2);
}

// Whether a palette's window shows its buttons: most of it is the buttons' grey face, where a window not painted
// yet shows one flat colour (white or black).
bool ShowsButtons(const Picture& palette)
{
    size_t grey = 0;
    for (uint32_t pixel : palette.pixels) {
        const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
                  b = static_cast<int>(pixel & 0xFF);
        const bool even = std::max({ r, g, b }) - std::min({ r, g, b }) <= 24;
        grey += even && r >= 150 && r <= 235 ? 1 : 0;
    }
    return !palette.pixels.empty() && grey * 3 > palette.pixels.size();
}

bool Overlap(const ScreenRect& a, const ScreenRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(PaletteScenario, PalettesWithoutAButtonShowFromTheWindowMenuAndToolsWaitForAScore)
{
    bool enabledWithScore = false;
    bool enabledWithout = true;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        std::vector<TopWindow> shownPalettes;
        for (const char* name : { "Tablature", "Guitar", "Graphics" }) {
            ASSERT_TRUE(person.ChooseMenu({ "Window", std::string(name) + " Palette" })) << name;
            const std::optional<TopWindow> palette = person.WaitForWindowTitled(name);
            ASSERT_TRUE(palette) << name;
            shownPalettes.push_back(*palette);
        }
        // Each palette is seen whole: on the screen, covering none of the others, its buttons painted.
        // The screen the scenarios run on (tests/scenarios/on-display.sh).
        const ScreenRect whole { 0, 0, 1280, 1024 };
        for (size_t i = 0; i < shownPalettes.size(); ++i) {
            const TopWindow& palette = shownPalettes[i];
            EXPECT_TRUE(palette.rect.left >= whole.left && palette.rect.top >= whole.top &&
                        palette.rect.right <= whole.right && palette.rect.bottom <= whole.bottom)
                << palette.title;
            for (size_t k = i + 1; k < shownPalettes.size(); ++k)
                EXPECT_FALSE(Overlap(palette.rect, shownPalettes[k].rect))
                    << palette.title << " covers " << shownPalettes[k].title;
            EXPECT_TRUE(screen.WaitUntil([&] { return ShowsButtons(person.Look(palette.rect)); }, kReaction,
                                         "the palette's buttons"))
                << palette.title;
        }
        // The page behind them shows its staves (on a busy machine its first drawing may come after theirs).
        EXPECT_TRUE(person.WaitForFirstStaff(panes.front()));
        EXPECT_TRUE(person.SaveFrameShot("palettes-shown.png"));
        const std::optional<Control> shown = person.ShowMenuItem({ "Window", "Guitar Palette" });
        ASSERT_TRUE(shown);
        EXPECT_TRUE(TickOf(person, *shown, true)) << "checked while it shows";
        ASSERT_TRUE(person.CloseMenus());
        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        // The buttons follow the active score on the program's next idle pass.
        screen.WaitUntil(
            [&] {
                const std::optional<Control> notes = person.ChildWithId(frame->id, 903);
                return (enabledWithScore = notes && notes->enabled);
            },
            kReaction, "the notes button to be enabled");
        ASSERT_TRUE(person.ChooseMenu({ "File", "Close" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().empty(); }, kReaction, "the score to close"));
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const std::optional<Control> button = person.ChildWithId(frame->id, 903);
                enabledWithout = button && button->enabled;
                return button && !button->enabled;
            },
            kReaction, "the notes button to be disabled"));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_TRUE(enabledWithScore);
    EXPECT_FALSE(enabledWithout);
}

// A palette dragged away by its caption and back to where the program put it: the window system's report of the
// place the program last asked for came after one of another place, and the program kept the other place, so its
// cells took clicks as if the palette still stood where it had been dragged.
TEST(PaletteScenario, APaletteDraggedAwayAndBackTakesClicksWhereItShows)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(screen.WaitUntil([&] { return person.PagePanes().size() == 1; }, kReaction,
                                     "the first score's page"));
        ASSERT_TRUE(person.ChooseMenu({ "Window", "Tablature Palette" }));
        std::optional<TopWindow> palette = person.WaitForWindowTitled("Tablature");
        ASSERT_TRUE(palette);
        // Where the window system shows the palette, once the program has it there too: on a loaded machine the
        // program may first be told a stale place, and a caption looked for there is not found.
        const auto same = [](const ScreenRect& a, const ScreenRect& b) {
            return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
        };
        const auto shownAt = [&](ScreenRect* place) {
            palette = person.WindowTitled("Tablature");
            const std::optional<ScreenRect> shown = palette ? screen.WindowSystemPlace(palette->id) : std::nullopt;
            if (shown)
                *place = *shown;
            return shown && same(palette->rect, *shown);
        };
        ScreenRect placed;
        ASSERT_TRUE(screen.WaitUntil([&] { return shownAt(&placed); }, kReaction, "the palette's place"));
        ASSERT_TRUE(screen.WaitUntil([&] { return ShowsButtons(person.Look(placed)); }, kReaction,
                                     "the palette's buttons"));
        // The second cell, where it shows inside the palette (as the program reports it while nothing has moved).
        std::vector<Control> cells;
        const auto cellsInside = [&](const ScreenRect& shown) {
            cells.clear();
            for (const Control& c : screen.Children(palette->id))
                if (c.id > 0 && !c.rect.Empty())
                    cells.push_back(c);
            return cells.size() >= 2 && shown.Contains(cells[1].rect.left, cells[1].rect.top);
        };
        ASSERT_TRUE(screen.WaitUntil([&] { return cellsInside(placed); }, kReaction, "the palette's cells in it"))
            << "the cells are reported outside their palette";
        const ScreenRect cell = cells[1].rect;
        const int cellX = cell.left - placed.left, cellY = cell.top - placed.top;

        // Dragged by the window manager's caption above it; a person whose drag did not take tries again. Each drag
        // takes the caption at another point: a press where the last drag let go, soon after, would be a double
        // click on the caption.
        // Each try takes the caption where the window system shows the palette then: a drag the window manager
        // took late may have moved it already.
        const auto dragBy = [&](int dx, int dy, int thirds) {
            const ScreenRect start = palette->rect;
            const ScreenRect to { start.left + dx, start.top + dy, start.right + dx, start.bottom + dy };
            bool shown = false;
            for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
                const std::optional<ScreenRect> now = screen.WindowSystemPlace(palette->id);
                if (!now)
                    return false;
                const ScreenRect from = *now;
                if (attempt > 0 && same(from, to)) {
                    shown = true;
                    break;
                }
                const int grabX = from.left + from.Width() * thirds / 3 + attempt * 6;
                const int grabY = from.top - 10;
                const int stepX = to.left - from.left, stepY = to.top - from.top;
                const Picture look = person.Look(from);
                screen.MoveTo(grabX, grabY);
                screen.Press();
                // The hand moves on as the palette follows it: moved faster than the window manager handles the
                // moves, the drag was sometimes not taken at all. The window manager starts a drag on the first
                // move beyond a few points and moves the window on the next ones.
                screen.MoveTo(grabX + (stepX > 0 ? 10 : -10), grabY + (stepY > 0 ? 10 : -10));
                for (int step = 1; step <= 4; ++step) {
                    screen.MoveTo(grabX + stepX * step / 4, grabY + stepY * step / 4);
                    screen.WaitUntil(
                        [&] {
                            const std::optional<ScreenRect> at = screen.WindowSystemPlace(palette->id);
                            return at && at->left == from.left + stepX * step / 4 &&
                                   at->top == from.top + stepY * step / 4;
                        },
                        Polls(50), "the palette following the pointer");
                }
                // The button is let go once the palette shows where it was dragged; the window manager tells the
                // window where it went after that.
                shown = screen.WaitUntil([&] { return person.Look(to) == look; }, Polls(300),
                                         "the palette shown where it was dragged");
                screen.Release();
            }
            if (!shown)
                person.ReportScreen("the palette did not follow its caption");
            return shown && screen.WaitUntil(
                                [&] {
                                    palette = person.WindowTitled("Tablature");
                                    return palette && palette->rect.left == to.left && palette->rect.top == to.top;
                                },
                                kReaction, "the palette following its caption");
        };
        ASSERT_TRUE(dragBy(160, 120, 1)) << "the palette did not follow its caption";
        ASSERT_TRUE(dragBy(-160, -120, 2)) << "the palette did not come back";

        // Clicked where the person sees the second cell: it shows pressed there, and the program places it there.
        const ScreenRect seen { palette->rect.left + cellX, palette->rect.top + cellY,
                                palette->rect.left + cellX + cell.Width(), palette->rect.top + cellY + cell.Height() };
        const Picture before = person.Look(seen);
        screen.Click(seen.CenterX(), seen.CenterY());
        EXPECT_TRUE(screen.WaitUntil([&] { return person.Look(seen) != before; }, kReaction,
                                     "the clicked cell to show pressed"))
            << "the cell clicked where it shows did not take the click";
        bool reported = false;
        for (const Control& c : screen.Children(palette->id))
            reported = reported || (c.id == cells[1].id && c.rect.left == seen.left && c.rect.top == seen.top);
        EXPECT_TRUE(reported) << "the program places the cell elsewhere than it shows";
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(PaletteScenario, ATypedViewPercentageChangesThePageAndTheViewMenuTicksIt)
{
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool rulersTicked = false;
    bool hundredTickedBefore = false;
    bool fiftyTicked = false;
    bool hundredTickedAfter = true;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        const std::optional<StaffOnScreen> before = person.WaitForFirstStaff(panes.front());
        ASSERT_TRUE(before);
        spaceBefore = before->Space();
        std::optional<Control> item = person.ShowMenuItem({ "Options", "Show", "Rulers" });
        ASSERT_TRUE(item);
        rulersTicked = TickOf(person, *item, true);
        ASSERT_TRUE(person.CloseMenus());
        item = person.ShowMenuItem({ "View", "100%" });
        ASSERT_TRUE(item);
        hundredTickedBefore = TickOf(person, *item, true);
        ASSERT_TRUE(person.CloseMenus());

        ASSERT_TRUE(person.ChooseMenu({ "View", "X%..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled("View Percentage");
        ASSERT_TRUE(dialog);
        const std::optional<Control> field = person.ChildWithId(dialog->id, 3);
        ASSERT_TRUE(field);
        ASSERT_TRUE(person.TypeInto(dialog->id, *field, "50"));
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                panes = person.PagePanes();
                if (panes.empty())
                    return false;
                const std::optional<StaffOnScreen> staff = FirstStaff(person.Look(panes.front().rect), panes.front().rect);
                spaceAfter = staff ? staff->Space() : 0;
                return spaceAfter > 0 && spaceAfter < spaceBefore;
            },
            kReaction, "the page to show at the smaller size"));
        item = person.ShowMenuItem({ "View", "50%" });
        ASSERT_TRUE(item);
        fiftyTicked = TickOf(person, *item, true);
        ASSERT_TRUE(person.CloseMenus());
        item = person.ShowMenuItem({ "View", "100%" });
        ASSERT_TRUE(item);
        hundredTickedAfter = TickOf(person, *item, false);
        ASSERT_TRUE(person.CloseMenus());
        EXPECT_TRUE(person.SaveFrameShot("view-percentage-50.png"));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_TRUE(rulersTicked) << "the rulers show in a new score";
    EXPECT_TRUE(hundredTickedBefore);
    EXPECT_GT(spaceBefore, 0);
    EXPECT_LT(spaceAfter, spaceBefore) << "the staff drawn at half the size";
    EXPECT_TRUE(fiftyTicked);
    EXPECT_FALSE(hundredTickedAfter);
}

} // namespace
} // namespace scenario
