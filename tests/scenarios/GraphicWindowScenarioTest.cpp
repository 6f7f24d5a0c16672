// A person opens a score and its Graphic window: the score's notes show as bars on the pitch grid, a zoom button
// widens them, Close hides the window and Notes > Window > Graphic Window shows it again, ticked; the note tools
// chosen by their keys draw, move, select, carry and erase notes, which the saved score holds and Undo brings back;
// the window's tool bar shows the tool chosen by key or by click pressed, the line tool chosen by L draws a note
// that Undo takes away, and the scrub tool chosen by B shows its time line and leaves the score as it was; the
// corner reads a note's start alike from the note pane and the controller lane.
// A staff inserted on the page while the window shows is listed in its track box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "score/BarRecord.h"
#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/support/MidiFileBuilder.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// A score the program saved, with notes on its first track, kept with the sources.
fs::path StoredGraphicScore()
{
    return SourceFile(fs::path("tests") / "fuzz" / "corpus" / "document" / "fixture.brv");
}

// The program started on the stored score, opened from the command line, and a person acting on it; a run that
// never started (no stored score) exits with -1.
ScenarioRun RunOnStoredScore(const std::function<void(Person&)>& person)
{
    const fs::path source = StoredGraphicScore();
    if (source.empty()) {
        ADD_FAILURE() << "no stored score beside the sources";
        return {};
    }
    return RunScenario({ "fixture.brv" }, person,
                       [&](const fs::path& folder) { fs::copy_file(source, folder / "fixture.brv"); });
}

// The Graphic window among the frame's children, when it is shown.
std::optional<Control> GraphicWindow(Person& person)
{
    if (const std::optional<TopWindow> frame = person.Frame())
        for (const Control& c : person.Screen().Children(frame->id))
            if (c.text.rfind("Graphic : ", 0) == 0)
                return c;
    return std::nullopt;
}

bool IsTeal(uint32_t p)
{
    return ((p >> 16) & 0xFF) == 0 && ((p >> 8) & 0xFF) == 128 && (p & 0xFF) == 128;
}

bool IsRed(uint32_t p)
{
    return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
}

bool IsBlack(uint32_t p)
{
    return (p & 0xFFFFFF) == 0;
}

// How many pixels of a picture pass a test, and the row holding the most of them.
struct Count {
    int pixels { 0 };
    int row { -1 };
};

Count CountPixels(const Picture& picture, bool (*test)(uint32_t))
{
    Count count;
    int best = 0;
    for (int y = 0; y < picture.height; ++y) {
        int inRow = 0;
        for (int x = 0; x < picture.width; ++x)
            if (test(picture.At(x, y)))
                ++inRow;
        count.pixels += inRow;
        if (inRow > best) {
            best = inRow;
            count.row = y;
        }
    }
    return count;
}

// The point a person clicks to close a window inside the frame: the right end of its caption bar.
std::optional<std::pair<int, int>> CloseBoxOf(Person& person, const ScreenRect& window)
{
    const std::optional<std::pair<int, int>> bar = person.CaptionBarOf(window);
    if (!bar)
        return std::nullopt;
    return std::make_pair(bar->second - 4, bar->first);
}

// The panes of the Graphic window: the note pane is the one showing the pitch grid, the keyboard the pane beside
// it on the left.
struct GraphicPanes {
    Control notes;
    Control keys;
};

std::optional<GraphicPanes> FindPanes(Person& person, const Control& window)
{
    const std::optional<TopWindow> frame = person.Frame();
    if (!frame)
        return std::nullopt;
    std::vector<Control> panes;
    for (const Control& c : person.Screen().Children(frame->id))
        if (c.depth > window.depth && c.rect.left >= window.rect.left && c.rect.right <= window.rect.right &&
            c.rect.top >= window.rect.top && c.rect.bottom <= window.rect.bottom && c.rect.Width() > 20 &&
            c.rect.Height() > 20)
            panes.push_back(c);
    for (const Control& notes : panes) {
        if (CountPixels(person.Look(notes.rect), IsTeal).pixels < 100)
            continue;
        for (const Control& keys : panes)
            if (keys.rect.top == notes.rect.top && keys.rect.right <= notes.rect.left)
                return GraphicPanes { notes, keys };
    }
    return std::nullopt;
}

// The pane of the Graphic window that `test` picks among its children (inside the window, more than 4 pixels each
// way), as the driver reports it now.
std::optional<Control> GraphicPane(Person& person, const Control& window, const std::function<bool(const Control&)>& test)
{
    const std::optional<TopWindow> frame = person.Frame();
    if (!frame)
        return std::nullopt;
    for (const Control& c : person.Screen().Children(frame->id))
        if (c.depth > window.depth && c.rect.left >= window.rect.left && c.rect.right <= window.rect.right &&
            c.rect.top >= window.rect.top && c.rect.bottom <= window.rect.bottom && c.rect.Width() > 4 &&
            c.rect.Height() > 4 && test(c))
            return c;
    return std::nullopt;
}

// The stored score as the program opens it and its Graphic window opened by its key: the pages, the window, its
// panes and the black of the first track's note on the pitch grid.
struct OpenedRoll {
    std::vector<Control> pages;
    Control window;
    GraphicPanes panes;
    Count black;
};

