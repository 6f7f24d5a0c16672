// The chord palette as a person uses it: Window > Chords Window shows it, a chord kind is clicked in its grid and
// the next one taken with "]", the root typed as a letter, its flat clicked, the bass typed with Shift; the chord
// tool is then current and a click above the staff places that chord symbol, which the saved score holds and Undo
// takes away again. With Step Input in chord-symbol mode, the letters typed there choose in the palette too, and
// Return enters the chord so chosen. The window opens clear of the score window and keeps the place it is moved to.
// A chord library loaded from the menu redraws the chord symbol already on the open page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "items/ChordRecord.h"
#include "items/SuffixRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// The grid's view is the window's first pane; its cells are 100 x 60.
constexpr int kPaneId = 0xE900;
constexpr int kCellWidth = 100;
constexpr int kCellHeight = 60;
// Letter and accidental cells of the strip's panes are 22 pixels apart.
constexpr int kToneCell = 22;
constexpr int kRootAccidentals = 2;
constexpr int kFlat = 1;
// The library the program reads at start-up when the user's folder holds it.
constexpr const char* kDefaultChords = "Chord Library (Times 14pt).lib";
constexpr size_t kLibraryHeader = 44;

// The chord code of the n-th entry of a chord library file that names its lowest tone as root (the grid's n-th
// cell), judged by the file layout; 0 when there is none.
uint16_t ListedChordCode(const Bytes& file, int n)
{
    size_t at = kLibraryHeader;
    while (at + SuffixRecord::kElements <= file.size()) {
        const size_t size = LoadU16(file.data() + at);
        if (size < SuffixRecord::kElements || at + size > file.size())
            return 0;
        if (file[at + SuffixRecord::kRootOffset] % 12 == 0 && n-- == 0)
            return LoadU16(file.data() + at + SuffixRecord::kCode);
        at += size;
    }
    return 0;
}