std::optional<OpenedRoll> OpenStoredScoresRoll(Person& person)
{
    driver::ScenarioDriver& screen = person.Screen();
    // The score names MIDI devices this machine lacks: the program says so, the person reads it and goes on.
    const std::optional<TopWindow> notice = person.WaitForWindowOfClass("QMessageBox");
    if (!notice || !person.ClickChild(notice->id, "OK") || !person.WaitUntilGone(notice->id))
        return std::nullopt;
    // The score has two pages, one pane each.
    OpenedRoll opened;
    if (!screen.WaitUntil([&] { return !(opened.pages = person.PagePanes()).empty(); }, kReaction,
                          "the score's pages") ||
        !person.WaitForFirstStaff(opened.pages.front()) || !screen.Key("Ctrl+Shift+G"))
        return std::nullopt;
    std::optional<Control> window;
    if (!screen.WaitUntil([&] { return (window = GraphicWindow(person)).has_value(); }, kReaction,
                          "the Graphic window"))
        return std::nullopt;
    opened.window = *window;
    std::optional<GraphicPanes> panes;
    if (!screen.WaitUntil(
            [&] {
                panes = FindPanes(person, *window);
                return panes && (opened.black = CountPixels(person.Look(panes->notes.rect), IsBlack)).pixels > 0;
            },
            kReaction, "the pitch grid with the first track's note"))
        return std::nullopt;
    opened.panes = *panes;
    return opened;
}

TEST(GraphicWindowScenario, OpenedByItsKey_AKeyClickSelectsTheNoteZoomWidensItAndTheMenuBringsItBackAfterClose)
{
    const ScenarioRun run = RunOnStoredScore(
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            const std::optional<OpenedRoll> opened = OpenStoredScoresRoll(person);
            ASSERT_TRUE(opened);
            std::optional<Control> window = opened->window;
            EXPECT_EQ(window->text, "Graphic : fixture.brv");
            std::optional<GraphicPanes> panes = opened->panes;
            const Count notes = opened->black;

            // The mouse over the note's start in the note pane and then at the same time in the controller lane
            // below: the corner reads the same measure, beat and tick for both (the pitch or the value after it).
            int start = -1;
            const Picture grid = person.Look(panes->notes.rect);
            for (int x = 0; x < grid.width && start < 0; ++x)
                if (IsBlack(grid.At(x, notes.row)))
                    start = x;
            ASSERT_GE(start, 0);
            const auto isCorner = [&](const Control& c) {
                // Above the keyboard, in its column.
                return c.rect.left == panes->keys.rect.left && c.rect.right == panes->keys.rect.right &&
                       c.rect.bottom <= panes->notes.rect.top;
            };
            const auto cornerText = [&] {
                const std::optional<Control> corner = GraphicPane(person, *window, isCorner);
                return corner ? corner->text : std::string();
            };
            // The lane lies right below the note pane, above the column's scroll bar.
            const std::optional<Control> lane = GraphicPane(person, *window, [&](const Control& c) {
                return c.rect.left == panes->notes.rect.left && c.rect.top > panes->notes.rect.bottom &&
                       c.rect.top < panes->notes.rect.bottom + 8 && c.rect.Height() > 20;
            });
            ASSERT_TRUE(lane) << "no controller lane below the note pane";
            std::string inNotes, inLane;
            screen.MoveTo(panes->notes.rect.left + start, panes->notes.rect.top + notes.row);
            ASSERT_TRUE(screen.WaitUntil([&] { return (inNotes = cornerText()).find(" (") != std::string::npos; },
                                         kReaction, "the note pane's time and pitch in the corner"));
            screen.MoveTo(panes->notes.rect.left + start, lane->rect.CenterY());
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    inLane = cornerText();
                    return !inLane.empty() && inLane.find(" (") == std::string::npos;
                },
                kReaction, "the lane's time and value in the corner"))
                << "corner: " << inLane << "; lane at (" << lane->rect.left << ", " << lane->rect.top << ")-("
                << lane->rect.right << ", " << lane->rect.bottom << "), note pane's bottom " << panes->notes.rect.bottom;
            EXPECT_EQ(inLane.substr(0, inLane.find('\n')), inNotes.substr(0, inNotes.find('\n')))
                << "lane: " << inLane << ", note pane: " << inNotes;

            // A click on the key beside the note's row selects it: the note turns red.
            screen.Click(panes->keys.rect.left + 4, panes->notes.rect.top + notes.row);
            Count red;
            ASSERT_TRUE(screen.WaitUntil(
                [&] { return (red = CountPixels(person.Look(panes->notes.rect), IsRed)).pixels > 0; }, kReaction,
                "the selected note drawn red"));
            EXPECT_TRUE(person.SaveFrameShot("scenario-graphic-window.png"));

            // The zoom-in button beside the note column's scroll bar widens the note.
            const std::optional<Control> zoomIn = person.ChildWithId(person.Frame()->id, 103);
            ASSERT_TRUE(zoomIn);
            screen.Click(zoomIn->rect.CenterX(), zoomIn->rect.CenterY());
            ASSERT_TRUE(screen.WaitUntil(
                [&] { return CountPixels(person.Look(panes->notes.rect), IsRed).pixels > red.pixels; }, kReaction,
                "a wider note after zooming in"));

            // Close (the caption's close box) only hides it; the Window menu item, unticked now, shows it again.
            // A person whose click went unnoticed (the window manager busy elsewhere) clicks the box again.
            bool hidden = false;
            for (int attempt = 0; attempt < 3 && !hidden; ++attempt) {
                const std::optional<Control> shown = GraphicWindow(person);
                ASSERT_TRUE(shown);
                const std::optional<std::pair<int, int>> closeBox = CloseBoxOf(person, shown->rect);
                ASSERT_TRUE(closeBox) << "no caption above the window's panes";
                screen.Click(closeBox->first, closeBox->second);
                hidden = screen.WaitUntil([&] { return !GraphicWindow(person).has_value(); }, Polls(1000),
                                          "the Graphic window hidden");
            }
            if (!hidden)
                person.SaveFrameShot("scenario-graphic-window-not-hidden.png");
            ASSERT_TRUE(hidden);
            std::optional<Control> item = person.ShowMenuItem({ "Notes", "Window", "Graphic Window" });
            ASSERT_TRUE(item);
            EXPECT_FALSE(TickShown(person.Look(item->rect)));
            ASSERT_TRUE(person.CloseMenus());
            ASSERT_TRUE(person.ChooseMenu({ "Notes", "Window", "Graphic Window" }));
            ASSERT_TRUE(screen.WaitUntil([&] { return GraphicWindow(person).has_value(); }, kReaction,
                                         "the Graphic window shown again"));
            EXPECT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<GraphicPanes> again = FindPanes(person, *GraphicWindow(person));
                    return again && CountPixels(person.Look(again->notes.rect), IsRed).pixels > red.pixels;
                },
                kReaction, "the note still selected and zoomed"));
            item = person.ShowMenuItem({ "Notes", "Window", "Graphic Window" });
            ASSERT_TRUE(item);
            EXPECT_TRUE(screen.WaitUntil([&] { return TickShown(person.Look(item->rect)); }, Polls(500),
                                         "the item ticked"));
            person.CloseMenus();
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

// The keys of every raw note head of a saved score, read by the record layout.
std::vector<int> SavedRawNoteKeys(const fs::path& file)
{
    constexpr int kHeadCount = 17, kHeads = 18, kHeadSize = 16, kKey = 7;
    std::vector<int> keys;
    for (const std::vector<uint8_t>& record : SavedTrackItems(file, 112))
        for (int h = 0; record.size() > kHeadCount && h < record[kHeadCount]; ++h)
            if (record.size() > static_cast<size_t>(kHeads + h * kHeadSize + kKey))
                keys.push_back(record[kHeads + h * kHeadSize + kKey]);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The bytes of a saved file; empty when it cannot be read.
// The height of a pitch row: the distance between the first two teal row lines down the pane's left column.
int RowHeight(const Picture& picture)
{
    int first = -1;
    for (int y = 0; y < picture.height; ++y)
        if (IsTeal(picture.At(2, y))) {
            if (first >= 0 && y > first + 1)
                return y - first;
            first = y;
        }
    return 0;
}

TEST(GraphicWindowScenario, NotesDrawnByClicksMovedInPitchSelectedByABandDraggedAndErased_SavedAndUndone)
{
    const fs::path source = StoredGraphicScore();
    ASSERT_FALSE(source.empty()) << "no stored score beside the sources";
    std::vector<int> before, edited, undone;
    const ScenarioRun run = RunScenario(
        { "fixture.brv" },
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            before = SavedRawNoteKeys(fs::current_path() / "fixture.brv");
            const std::optional<OpenedRoll> opened = OpenStoredScoresRoll(person);
            ASSERT_TRUE(opened);
            const Count black = opened->black;
            const ScreenRect& area = opened->panes.notes.rect;
            const int row = RowHeight(person.Look(area));
            ASSERT_GT(row, 3) << "pitch rows on the grid";
            // The row of the score's note, and two places right of it for new notes (a quarter is 10 pixels).
            const int y = area.top + black.row;
            const int x1 = area.left + area.Width() / 2, x2 = x1 + 60;

            // D: the draw tool. Two clicks draw two notes, the person watching each appear.
            const auto inks = [&](int x, int atY, bool (*test)(uint32_t)) {
                return CountPixels(person.Look(ScreenRect { x, atY - row / 2 + 1, x + 10, atY + row / 2 }), test).pixels;
            };
            ASSERT_TRUE(screen.Key("D"));
            screen.Click(x1 + 2, y);
            bool drawn = screen.WaitUntil([&] { return inks(x1, y, IsBlack) > 0; }, kReaction, "the first note");
            screen.Click(x2 + 2, y);
            drawn = drawn && screen.WaitUntil([&] { return inks(x2, y, IsBlack) > 0; }, kReaction, "the second note");
            if (!drawn)
                person.SaveFrameShot("scenario-graphic-notes-not-drawn.png");
            ASSERT_TRUE(drawn);
            // The second dragged by its middle (its bar is ten pixels from the click) two rows up.
            screen.MoveTo(x2 + 7, y);
            screen.Press();
            screen.MoveTo(x2 + 7, y - row);
            screen.MoveTo(x2 + 7, y - 2 * row);
            screen.Release();
            ASSERT_TRUE(screen.WaitUntil([&] { return inks(x2, y - 2 * row, IsBlack) > 0 && inks(x2, y, IsBlack) == 0; },
                                         kReaction, "the note two rows higher"));

            // S: a rubber band round both new notes selects them (red).
            ASSERT_TRUE(screen.Key("S"));
            screen.MoveTo(x1 - 10, y - 4 * row);
            screen.Press();
            screen.MoveTo(x1 + 30, y);
            screen.MoveTo(x2 + 30, y + 2 * row);
            screen.Release();
            ASSERT_TRUE(screen.WaitUntil([&] { return CountPixels(person.Look(area), IsRed).pixels > 0; }, kReaction,
                                         "the band's notes selected"));
            // The selection carried four quarters right; its outline shows while it is carried.
            screen.MoveTo(x1 + 3, y);
            screen.Press();
            screen.MoveTo(x1 + 23, y);
            const Picture carried = person.Look(area);
            screen.MoveTo(x1 + 43, y);
            EXPECT_TRUE(screen.WaitUntil([&] { return person.Look(area) != carried; }, kReaction,
                                         "the outline four quarters on"));
            EXPECT_TRUE(person.SaveFrameShot("scenario-graphic-selection-drag.png"));
            screen.Release();
            ASSERT_TRUE(screen.WaitUntil([&] { return inks(x1 + 40, y, IsRed) > 0 && inks(x1, y, IsRed) == 0; },
                                         kReaction, "the selection four quarters later"));

            // E: the eraser clicked on the moved first note.
            ASSERT_TRUE(screen.Key("E"));
            screen.Click(x1 + 44, y);
            ASSERT_TRUE(screen.WaitUntil([&] { return inks(x1 + 40, y, IsRed) == 0 && inks(x1 + 40, y, IsBlack) == 0; },
                                         kReaction, "the note erased"));
            // The Graphic window closed (its caption's close box), the score window has the menus again: the score
            // is saved, the erasing undone and the score saved again.
            for (int attempt = 0; attempt < 3 && GraphicWindow(person).has_value(); ++attempt) {
                const std::optional<std::pair<int, int>> closeBox = CloseBoxOf(person, GraphicWindow(person)->rect);
                ASSERT_TRUE(closeBox) << "no caption above the window's panes";
                screen.Click(closeBox->first, closeBox->second);
                screen.WaitUntil([&] { return !GraphicWindow(person).has_value(); }, Polls(1000),
                                 "the Graphic window hidden");
            }
            ASSERT_FALSE(GraphicWindow(person).has_value());
            edited = SavedRawNoteKeys(person.SaveAs("rolled"));
            ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
            undone = SavedRawNoteKeys(person.SaveAs("unerased"));
        },
        [&](const fs::path& folder) { fs::copy_file(source, folder / "fixture.brv"); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_TRUE(before.empty()) << "the score holds no raw notes";
    // Both drawn in the row of the score's note; the second two rows up, the first erased.
    ASSERT_EQ(edited.size(), 1u) << "two drawn, one erased";
    EXPECT_EQ(undone, (std::vector<int> { edited[0] - 2, edited[0] })) << "Undo brings the erased note back";
}

TEST(GraphicWindowScenario, ANoteDrawnInTheRoll_IsUndoneByCtrlZWithTheGraphicWindowStillActive)
{
    const fs::path source = StoredGraphicScore();
    ASSERT_FALSE(source.empty()) << "no stored score beside the sources";
    fs::path before, undone;
    bool undoShown = false;
    const ScenarioRun run = RunScenario(
        { "fixture.brv" },
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            const std::optional<OpenedRoll> opened = OpenStoredScoresRoll(person);
            ASSERT_TRUE(opened);
            // The score as it was, saved from the Graphic window's menus (they are the score's).
            before = person.SaveAs("before");
            ASSERT_FALSE(before.empty());
            const ScreenRect& area = opened->panes.notes.rect;
            const int row = RowHeight(person.Look(area));
            ASSERT_GT(row, 3) << "pitch rows on the grid";
            const int y = area.top + opened->black.row;
            const int x = area.left + area.Width() / 2;
            const auto ink = [&] {
                return CountPixels(person.Look(ScreenRect { x, y - row / 2 + 1, x + 10, y + row / 2 }), IsBlack).pixels;
            };
            ASSERT_EQ(ink(), 0) << "an empty place on the note's row";
            ASSERT_TRUE(screen.Key("D"));
            screen.Click(x + 2, y);
            ASSERT_TRUE(screen.WaitUntil([&] { return ink() > 0; }, kReaction, "the drawn note"));

            // The Edit menu offers the Undo while the Graphic window is active; Ctrl+Z takes the note away.
            const std::optional<Control> item = person.ShowMenuItem({ "Edit", "Undo*" });
            undoShown = item && item->enabled;
            person.CloseMenus();
            ASSERT_TRUE(GraphicWindow(person).has_value());
            ASSERT_TRUE(screen.Key("Ctrl+Z"));
            const bool gone = screen.WaitUntil([&] { return ink() == 0; }, kReaction, "the drawn note undone");
            if (!gone)
                person.SaveFrameShot("scenario-graphic-undo-stuck.png");
            ASSERT_TRUE(gone);
            undone = person.SaveAs("undone");
        },
        [&](const fs::path& folder) { fs::copy_file(source, folder / "fixture.brv"); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_TRUE(undoShown) << "Edit > Undo enabled while the Graphic window is active";
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(undone.empty());
    const auto bytes = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(bytes(undone) == bytes(before)) << "the bytes before the draw";
}

// The five note tools' buttons on the Graphic window's tool bar, with the key that chooses each.
struct ToolKey {
    int id;
    const char* key;
};
constexpr ToolKey kToolKeys[] = { { 33192, "S" }, { 33193, "D" }, { 33194, "L" }, { 33195, "E" }, { 33196, "B" } };

// The tool buttons inside the Graphic window, in the order of kToolKeys; empty when one is missing.
std::vector<Control> ToolButtons(Person& person, const Control& window)
{
    std::vector<Control> buttons;
    const std::optional<TopWindow> frame = person.Frame();
    if (!frame)
        return buttons;
    const std::vector<Control> children = person.Screen().Children(frame->id);
    for (const ToolKey& tool : kToolKeys) {
        const auto found = std::find_if(children.begin(), children.end(), [&](const Control& c) {
            return c.id == tool.id && c.rect.left >= window.rect.left && c.rect.right <= window.rect.right &&
                   c.rect.top >= window.rect.top && c.rect.bottom <= window.rect.bottom;
        });
        if (found == children.end())
            return {};
        buttons.push_back(*found);
    }
    return buttons;
}

// Whether the bar shows the button at `chosen` pressed and the other four raised.
bool OnlyPressed(Person& person, const std::vector<Control>& buttons, size_t chosen)
{
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Picture look = person.Look(buttons[i].rect);
        if (i == chosen ? !ShowsPressed(look) : !ShowsRaised(look))
            return false;
    }
    return true;
}

TEST(GraphicWindowScenario, ToolKeysAndButtonsShowTheToolPressed_TheLineToolDrawsAnUndoableNoteScrubChangesNothing)
{
    const ScenarioRun run = RunOnStoredScore(
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            const std::optional<OpenedRoll> opened = OpenStoredScoresRoll(person);
            ASSERT_TRUE(opened);
            const std::vector<Control> buttons = ToolButtons(person, opened->window);
            ASSERT_EQ(buttons.size(), std::size(kToolKeys)) << "the five tool buttons on the window's bar";
            const ScreenRect bar { buttons.front().rect.left - 4, buttons.front().rect.top - 4,
                                   buttons.back().rect.right + 4, buttons.back().rect.bottom + 4 };
            const auto barShot = [&](const std::string& name) {
                EXPECT_TRUE(driver::ScenarioDriver::SavePng(person.Look(bar), (PictureFolder() / name).string()));
            };
            // The window opens with the draw tool.
            EXPECT_TRUE(screen.WaitUntil([&] { return OnlyPressed(person, buttons, 1); }, kReaction,
                                         "the draw button alone pressed"));

            // Each key presses its own button and lets the one before come up, as the program idles after it.
            for (size_t i = 0; i < std::size(kToolKeys); ++i) {
                ASSERT_TRUE(screen.Key(kToolKeys[i].key));
                const bool shown = screen.WaitUntil([&] { return OnlyPressed(person, buttons, i); }, kReaction,
                                                    std::string("the button of ") + kToolKeys[i].key + " pressed");
                barShot(std::string("scenario-graphic-tool-key-") + kToolKeys[i].key + ".png");
                EXPECT_TRUE(shown) << "key " << kToolKeys[i].key;
            }

            // A click on a button chooses its tool just as well, and the keys still work after it: Select clicked,
            // L pressed, then Draw clicked, which then draws a note.
            screen.Click(buttons[0].rect.CenterX(), buttons[0].rect.CenterY());
            EXPECT_TRUE(screen.WaitUntil([&] { return OnlyPressed(person, buttons, 0); }, kReaction,
                                         "the select button alone pressed after its click"));
            barShot("scenario-graphic-tool-click-select.png");
            ASSERT_TRUE(screen.Key("L"));
            EXPECT_TRUE(screen.WaitUntil([&] { return OnlyPressed(person, buttons, 2); }, kReaction,
                                         "the line button alone pressed after L following a click on the bar"));
            screen.Click(buttons[1].rect.CenterX(), buttons[1].rect.CenterY());
            EXPECT_TRUE(screen.WaitUntil([&] { return OnlyPressed(person, buttons, 1); }, kReaction,
                                         "the draw button alone pressed after its click"));
            barShot("scenario-graphic-tool-click-draw.png");
            // A second click on the pressed button chooses the tool again and leaves the button pressed; the note
            // drawn after it shows the click was handled before the bar is looked at.
            screen.Click(buttons[1].rect.CenterX(), buttons[1].rect.CenterY());
            const ScreenRect& area = opened->panes.notes.rect;
            const int y = area.top + opened->black.row;
            const int x = area.left + area.Width() / 2;
            const Count black = CountPixels(person.Look(area), IsBlack);
            screen.Click(x + 2, y);
            EXPECT_TRUE(screen.WaitUntil([&] { return CountPixels(person.Look(area), IsBlack).pixels > black.pixels; },
                                         kReaction, "a note drawn by the tool the button chose"));
            EXPECT_TRUE(screen.WaitUntil([&] { return OnlyPressed(person, buttons, 1); }, kReaction,
                                         "the draw button still pressed after its second click"));
            // With the pointer resting on the pane after the click, L again.
            ASSERT_TRUE(screen.Key("L"));
            EXPECT_TRUE(screen.WaitUntil([&] { return OnlyPressed(person, buttons, 2); }, kReaction,
                                         "the line button alone pressed after L following a click on the notes"));
            EXPECT_TRUE(person.SaveFrameShot("scenario-graphic-tool-buttons.png"));

            // The line tool L chose draws a note where it is clicked, as the draw tool does; the saved score holds
            // one raw note more, and Undo gives the earlier bytes back.
            const fs::path beforeLine = person.SaveAs("before-line");
            const int row = RowHeight(person.Look(area));
            ASSERT_GT(row, 3) << "pitch rows on the grid";
            const int xLine = x + 60;
            const auto ink = [&](int atX) {
                return CountPixels(person.Look(ScreenRect { atX, y - row / 2 + 1, atX + 10, y + row / 2 }), IsBlack)
                    .pixels;
            };
            ASSERT_EQ(ink(xLine), 0) << "an empty place on the note's row";
            screen.Click(xLine + 2, y);
            ASSERT_TRUE(screen.WaitUntil([&] { return ink(xLine) > 0; }, kReaction, "a note drawn by the line tool"));
            const fs::path lined = person.SaveAs("lined");
            ASSERT_TRUE(screen.Key("Ctrl+Z"));
            ASSERT_TRUE(screen.WaitUntil([&] { return ink(xLine) == 0; }, kReaction, "the line tool's note undone"));
            const fs::path unlined = person.SaveAs("unlined");
            EXPECT_EQ(SavedRawNoteKeys(lined).size(), SavedRawNoteKeys(beforeLine).size() + 1)
                << "one raw note more after the line tool's click";
            EXPECT_TRUE(ReadBytes(unlined) == ReadBytes(beforeLine)) << "Undo gives the bytes before the click back";

            // B: the scrub tool shows a time line down the pane while the button is held on an empty place and takes
            // it away at the release; it sounds notes but changes nothing in the score: no Undo step, the same bytes.
            const std::optional<Control> undoBefore = person.ShowMenuItem({ "Edit", "Undo*" });
            ASSERT_TRUE(undoBefore);
            ASSERT_TRUE(person.CloseMenus());
            ASSERT_TRUE(screen.Key("B"));
            ASSERT_TRUE(screen.WaitUntil([&] { return OnlyPressed(person, buttons, 4); }, kReaction,
                                         "the scrub button alone pressed"));
            const Picture still = person.Look(area);
            const int xScrub = area.Width() / 2 + 30;
            // The pixels of the pane's column under the line that differ from the still picture.
            const auto changedInColumn = [&] {
                const Picture now = person.Look(area);
                int changed = 0;
                for (int yy = 0; yy < now.height; ++yy)
                    changed += now.At(xScrub, yy) != still.At(xScrub, yy) ? 1 : 0;
                return changed;
            };
            screen.MoveTo(area.left + xScrub, y);
            screen.Press();
            const bool lineShown = screen.WaitUntil([&] { return changedInColumn() > area.Height() / 2; }, kReaction,
                                                    "the scrub line down the pane");
            EXPECT_TRUE(person.SaveFrameShot("scenario-graphic-scrub-line.png"));
            EXPECT_TRUE(lineShown);
            screen.Release();
            EXPECT_TRUE(screen.WaitUntil([&] { return person.Look(area) == still; }, kReaction,
                                         "the pane as before once the scrub line is gone"));
            const std::optional<Control> undoAfter = person.ShowMenuItem({ "Edit", "Undo*" });
            ASSERT_TRUE(undoAfter);
            EXPECT_EQ(undoAfter->text, undoBefore->text) << "no Undo step from scrubbing";
            ASSERT_TRUE(person.CloseMenus());
            EXPECT_TRUE(ReadBytes(person.SaveAs("scrubbed")) == ReadBytes(unlined)) << "scrubbing changes no byte";
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

// Four measures of 4/4, a three-note chord of half notes twice in each.
std::vector<uint8_t> Chords()
{
    MidiTrackBytes meter;
    meter.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920 * 4);
    MidiTrackBytes part;
    const int roots[] = { 60, 62, 64, 65, 67, 65, 64, 62 };
    uint32_t gap = 0; // each chord played a little short
    for (int root : roots) {
        part.NoteOn(gap, 0, root, 90).NoteOn(0, 0, root + 4, 90).NoteOn(0, 0, root + 7, 90);
        part.NoteOff(940, 0, root).NoteOff(0, 0, root + 4).NoteOff(0, 0, root + 7);
        gap = 20;
    }
    return MidiImage(1, 480, { meter, part.End(gap) });
}

TEST(GraphicWindowScenario, ChordsFromAMidiFile_ADragInTheRulerSelectsTheSecondChordWithTheMarkerAtTheCursor)
{
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            const std::optional<Control> page = person.ImportMidiFile(fs::current_path() / "chords.mid");
            ASSERT_TRUE(page) << "the imported score's page";
            ASSERT_TRUE(person.WaitForFirstStaff(*page)) << "the imported score's page drawn";
            // A note entered with the notes tool puts the insertion cursor in its measure: the marker goes there.
            ASSERT_TRUE(person.EnterNotesOnMiddleLine(*page, 1));

            ASSERT_TRUE(screen.Key("Ctrl+Shift+G"));
            std::optional<Control> window;
            ASSERT_TRUE(screen.WaitUntil([&] { return (window = GraphicWindow(person)).has_value(); }, kReaction,
                                         "the Graphic window"));
            std::optional<GraphicPanes> roll;
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    roll = FindPanes(person, *window);
                    return roll && CountPixels(person.Look(roll->notes.rect), IsBlack).pixels > 0;
                },
                kReaction, "the chords on the pitch grid"));
            // The ruler is the pane above the note pane; its numbers are in its lower half.
            std::optional<Control> ruler;
            for (const Control& c : person.Screen().Children(person.Frame()->id))
                if (std::abs(c.rect.left - roll->notes.rect.left) <= 2 && c.rect.bottom <= roll->notes.rect.top &&
                    c.rect.top >= window->rect.top && c.rect.Height() >= 8 && (!ruler || c.rect.bottom > ruler->rect.bottom))
                    ruler = c;
            if (!ruler)
                person.SaveFrameShot("scenario-graphic-window-no-ruler.png");
            ASSERT_TRUE(ruler) << "no ruler above the notes";
            const int band = ruler->rect.top + ruler->rect.Height() * 3 / 4;
            // At 10 pixels a quarter the second chord starts 20 pixels in: the span from 19 to 38 holds it alone.
            screen.MoveTo(ruler->rect.left + 19, band);
            screen.Press();
            screen.MoveTo(ruler->rect.left + 28, band);
            screen.MoveTo(ruler->rect.left + 38, band);
            screen.Release();
            Count red;
            const bool selected = screen.WaitUntil(
                [&] { return (red = CountPixels(person.Look(roll->notes.rect), IsRed)).pixels > 0; }, kReaction,
                "the second chord drawn red");
            EXPECT_TRUE(person.SaveFrameShot("scenario-graphic-window-chords.png"));
            ASSERT_TRUE(selected);
            EXPECT_GT(CountPixels(person.Look(roll->notes.rect), IsBlack).pixels, red.pixels)
                << "the other chords stay black";
        },
        [](const fs::path& folder) {
            const std::vector<uint8_t> bytes = Chords();
            std::ofstream(folder / "chords.mid", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

// The end style of a measure's barlines that closes the score.
constexpr int kFinalBarline = 4;

// How many measures a saved score holds: the count of its "BARL" chunk, read by the file layout.
int SavedMeasureCount(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    for (size_t at = 0; at + 12 <= bytes.size(); ++at)
        if (bytes[at] == 'B' && bytes[at + 1] == 'A' && bytes[at + 2] == 'R' && bytes[at + 3] == 'L')
            return static_cast<uint8_t>(bytes[at + 6]) | (static_cast<uint8_t>(bytes[at + 7]) << 8);
    return -1;
}

// One measure of 4/4 holding a single quarter note.
std::vector<uint8_t> OneMeasure()
{
    MidiTrackBytes meter;
    meter.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
    MidiTrackBytes part;
    part.NoteOn(0, 0, 67, 90).NoteOff(480, 0, 67);
    return MidiImage(1, 480, { meter, part.End(1440) });
}

// A note drawn past the score's end: the measure it needs is added and takes the final barline; Save As from the
// Graphic window renames its caption too.
TEST(GraphicWindowScenario, ANoteDrawnRunningPastTheScoresEnd_GetsTheMeasuresItNeedsOnThePage)
{
    fs::path imported, drawn;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            const std::optional<Control> page = person.ImportMidiFile(fs::current_path() / "one.mid");
            ASSERT_TRUE(page) << "the imported score's page";
            imported = person.SaveAs("one");
            ASSERT_TRUE(screen.Key("Ctrl+Shift+G"));
            std::optional<Control> window;
            ASSERT_TRUE(screen.WaitUntil([&] { return (window = GraphicWindow(person)).has_value(); }, kReaction,
                                         "the Graphic window"));
            std::optional<GraphicPanes> roll;
            Count black;
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    roll = FindPanes(person, *window);
                    return roll && (black = CountPixels(person.Look(roll->notes.rect), IsBlack)).pixels > 0;
                },
                kReaction, "the score's note on the pitch grid"));
            // At 10 pixels a quarter the score ends 40 pixels in. The score's quarter note (0 to 10 pixels) drawn
            // out by its end to three quarters: the next new note takes that length.
            const ScreenRect& area = roll->notes.rect;
            const int y = area.top + black.row;
            const auto inked = [&](int from, int to) {
                return CountPixels(person.Look(ScreenRect { area.left + from, y - 1, area.left + to, y + 2 }), IsBlack)
                    .pixels;
            };
            ASSERT_TRUE(screen.Key("D"));
            screen.MoveTo(area.left + 8, y);
            screen.Press();
            screen.MoveTo(area.left + 20, y);
            screen.MoveTo(area.left + 30, y);
            screen.Release();
            ASSERT_TRUE(screen.WaitUntil([&] { return inked(20, 28) > 0; }, kReaction, "the longer note"));
            // A new note in the last quarter of the score: its three quarters run past the score's end.
            screen.Click(area.left + 34, y);
            ASSERT_TRUE(screen.WaitUntil([&] { return inked(44, 60) > 0; }, kReaction, "the new note past the end"));
            const std::optional<Control> beforeSave = GraphicWindow(person);
            ASSERT_TRUE(beforeSave);
            EXPECT_NE(beforeSave->text.find(imported.stem().string()), std::string::npos) << beforeSave->text;
            drawn = person.SaveAs("drawn");
            ASSERT_FALSE(drawn.empty());
            // The caption follows the score's new name.
            EXPECT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<Control> shown = GraphicWindow(person);
                    return shown && shown->text.find(drawn.stem().string()) != std::string::npos &&
                           shown->text.find(imported.stem().string()) == std::string::npos;
                },
                kReaction, "the Graphic window's caption naming the file saved as"));
            // The Graphic window closed (its caption's close box), the page shows the new measure with the note.
            for (int attempt = 0; attempt < 3 && GraphicWindow(person).has_value(); ++attempt) {
                const std::optional<std::pair<int, int>> closeBox = CloseBoxOf(person, GraphicWindow(person)->rect);
                ASSERT_TRUE(closeBox) << "no caption above the window's panes";
                screen.Click(closeBox->first, closeBox->second);
                screen.WaitUntil([&] { return !GraphicWindow(person).has_value(); }, Polls(1000),
                                 "the Graphic window hidden");
            }
            const Picture settled = person.LookSettled(page->rect);
            EXPECT_TRUE(person.SaveFrameShot("scenario-graphic-note-past-the-end.png"));
            // On the page the drawn note, not yet notated, is a bar from its play start to its play end on the
            // line of its pitch (G, the staff's second line from the bottom, where the quarter note's head sits),
            // and it stops before the final barline: nothing is drawn beyond the system's end.
            const std::optional<StaffOnScreen> staff = FirstStaff(settled, page->rect);
            ASSERT_TRUE(staff);
            ASSERT_GE(staff->barlineColumns.size(), 2u);
            const int systemEnd = staff->barlineColumns.back() - page->rect.left;
            const int space = staff->Space();
            const auto dark = [&](int x, int y) {
                const uint32_t p = settled.At(x, y);
                return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100;
            };
            const int gLine = staff->lineRows[3] - page->rect.top;
            std::vector<int> barRows;
            for (int y = staff->lineRows[0] - page->rect.top - 2 * space;
                 y <= staff->lineRows[4] - page->rect.top + 2 * space; ++y) {
                if (std::find(staff->lineRows.begin(), staff->lineRows.end(), y + page->rect.top) !=
                    staff->lineRows.end())
                    continue;
                int run = 0, longest = 0;
                for (int x = 0; x < systemEnd; ++x) {
                    run = dark(x, y) ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
                if (longest >= 3 * space)
                    barRows.push_back(y);
                int beyond = 0;
                for (int x = systemEnd + 3; x < settled.width - 4; ++x)
                    beyond += dark(x, y) ? 1 : 0;
                EXPECT_EQ(beyond, 0) << "ink beyond the system's end, " << y - gLine << " rows from the G line";
            }
            ASSERT_FALSE(barRows.empty()) << "no bar for the drawn note on the page";
            for (const int y : barRows)
                EXPECT_LE(std::abs(y - gLine), 2) << "a bar " << y - gLine << " rows from the line of its pitch";
        },
        [](const fs::path& folder) {
            const std::vector<uint8_t> bytes = OneMeasure();
            std::ofstream(folder / "one.mid", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(imported.empty());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(SavedMeasureCount(imported), 1);
    EXPECT_EQ(SavedMeasureCount(drawn), 2) << "a measure added for the note's end";
    // The score ended with the final barline; the measure added after it takes it, and the former last measure
    // is left with a plain one, so no final barline stands in the middle of the score.
    const auto endStyle = [](const std::vector<uint8_t>& measure) {
        return measure.size() > static_cast<size_t>(BarRecord::kBarlines) ? measure[BarRecord::kBarlines] >> 4 : -1;
    };
    const std::vector<std::vector<uint8_t>> before = SavedMeasures(imported), after = SavedMeasures(drawn);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(endStyle(before[0]), kFinalBarline) << "the imported score ends with the final barline";
    EXPECT_EQ(endStyle(after[1]), kFinalBarline) << "the added measure ends the score with the final barline";
    EXPECT_NE(endStyle(after[0]), kFinalBarline) << "a final barline left before the added measure";
}

// The Graphic window's track box, in its tool bar.
constexpr int kTrackBox = 6023;

// The Graphic window's track box (in its tool bar) and the entries its list shows when dropped; the list is
// closed again with Escape. Nothing when the box or its list never shows.
std::optional<std::vector<std::string>> TrackBoxEntries(Person& person)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<TopWindow> frame = person.Frame();
    const std::optional<Control> box = frame ? person.ChildWithId(frame->id, kTrackBox) : std::nullopt;
    if (!box)
        return std::nullopt;
    std::vector<std::string> entries;
    const auto listShown = [&] {
        entries.clear();
        for (const TopWindow& w : screen.TopWindows())
            for (const Control& c : screen.Children(w.id))
                if (c.className == "list item")
                    entries.push_back(c.text);
        return !entries.empty();
    };
    // A click that comes before the window takes the mouse is given again.
    bool dropped = false;
    for (int attempt = 0; attempt < 3 && !dropped; ++attempt) {
        screen.Click(box->rect.CenterX(), box->rect.CenterY());
        dropped = screen.WaitUntil(listShown, Polls(300), "the track box's list");
    }
    if (!dropped) {
        person.SaveFrameShot("scenario-graphic-track-box-not-dropped.png");
        std::fprintf(stderr, "track box: class %s, text \"%s\", enabled %d, at (%d, %d)-(%d, %d)\n",
                     box->className.c_str(), box->text.c_str(), box->enabled ? 1 : 0, box->rect.left, box->rect.top,
                     box->rect.right, box->rect.bottom);
        return std::nullopt;
    }
    screen.Key("Escape");
    screen.WaitUntil(
        [&] {
            for (const TopWindow& w : screen.TopWindows())
                for (const Control& c : screen.Children(w.id))
                    if (c.className == "list item")
                        return false;
            return true;
        },
        kReaction, "the track box's list closed");
    return entries;
}