TEST(ChordPaletteScenario, AChordChosenByMouseAndKeysIsPlacedWithTheChordTool_IsSavedAndUndoTakesItAway)
{
    const fs::path shipped = ShippedLibrary(kDefaultChords);
    ASSERT_FALSE(shipped.empty());
    const Bytes chords = ReadBytes(shipped);
    fs::path placed;
    fs::path undone;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            std::vector<Control> panes;
            ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                         "the first score's page"));
            const Control page = panes.front();
            ASSERT_TRUE(person.WaitForFirstStaff(page));
            ASSERT_TRUE(person.ChooseMenu({ "Window", "Chords Window" }));

            // The window's grid and the four panes of its strip, found among the window's own children.
            std::optional<Control> window, grid;
            std::vector<Control> tones;
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    grid.reset();
                    tones.clear();
                    for (const Control& c : person.InsideFrameWindow("Chord Input", &window)) {
                        if (c.id == kPaneId)
                            grid = c;
                        else if (c.text == "Pane")
                            tones.push_back(c);
                    }
                    // The strip is a pane too; the letter and accidental panes lie inside it.
                    int deepest = 0;
                    for (const Control& c : tones)
                        deepest = std::max(deepest, c.depth);
                    tones.erase(std::remove_if(tones.begin(), tones.end(),
                                               [&](const Control& c) { return c.depth < deepest; }),
                                tones.end());
                    return grid.has_value() && tones.size() == 4;
                },
                kReaction, "the chord palette's grid and strip"));
            // Root letters, bass letters, root accidentals, bass accidentals: left to right, then top to bottom.
            std::sort(tones.begin(), tones.end(), [](const Control& a, const Control& b) {
                return a.rect.left != b.rect.left ? a.rect.left < b.rect.left : a.rect.top < b.rect.top;
            });
            const auto toneCell = [&](int pane, int cell) {
                return std::pair { tones[static_cast<size_t>(pane)].rect.left + kToneCell * cell + kToneCell / 2,
                                   (tones[static_cast<size_t>(pane)].rect.top + tones[static_cast<size_t>(pane)].rect.bottom) / 2 };
            };
            const auto gridCell = [&](int column) {
                return ScreenRect { grid->rect.left + kCellWidth * column + 4, grid->rect.top + 4,
                                    grid->rect.left + kCellWidth * column + kCellWidth - 4,
                                    grid->rect.top + kCellHeight - 4 };
            };
            const auto changes = [&](const ScreenRect& area, const std::function<void()>& step, const char* what) {
                const Picture before = person.Look(area);
                step();
                if (screen.WaitUntil([&] { return !(person.Look(area) == before); }, kReaction, what))
                    return true;
                person.SaveFrameShot("scenario-chord-palette-stuck.png");
                return false;
            };
            const ScreenRect strip { tones[0].rect.left, tones[0].rect.top, grid->rect.right, tones[3].rect.bottom };

            // The third chord clicked, then the fourth taken by key.
            ASSERT_TRUE(changes(
                gridCell(2),
                [&] {
                    const ScreenRect cell = gridCell(2);
                    screen.Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
                },
                "the clicked chord shown chosen"));
            ASSERT_TRUE(changes(gridCell(3), [&] { screen.Type("]"); }, "the next chord shown chosen"));
            // G for the root by key, its flat by a click, B for the bass with Shift.
            ASSERT_TRUE(changes(strip, [&] { screen.Type("g"); }, "G chosen as the root"));
            ASSERT_TRUE(changes(
                strip,
                [&] {
                    const auto [x, y] = toneCell(kRootAccidentals, kFlat);
                    screen.Click(x, y);
                },
                "the root's flat"));
            ASSERT_TRUE(changes(strip, [&] { screen.Type("B"); }, "B chosen as the bass"));
            // The picture once the strip has finished painting: two looks in a row alike.
            Picture last = person.Look(strip);
            screen.WaitUntil(
                [&] {
                    const Picture now = person.Look(strip);
                    const bool same = now == last;
                    last = now;
                    return same;
                },
                kReaction, "the strip to settle");
            EXPECT_TRUE(person.SaveFrameShot("scenario-chord-palette.png"));

            // The chord tool is current: a click above a staff the palette leaves in sight places the chord symbol.
            // (Below the palette where it lies over the page; where it fits beside the page, the whole page.)
            const bool overPage = window->rect.left < page.rect.right && window->rect.top < page.rect.bottom;
            const ScreenRect below { page.rect.left, overPage ? window->rect.bottom + 30 : page.rect.top,
                                     page.rect.right, page.rect.bottom };
            const std::optional<StaffOnScreen> staff = FirstStaff(person.Look(below), below);
            int left = 0, right = 0;
            ASSERT_TRUE(staff && staff->MeasureBeforeLast(&left, &right)) << "a staff below the palette";
            // The score's window is brought forward by a click on its page first, as with any window behind another
            // (the page shows more of itself then where the palette lay over it).
            if (overPage)
                ASSERT_TRUE(changes(
                    page.rect, [&] { screen.Click(page.rect.left + 10, page.rect.bottom - 10); },
                    "the score's window in front of the palette"));
            else
                screen.Click(page.rect.left + 10, page.rect.bottom - 10);
            // The page once the window brought forward has finished painting: a picture taken halfway would never
            // be seen again after Undo. The insertion cursor is the one thing Undo leaves where the click put it.
            Picture before;
            ASSERT_TRUE(person.WaitUntilSettled(page.rect, &before));
            screen.Click((left + right) / 2, staff->lineRows[0] - 2 * staff->Space());
            ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(page.rect) != before; }, kReaction,
                                         "the chord symbol on the page"));
            ASSERT_TRUE(screen.WaitUntil(
                [&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; }, kReaction,
                "the score to show it was changed"));
            placed = person.SaveAs("with-chord");
            ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
            if (!screen.WaitUntil(
                    [&] { return AlikeButForTheCursor(person.Look(page.rect), before); },
                    kReaction, "the page as it was before the chord symbol")) {
                driver::ScenarioDriver::SavePng(before, (PictureFolder() / "scenario-chord-before.png").string());
                driver::ScenarioDriver::SavePng(person.Look(page.rect),
                                                (PictureFolder() / "scenario-chord-undone.png").string());
                FAIL() << "the page after Undo differs from the page before the chord symbol (both pictures kept)";
            }
            undone = person.SaveAs("after-undo");
        },
        [&](const fs::path& folder) { WriteBytes(UserLibraries(folder) / kDefaultChords, chords); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(placed.empty());
    ASSERT_FALSE(undone.empty());
    const std::vector<std::vector<uint8_t>> symbols = SavedTrackItems(placed, kChordItem);
    ASSERT_EQ(symbols.size(), 1u) << "one chord symbol in " << placed;
    const std::vector<uint8_t>& symbol = symbols.front();
    ASSERT_GE(symbol.size(), static_cast<size_t>(ChordRecord::kStoredSize));
    const uint16_t expected = ListedChordCode(chords, 3);
    ASSERT_NE(expected, 0);
    EXPECT_EQ(LoadU16(symbol.data() + ChordRecord::kEntry), expected);
    EXPECT_EQ(symbol[ChordRecord::kRootStep], 4) << "G";
    EXPECT_EQ(symbol[ChordRecord::kBassStep], 6) << "B";
    const uint8_t bits = symbol[ChordRecord::kBits];
    EXPECT_TRUE(bits & ChordRecord::kHasBass);
    EXPECT_EQ((bits >> ChordRecord::kRootAccShift) & 7, 2) << "a flat root";
    EXPECT_EQ((bits >> ChordRecord::kBassAccShift) & 7, 0) << "a plain bass";
    EXPECT_TRUE(SavedTrackItems(undone, kChordItem).empty()) << "Undo leaves no chord symbol in " << undone;
}