TEST(GraphicWindowScenario, AStaffInsertedOnThePageWhileTheGraphicWindowShows_IsListedInItsTrackBox)
{
    constexpr int kStavesTool = 915;
    constexpr int kStavesColumns = 2;
    constexpr int kStavesRows = 6;
    constexpr int kFirstStaffCell = 0;
    std::vector<std::string> before, after;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        const Control page = panes.front();
        ASSERT_TRUE(person.WaitForFirstStaff(page));
        ASSERT_TRUE(screen.Key("Ctrl+Shift+G"));
        std::optional<Control> window;
        ASSERT_TRUE(screen.WaitUntil([&] { return (window = GraphicWindow(person)).has_value(); }, kReaction,
                                     "the Graphic window"));
        // At its first size the window shows its tool bar's last box, the track box, whole.
        const std::optional<Control> box = person.ChildWithId(person.Frame()->id, kTrackBox);
        ASSERT_TRUE(box);
        EXPECT_LE(box->rect.right, window->rect.right) << "the track box runs past the window's right edge";
        EXPECT_GE(box->rect.left, window->rect.left);
        const std::optional<std::vector<std::string>> listed = TrackBoxEntries(person);
        ASSERT_TRUE(listed);
        before = *listed;

        // A staff the Graphic window leaves in sight, below it.
        const ScreenRect below { page.rect.left, window->rect.bottom + 20, page.rect.right, page.rect.bottom };
        std::optional<StaffOnScreen> staff;
        const bool seen = screen.WaitUntil(
            [&] {
                staff = FirstStaff(person.Look(below), below);
                return staff && staff->barlineColumns.size() >= 2;
            },
            kReaction, "a staff below the Graphic window");
        if (!seen)
            person.SaveFrameShot("scenario-graphic-no-staff-below.png");
        ASSERT_TRUE(seen) << "a staff below the Graphic window";
        // The score's window brought forward by a click on its page, then the staves tool's first cell clicked
        // onto that staff inserts a track.
        screen.Click(page.rect.left + 10, page.rect.bottom - 10);
        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> staves = person.ChildWithId(frame->id, kStavesTool);
        ASSERT_TRUE(staves);
        ASSERT_TRUE(ChooseFromToolPopup(person, *staves, kStavesColumns, kStavesRows, kFirstStaffCell));
        Picture settled;
        person.WaitUntilSettled(page.rect, &settled);
        screen.Click((staff->barlineColumns[0] + staff->barlineColumns[1]) / 2, staff->lineRows[2]);
        ASSERT_TRUE(screen.WaitUntil(
            [&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; }, kReaction,
            "the score to show it was changed"));
        EXPECT_TRUE(person.SaveFrameShot("scenario-graphic-track-inserted.png"));

        // The Graphic window brought forward again by its key; its track box lists one track more, as soon as the
        // program is idle again.
        ASSERT_TRUE(screen.Key("Ctrl+Shift+G"));
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const std::optional<std::vector<std::string>> now = TrackBoxEntries(person);
                if (now)
                    after = *now;
                return now && now->size() == before.size() + 1;
            },
            kReaction, "the inserted track in the track box"));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_EQ(before, (std::vector<std::string> { "Track 1", "Track 2" }));
    EXPECT_EQ(after.size(), before.size() + 1);
}

} // namespace
} // namespace scenario