// The chord palette's window among the frame's children, once shown.
std::optional<Control> ChordWindow(Person& person)
{
    std::optional<Control> window;
    person.Screen().WaitUntil(
        [&] {
            if (const std::optional<TopWindow> frame = person.Frame())
                for (const Control& c : person.Screen().Children(frame->id))
                    if (c.text.rfind("Chord Input", 0) == 0)
                        window = c;
            return window.has_value();
        },
        kReaction, "the chord palette");
    return window;
}

TEST(ChordPaletteScenario, LettersTypedInStepInputsChordMode_ChooseInThePaletteAndReturnEntersTheChord)
{
    constexpr int kModeButton = 1005;
    constexpr int kPitchLabel = 33;
    constexpr int kBeatLabel = 31;
    constexpr int kModeCell = 23;
    constexpr int kChordSymbolMode = 4;
    const fs::path shipped = ShippedLibrary(kDefaultChords);
    ASSERT_FALSE(shipped.empty());
    const Bytes chords = ReadBytes(shipped);
    fs::path entered;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            std::vector<Control> panes;
            ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                         "the first score's page"));
            const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(panes.front());
            int left = 0, right = 0;
            ASSERT_TRUE(staff && staff->MeasureBeforeLast(&left, &right));
            ASSERT_TRUE(screen.Key("Ctrl+Shift+E"));
            const std::optional<TopWindow> step = person.WaitForWindowTitled("Step Input");
            ASSERT_TRUE(step);
            // The step goes where a click puts the cursor: the measure's first beat.
            screen.Click(left + (right - left) / 6, staff->lineRows[2]);
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<Control> beat = person.ChildWithId(step->id, kBeatLabel);
                    return beat && beat->text == "1";
                },
                kReaction, "the step at the measure's first beat"));
            ASSERT_TRUE(person.ChooseMenu({ "Window", "Chords Window" }));
            const std::optional<Control> palette = ChordWindow(person);
            ASSERT_TRUE(palette);
            // The window takes the keys once "d" shows as its pitch.
            bool takesKeys = false;
            for (int attempt = 0; attempt < 10 && !takesKeys; ++attempt) {
                ASSERT_TRUE(screen.Key("Ctrl+Shift+E"));
                ASSERT_TRUE(screen.Key("d"));
                takesKeys = screen.WaitUntil(
                    [&] {
                        const std::optional<Control> pitch = person.ChildWithId(step->id, kPitchLabel);
                        return pitch && pitch->text == "D4";
                    },
                    Polls(300), "the pitch D shown");
            }
            ASSERT_TRUE(takesKeys) << "the Step Input window does not take the keys";

            // Chord-symbol mode from the mode button's grid: pressed, the grid's fifth cell, released there.
            const std::optional<Control> mode = person.ChildWithId(step->id, kModeButton);
            ASSERT_TRUE(mode);
            const int heightBefore = person.WindowTitled("Step Input")->rect.Height();
            screen.MoveTo(mode->rect.CenterX(), mode->rect.CenterY());
            screen.Press();
            std::optional<TopWindow> grid;
            screen.WaitUntil(
                [&] {
                    for (const TopWindow& w : screen.TopWindows())
                        if (w.id != step->id && std::abs(w.rect.left - mode->rect.left) <= 2 &&
                            std::abs(w.rect.top - mode->rect.bottom) <= 2 && person.IsVisible(w.id))
                            grid = w;
                    return grid.has_value();
                },
                kReaction, "the mode grid to pop up");
            if (!grid)
                screen.Release();
            ASSERT_TRUE(grid);
            screen.MoveTo(grid->rect.left + kModeCell * kChordSymbolMode + kModeCell / 2,
                          grid->rect.top + kModeCell / 2);
            screen.Release();
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<TopWindow> now = person.WindowTitled("Step Input");
                    return now && now->rect.Height() < heightBefore;
                },
                kReaction, "the window shortened for chord symbols"));

            // "]" typed in the Step Input window chooses the palette's next kind, "g" G as its root.
            for (const char* typed : { "]", "g" }) {
                const Picture before = person.LookSettled(palette->rect);
                ASSERT_TRUE(screen.Type(typed));
                ASSERT_TRUE(screen.WaitUntil([&] { return !(person.Look(palette->rect) == before); }, kReaction,
                                             std::string("the palette to show \"") + typed + "\""));
            }
            ASSERT_TRUE(screen.Key("Return"));
            // The step goes on a beat once the chord symbol is in.
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<Control> beat = person.ChildWithId(step->id, kBeatLabel);
                    return beat && beat->text == "2";
                },
                kReaction, "the step a beat on"));
            // The score's window in front again (the palette's choices brought the palette forward) to save it.
            const Control page = panes.front();
            screen.Click(page.rect.left + 10, page.rect.bottom - 10);
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<Control> save = person.ShowMenuItem({ "File", "Save As..." });
                    const bool enabled = save && save->enabled;
                    person.CloseMenus();
                    return enabled;
                },
                kReaction, "File > Save As offered for the score"));
            entered = person.SaveAs("step-chord");
        },
        [&](const fs::path& folder) { WriteBytes(UserLibraries(folder) / kDefaultChords, chords); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(entered.empty());
    const std::vector<std::vector<uint8_t>> symbols = SavedTrackItems(entered, kChordItem);
    ASSERT_EQ(symbols.size(), 1u) << "one chord symbol in " << entered;
    ASSERT_GE(symbols.front().size(), static_cast<size_t>(ChordRecord::kStoredSize));
    EXPECT_EQ(symbols.front()[ChordRecord::kRootStep], 4) << "G";
}

// The "Chord Input" window among the frame's children, its rectangle as the driver reports it; nothing while hidden.
std::optional<Control> ShownChordInput(Person& person)
{
    const std::optional<TopWindow> frame = person.Frame();
    if (!frame)
        return std::nullopt;
    for (const Control& c : person.Screen().Children(frame->id))
        if (c.text.rfind("Chord Input", 0) == 0 && !c.rect.Empty())
            return c;
    return std::nullopt;
}

bool RectsOverlap(const ScreenRect& a, const ScreenRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(ChordPaletteScenario, OpenedBesideTheScoreWindowItCoversNone_MovedClosedAndReopenedItKeepsItsPlace)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> scores;
        ASSERT_TRUE(screen.WaitUntil([&] { return (scores = person.ScoreWindows()).size() == 1; }, kReaction,
                                     "the first score window"));
        ASSERT_TRUE(person.WaitForFirstStaff(person.PagePanes().front()));
        ASSERT_TRUE(person.ChooseMenu({ "Window", "Chords Window" }));
        std::optional<Control> chords;
        ASSERT_TRUE(screen.WaitUntil([&] { return (chords = ShownChordInput(person)).has_value(); }, kReaction,
                                     "the Chord Input window"));
        const std::optional<std::pair<int, int>> caption = person.CaptionBarOf(chords->rect);
        person.SaveFrameShot("scenario-chord-window-placed.png");
        ASSERT_TRUE(caption) << "no caption above the Chord Input window";
        // The window with its caption against the score window with its own: no point of one lies on the other.
        const ScreenRect whole { chords->rect.left, caption->first - 4, chords->rect.right, chords->rect.bottom };
        scores = person.ScoreWindows();
        ASSERT_EQ(scores.size(), 1u);
        const ScreenRect score { scores.front().rect.left, scores.front().rect.top - 30, scores.front().rect.right,
                                 scores.front().rect.bottom };
        EXPECT_FALSE(RectsOverlap(whole, score)) << "the Chord Input window (" << whole.left << ", " << whole.top << ")-("
                                            << whole.right << ", " << whole.bottom << ") covers the score window ("
                                            << score.left << ", " << score.top << ")-(" << score.right << ", "
                                            << score.bottom << ")";

        // Dragged by its caption 60 pixels left and 80 down: the button is let go once the window has followed.
        const int grabX = (chords->rect.left + caption->second) / 2, grabY = caption->first;
        const auto movedBy = [&](const std::optional<Control>& now, int dx, int dy) {
            return now && now->rect.left == chords->rect.left + dx && now->rect.top == chords->rect.top + dy;
        };
        screen.MoveTo(grabX, grabY);
        screen.Press();
        for (int step = 1; step <= 4; ++step)
            screen.MoveTo(grabX - 15 * step, grabY + 20 * step);
        std::optional<Control> moved;
        const bool followed = screen.WaitUntil([&] { return movedBy(moved = ShownChordInput(person), -60, 80); },
                                               kReaction, "the Chord Input window following its caption");
        screen.Release();
        person.SaveFrameShot("scenario-chord-window-moved.png");
        ASSERT_TRUE(followed) << "the window stands at (" << (moved ? moved->rect.left : -1) << ", "
                              << (moved ? moved->rect.top : -1) << "), was at (" << chords->rect.left << ", "
                              << chords->rect.top << ")";
        ASSERT_TRUE(screen.WaitUntil([&] { return movedBy(moved = ShownChordInput(person), -60, 80); }, kReaction,
                                     "the Chord Input window left where it was dragged"));

        // Closed by its caption's close box (it only hides), then shown again by the menu: where it was left.
        bool hidden = false;
        for (int attempt = 0; attempt < 3 && !hidden; ++attempt) {
            const std::optional<Control> shown = ShownChordInput(person);
            ASSERT_TRUE(shown);
            const std::optional<std::pair<int, int>> bar = person.CaptionBarOf(shown->rect);
            ASSERT_TRUE(bar);
            screen.Click(bar->second - 4, bar->first);
            hidden = screen.WaitUntil([&] { return !ShownChordInput(person).has_value(); }, Polls(1000),
                                      "the Chord Input window hidden");
        }
        ASSERT_TRUE(hidden);
        ASSERT_TRUE(person.ChooseMenu({ "Window", "Chords Window" }));
        std::optional<Control> again;
        ASSERT_TRUE(screen.WaitUntil([&] { return (again = ShownChordInput(person)).has_value(); }, kReaction,
                                     "the Chord Input window shown again"));
        person.SaveFrameShot("scenario-chord-window-reopened.png");
        EXPECT_EQ(again->rect.left, moved->rect.left);
        EXPECT_EQ(again->rect.top, moved->rect.top);
        EXPECT_EQ(again->rect.Width(), moved->rect.Width());
        EXPECT_EQ(again->rect.Height(), moved->rect.Height());
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

// A copy of a chord library whose n-th listed entry (the grid's n-th cell) has its suffix's elements moved up by
// `points`; the same file when there is no such entry.
Bytes WithListedSuffixRaised(Bytes file, int n, int points)
{
    size_t at = kLibraryHeader;
    while (at + SuffixRecord::kElements <= file.size()) {
        const size_t size = LoadU16(file.data() + at);
        if (size < SuffixRecord::kElements || at + size > file.size())
            break;
        if (file[at + SuffixRecord::kRootOffset] % 12 == 0 && n-- == 0) {
            const int count = file[at + SuffixRecord::kElementCount];
            for (int e = 0; e < count; ++e) {
                const size_t element = at + SuffixRecord::kElements +
                                       static_cast<size_t>(e) * SuffixRecord::Element::kSize +
                                       SuffixRecord::Element::kYOffset;
                if (element + 2 > at + size)
                    break;
                const auto raised = static_cast<int16_t>(static_cast<int16_t>(LoadU16(file.data() + element)) -
                                                         points * 20);
                file[element] = static_cast<unsigned char>(raised & 0xFF);
                file[element + 1] = static_cast<unsigned char>((raised >> 8) & 0xFF);
            }
            break;
        }
        at += size;
    }
    return file;
}

TEST(ChordLibraryRepaintScenario, AChordLibraryLoadedFromTheMenu_RedrawsTheChordSymbolOnTheOpenPage)
{
    const fs::path shipped = ShippedLibrary(kDefaultChords);
    ASSERT_FALSE(shipped.empty());
    const Bytes chords = ReadBytes(shipped);
    // The grid's second cell: the minor triad, whose suffix has an element to move.
    constexpr int kMinorCell = 1;
    const Bytes raised = WithListedSuffixRaised(chords, kMinorCell, 12);
    ASSERT_NE(raised, chords) << "no suffix element to raise in the second listed entry";
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            std::vector<Control> panes;
            ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                         "the first score's page"));
            const Control page = panes.front();
            const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(page);
            int left = 0, right = 0;
            ASSERT_TRUE(staff && staff->MeasureBeforeLast(&left, &right));
            ASSERT_TRUE(person.ChooseMenu({ "Window", "Chords Window" }));
            std::optional<Control> grid;
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<TopWindow> frame = person.Frame();
                    if (!frame)
                        return false;
                    const std::vector<Control> children = screen.Children(frame->id);
                    for (size_t i = 0; i < children.size(); ++i) {
                        if (children[i].text.rfind("Chord Input", 0) != 0)
                            continue;
                        for (size_t j = i + 1; j < children.size() && children[j].depth > children[i].depth; ++j)
                            if (children[j].id == kPaneId)
                                grid = children[j];
                    }
                    return grid.has_value();
                },
                kReaction, "the chord palette's grid"));
            // The minor triad clicked in the grid makes the chord tool current.
            const ScreenRect cell { grid->rect.left + kCellWidth * kMinorCell + 4, grid->rect.top + 4,
                                    grid->rect.left + kCellWidth * (kMinorCell + 1) - 4, grid->rect.top + kCellHeight - 4 };
            const Picture unchosen = person.Look(cell);
            screen.Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
            ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(cell) != unchosen; }, kReaction,
                                         "the minor triad shown chosen"));
            // The score's window brought forward, then a click above the staff places the symbol.
            screen.Click(page.rect.left + 10, page.rect.bottom - 10);
            Picture empty;
            ASSERT_TRUE(person.WaitUntilSettled(page.rect, &empty));
            const int x = (left + right) / 2, y = staff->lineRows[0] - 2 * staff->Space();
            screen.Click(x, y);
            ASSERT_TRUE(screen.WaitUntil([&] { return !AlikeButForTheCursor(person.Look(page.rect), empty); },
                                         kReaction, "the chord symbol on the page"));
            // Where the symbol stands, with room for its suffix raised.
            const ScreenRect symbol { std::max(page.rect.left, x - 60), std::max(page.rect.top, y - 60),
                                      std::min(page.rect.right, x + 120), std::min(page.rect.bottom, y + 30) };
            Picture drawn;
            ASSERT_TRUE(person.WaitUntilSettled(symbol, &drawn));
            driver::ScenarioDriver::SavePng(drawn, (PictureFolder() / "scenario-chord-library-before.png").string());

            LoadLibrary(person, "Raised.lib");
            const bool redrawn = screen.WaitUntil(
                [&] { return !AlikeButForTheCursor(person.Look(symbol), drawn); }, kReaction,
                "the chord symbol drawn with the loaded library");
            Picture after;
            person.WaitUntilSettled(symbol, &after);
            driver::ScenarioDriver::SavePng(after, (PictureFolder() / "scenario-chord-library-after.png").string());
            EXPECT_TRUE(redrawn) << "the open page kept the chord symbol of the library loaded before";
        },
        [&](const fs::path& folder) {
            WriteBytes(UserLibraries(folder) / kDefaultChords, chords);
            WriteBytes(UserLibraries(folder) / "Raised.lib", raised);
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

} // namespace
} // namespace scenario
