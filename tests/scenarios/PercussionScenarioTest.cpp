// Scenarios for percussion staves as a person sets them up: Setup Track's instrument box makes the first staff a
// drum staff from the shipped instruments and drum map, whose map grid is then changed by mouse (a head from the
// head palette, a position dragged on the position chooser, a drum from the drum menu); the saved file is judged
// from the track record's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kDrumInstrumentBox = 18;
constexpr int kDrumGrid = 30;
constexpr int kDrumInstruments = 65;
constexpr int kDrumListColumns = 2;
constexpr int kDrumCount = 25;
// The map grid's rows and columns as the dialog lays them out.
constexpr int kDrumRowHeight = 16;
constexpr int kColumnWidths[] = { 28, 100, 32, 24, 32 };
constexpr int kHeadColumn = 2;
constexpr int kPositionColumn = 3;
constexpr int kHeads = 16;
constexpr int kHeadRows = 8;

// The track record's fields the scenarios read (little-endian, as the file keeps it).
constexpr size_t kTrackName = 12;
constexpr size_t kTrackShortName = 268;
constexpr size_t kTrackDrumMap = 306;
constexpr size_t kTrackStaffKind = 10;
constexpr size_t kTrackClef = 60;

struct DrumEntry {
    int position;
    int head;
    int pitch;
    int voice;
};

// The shipped instruments and General MIDI drum map, as the program finds them beside itself.
void ShipLibraries(const fs::path& folder)
{
    const fs::path libraries = UserLibraries(folder);
    for (const char* name : { "GM Drum Map.lib", "Orchestra.lib" }) {
        const fs::path shipped = SourceFile(fs::path("resources/libraries") / name);
        ASSERT_FALSE(shipped.empty()) << name;
        WriteBytes(libraries / name, ReadBytes(shipped));
    }
}

// The percussion map, staff kind and clef of the saved track named `name` with short name `shortName`; an empty
// map when no such record.
std::vector<DrumEntry> SavedDrumMap(const fs::path& file, const std::string& name, const std::string& shortName,
                                    int* staffKind, int* clef)
{
    const Bytes bytes = ReadBytes(file);
    const std::string text(bytes.begin(), bytes.end());
    for (size_t at = text.find(name + '\0'); at != std::string::npos; at = text.find(name + '\0', at + 1)) {
        if (at < kTrackName)
            continue;
        const size_t record = at - kTrackName;
        if (record + kTrackDrumMap + 64 > bytes.size() ||
            text.compare(record + kTrackShortName, shortName.size() + 1, shortName + '\0') != 0)
            continue;
        *staffKind = bytes[record + kTrackStaffKind];
        *clef = bytes[record + kTrackClef];
        std::vector<DrumEntry> map;
        for (size_t e = 0; e < 16; ++e) {
            const unsigned char* entry = &bytes[record + kTrackDrumMap + 4 * e];
            map.push_back({ static_cast<signed char>(entry[0]), entry[1], entry[2], entry[3] });
        }
        return map;
    }
    return {};
}

// Dark pixels in a picture: the ink of text and images.
int Ink(const Picture& picture)
{
    return static_cast<int>(std::count_if(picture.pixels.begin(), picture.pixels.end(), [](uint32_t p) {
        return ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
    }));
}

// A cell of the map grid on the screen.
ScreenRect Cell(const Control& grid, int row, int column)
{
    int left = grid.rect.left;
    for (int c = 0; c < column; ++c)
        left += kColumnWidths[c];
    const int top = grid.rect.top + row * kDrumRowHeight;
    return ScreenRect { left, top, left + kColumnWidths[column], top + kDrumRowHeight };
}

// Presses on a point, waits for the position chooser's staff to pop up around it, drags `up` pixels up until the
// head has moved and releases there; true once the chooser has gone again.
bool DragPosition(Person& person, int x, int y, int up)
{
    driver::ScenarioDriver& screen = person.Screen();
    std::vector<uint64_t> before;
    for (const TopWindow& window : screen.TopWindows())
        before.push_back(window.id);
    screen.MoveTo(x, y);
    screen.Press();
    std::optional<TopWindow> chooser;
    const bool shown = screen.WaitUntil(
        [&] {
            for (const TopWindow& window : screen.TopWindows())
                if (std::find(before.begin(), before.end(), window.id) == before.end() && !window.rect.Empty() &&
                    person.IsVisible(window.id))
                    chooser = window;
            return chooser.has_value() && Ink(person.Look(chooser->rect)) > 10;
        },
        kReaction, "the position chooser");
    if (!shown) {
        screen.Release();
        return false;
    }
    const Picture start = person.Look(chooser->rect);
    screen.MoveTo(x, y - up);
    const bool moved =
        screen.WaitUntil([&] { return person.Look(chooser->rect) != start; }, kReaction, "the head to move");
    screen.Release();
    return moved && person.WaitUntilGone(chooser->id);
}

// Opens Setup Track on the first staff and picks Drums in its instrument box; the dialog and its map grid once the
// grid shows the 16 drums.
struct PercussionDialog {
    TopWindow dialog;
    Control grid;
};
std::optional<PercussionDialog> OpenOnDrums(Person& person)
{
    std::vector<Control> panes;
    if (!person.Screen().WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                   "the first score's page") ||
        !person.WaitForFirstStaff(panes.front()) || !person.ChooseMenu({ "Score", "Setup Track..." }))
        return std::nullopt;
    const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Setup Track");
    const std::optional<Control> box = dialog ? person.ChildWithId(dialog->id, kDrumInstrumentBox) : std::nullopt;
    if (!box)
        return std::nullopt;
    const ScreenRect boxRect = box->rect;
    if (!person.ChooseFromGridPopup(boxRect.CenterX(), boxRect.CenterY(), kDrumInstruments, kDrumListColumns,
                                    kDrumCount))
        return std::nullopt;
    std::optional<Control> grid;
    // The last row's name and the instrument box's name drawn: the dialog as a person sees it.
    const bool drawn = person.Screen().WaitUntil(
        [&] {
            grid = person.ChildWithId(dialog->id, kDrumGrid);
            const std::optional<Control> named = person.ChildWithId(dialog->id, kDrumInstrumentBox);
            return grid && named && Ink(person.Look(Cell(*grid, 15, 1))) > 10 && Ink(person.Look(named->rect)) > 10;
        },
        kReaction, "the map grid's 16 drums and the instrument's name");
    if (!drawn) {
        person.SaveFrameShot("scenario-setup-track-percussion-not-drawn.png");
        return std::nullopt;
    }
    return PercussionDialog { *dialog, *grid };
}

// A run in which Setup Track makes the first staff the shipped drum kit, `edit` changes its map grid, then OK and
// Save As `name`: the saved track's map, its staff kind and clef checked on the way; empty when nothing was saved.
std::vector<DrumEntry> EditKitInSetupTrack(const std::string& name,
                                           const std::function<void(Person&, const PercussionDialog&)>& edit)
{
    fs::path saved;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            const std::optional<PercussionDialog> open = OpenOnDrums(person);
            ASSERT_TRUE(open);
            edit(person, *open);
            if (::testing::Test::HasFatalFailure())
                return;
            ASSERT_TRUE(person.ClickChild(open->dialog.id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(open->dialog.id));
            saved = person.SaveAs(name);
        },
        ShipLibraries);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_FALSE(saved.empty());
    if (saved.empty())
        return {};
    int staffKind = -1;
    int clef = -1;
    std::vector<DrumEntry> map = SavedDrumMap(saved, "Drums", "Dms.", &staffKind, &clef);
    EXPECT_EQ(map.size(), 16u) << saved;
    EXPECT_EQ(staffKind, 1) << "a percussion staff";
    EXPECT_EQ(clef, 12) << "the percussion clef";
    return map;
}

TEST(PercussionScenario, SetupTracksMapGrid_ShowsTheKitAndTakesAHeadAndAPositionByMouse)
{
    const std::vector<DrumEntry> map = EditKitInSetupTrack("drums", [](Person& person, const PercussionDialog& open) {
        person.SaveFrameShot("scenario-setup-track-percussion-map.png");
        // Row 1 (the second drum, key 36 at -3): the head palette's cell 5, then two steps up.
        const ScreenRect head = Cell(open.grid, 1, kHeadColumn);
        ASSERT_TRUE(person.ChooseFromGridPopup(head.CenterX(), head.CenterY(), kHeads, kHeads / kHeadRows, 5));
        const ScreenRect position = Cell(open.grid, 1, kPositionColumn);
        ASSERT_TRUE(DragPosition(person, position.CenterX(), position.CenterY(), 4));
        person.SaveFrameShot("scenario-setup-track-percussion-edited.png");
    });
    ASSERT_EQ(map.size(), 16u);
    // The shipped kit in key order: bass drums, snares, clap, toms, hi-hats, crash and ride.
    const int keys[] = { 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51 };
    for (size_t e = 0; e < map.size(); ++e)
        EXPECT_EQ(map[e].pitch, keys[e]) << "entry " << e;
    EXPECT_EQ(map[0].position, -4);
    EXPECT_EQ(map[7].head, 3) << "the closed hi-hat's cross head";
    EXPECT_EQ(map[1].head, 5) << "the head picked";
    EXPECT_EQ(map[1].position, -1) << "-3 dragged 4 pixels up";
}

TEST(PercussionScenario, SetupTracksMapGrid_TakesADrumFromTheDrumMenuByPitchOrName)
{
    constexpr int kPitchColumn = 0;
    constexpr int kNameColumn = 1;
    constexpr int kKeys = 128;
    constexpr int kMenuColumns = 4; // 128 keys, key order down the columns, opening at the cell's lower left corner
    // The shipped map's record of a key: its head, staff position and voice.
    auto shipped = [](int key) {
        constexpr size_t kMap = 18 + 16;
        const Bytes map = ReadBytes(SourceFile("resources/libraries/GM Drum Map.lib"));
        const size_t at = kMap + static_cast<size_t>(key) * 40;
        return at + 40 <= map.size()
                   ? DrumEntry { static_cast<signed char>(map[at + 33]), map[at + 32], key, map[at + 35] }
                   : DrumEntry { -99, -1, -1, -1 };
    };
    const std::vector<DrumEntry> map =
        EditKitInSetupTrack("drum-menu", [](Person& person, const PercussionDialog& open) {
            // The first drum becomes Crash Cymbal 2 by its pitch, the third Splash Cymbal by its name.
            const ScreenRect pitch = Cell(open.grid, 0, kPitchColumn);
            const Picture firstRow = person.Look(pitch);
            ASSERT_TRUE(
                person.ChooseFromGridPopup(pitch.CenterX(), pitch.CenterY(), kKeys, kMenuColumns, 57, pitch.left));
            ASSERT_TRUE(person.Screen().WaitUntil([&] { return person.Look(pitch) != firstRow; }, kReaction,
                                                  "the first row's new pitch"));
            const ScreenRect name = Cell(open.grid, 2, kNameColumn);
            const Picture thirdRow = person.Look(name);
            ASSERT_TRUE(
                person.ChooseFromGridPopup(name.CenterX(), name.CenterY(), kKeys, kMenuColumns, 55, name.left));
            ASSERT_TRUE(person.Screen().WaitUntil([&] { return person.Look(name) != thirdRow; }, kReaction,
                                                  "the third row's new name"));
            person.SaveFrameShot("scenario-setup-track-drum-menu.png");
        });
    ASSERT_EQ(map.size(), 16u);
    // Each chosen drum brings the map's head, position and voice for its key; the rows between are kept.
    for (const auto& [entry, key] : { std::pair { 0, 57 }, std::pair { 2, 55 } }) {
        const DrumEntry want = shipped(key);
        const DrumEntry got = map[static_cast<size_t>(entry)];
        EXPECT_EQ(got.pitch, key) << "entry " << entry;
        EXPECT_EQ(got.head, want.head) << "entry " << entry;
        EXPECT_EQ(got.position, want.position) << "entry " << entry;
        EXPECT_EQ(got.voice, want.voice) << "entry " << entry;
    }
    EXPECT_EQ(map[0].head, 3) << "a cymbal's cross head";
    EXPECT_EQ(map[1].pitch, 36);
    EXPECT_EQ(map[1].position, -3);
    EXPECT_EQ(map[3].pitch, 38);
}

TEST(PercussionScenario, DrumMapDialog_PutsAKeyInUseAndSavesTheMap)
{
    constexpr int kDrumGrid = 5;
    constexpr int kDrumRowHeight = 20;
    constexpr int kTopKey = 42; // the grid opens with key 42 at its top
    constexpr size_t kMap = 18 + 16; // the file's header and chunk header, then the entry's 16 unused bytes
    constexpr size_t kRecord = 40;
    constexpr size_t kInUse = 34;
    fs::path libraries;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            ASSERT_TRUE(person.ChooseMenu({ "File", "Edit Library", "Drum Map..." }));
            const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Drum Map");
            ASSERT_TRUE(dialog) << "the Drum Map dialog";
            const std::optional<Control> grid = person.ChildWithId(dialog->id, kDrumGrid);
            ASSERT_TRUE(grid);
            auto pitchCell = [&](int key) {
                const int top = grid->rect.top + (kTopKey - key) * kDrumRowHeight;
                return ScreenRect { grid->rect.left, top, grid->rect.left + 38, top + kDrumRowHeight };
            };
            ASSERT_TRUE(screen.WaitUntil([&] { return Ink(person.Look(pitchCell(30))) > 5; }, kReaction,
                                         "the grid's keys"));
            // The shipped kit has 16 drums in use: the closed hi-hat goes out, key 30 comes in.
            for (int key : { 42, 30 }) {
                const ScreenRect cell = pitchCell(key);
                const Picture before = person.Look(cell);
                screen.MoveTo(cell.CenterX(), cell.CenterY());
                screen.Press();
                screen.Release();
                ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(cell) != before; }, kReaction,
                                             "the in-use mark to change"))
                    << key;
            }
            person.SaveFrameShot("scenario-drum-map-dialog.png");
            ASSERT_TRUE(person.ClickChild(dialog->id, "Save"));
            ASSERT_TRUE(screen.WaitUntil([&] { return ReadBytes(libraries / "GM Drum Map.lib") !=
                                                      ReadBytes(SourceFile("resources/libraries/GM Drum Map.lib")); },
                                         kReaction, "the saved map"));
            ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        },
        [&](const fs::path& folder) {
            ShipLibraries(folder);
            libraries = UserLibraries(folder);
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    const Bytes saved = ReadBytes(libraries / "GM Drum Map.lib");
    ASSERT_GE(saved.size(), kMap + 128 * kRecord);
    auto inUse = [&](int key) { return saved[kMap + static_cast<size_t>(key) * kRecord + kInUse] != 0; };
    EXPECT_TRUE(inUse(30));
    EXPECT_FALSE(inUse(42));
    EXPECT_TRUE(inUse(36)) << "the rest of the kit kept";
    int count = 0;
    for (int key = 0; key < 128; ++key)
        count += inUse(key) ? 1 : 0;
    EXPECT_EQ(count, 16);
}

TEST(PercussionScenario, InstrumentTablesMapColumn_GivesTheInstrumentDrumsInTheOrderDragged)
{
    constexpr int kTable = 6;
    constexpr int kTableRow = 28;
    // The Map column's middle: after the handle, name, GM#, clef and percussion columns.
    constexpr int kMapX = 19 + 132 + 22 + 30 + 17 + 14;
    constexpr int kNotesGrid = 4;
    constexpr int kNotesRow = 20;
    constexpr int kHandleX = 9;
    constexpr size_t kEntries = 18;
    constexpr size_t kRecord = 358;
    constexpr size_t kDrumNotes = 214;
    fs::path libraries;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            ASSERT_TRUE(person.ChooseMenu({ "File", "Edit Library", "Instruments..." }));
            const std::optional<TopWindow> table = person.WaitForWindowTitled("Instrument Library");
            ASSERT_TRUE(table);
            ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == table->id; }, kReaction,
                                         "the table to take the mouse"));
            const std::optional<Control> rows = person.ChildWithId(table->id, kTable);
            ASSERT_TRUE(rows);
            const ScreenRect firstName { rows->rect.left + 22, rows->rect.top + 2, rows->rect.left + 148,
                                         rows->rect.top + kTableRow / 2 };
            ASSERT_TRUE(screen.WaitUntil([&] { return Ink(person.Look(firstName)) > 5; }, kReaction,
                                         "the first instrument"));
            // The first instrument's Map cell: its drum notes filled from the drum map, then its Drum Map.
            screen.Click(rows->rect.left + kMapX, rows->rect.top + kTableRow / 2);
            const std::optional<TopWindow> notes = person.WaitForWindowTitled("Drum Map");
            ASSERT_TRUE(notes) << "the instrument's Drum Map";
            const std::optional<Control> grid = person.ChildWithId(notes->id, kNotesGrid);
            ASSERT_TRUE(grid);
            auto rowMiddle = [&](int row) { return grid->rect.top + row * kNotesRow + kNotesRow / 2; };
            const ScreenRect lastRow { grid->rect.left + 20, rowMiddle(15) - 6, grid->rect.left + 200,
                                       rowMiddle(15) + 6 };
            const bool drawn =
                screen.WaitUntil([&] { return Ink(person.Look(lastRow)) > 5; }, kReaction, "the sixteenth drum");
            if (!drawn)
                person.SaveFrameShot("scenario-instrument-drum-map-not-drawn.png");
            ASSERT_TRUE(drawn);
            // The first drum dragged by its handle onto the fourth row.
            const Picture before = person.Look(grid->rect);
            screen.MoveTo(grid->rect.left + kHandleX, rowMiddle(0));
            screen.Press();
            for (int step = 1; step <= 6; ++step)
                screen.MoveTo(grid->rect.left + kHandleX, rowMiddle(0) + step * (rowMiddle(3) - rowMiddle(0)) / 6);
            screen.Release();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(grid->rect) != before; }, kReaction,
                                         "the rows in their new order"));
            person.SaveFrameShot("scenario-instrument-drum-map.png");
            ASSERT_TRUE(person.ClickChild(notes->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(notes->id));
            ASSERT_TRUE(person.ClickChild(table->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(table->id));
        },
        [&](const fs::path& folder) {
            ShipLibraries(folder);
            libraries = UserLibraries(folder);
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    // Auto-save wrote the changed library back to its file.
    const Bytes saved = ReadBytes(libraries / "Orchestra.lib");
    ASSERT_GE(saved.size(), kEntries + kRecord);
    EXPECT_EQ(saved[kEntries], 1) << "a percussion instrument now";
    std::vector<int> keys;
    for (size_t i = 0; i < 6; ++i)
        keys.push_back(saved[kEntries + kDrumNotes + 8 * i + 2]);
    EXPECT_EQ(keys, (std::vector<int> { 36, 37, 38, 35, 39, 40 }));
}

} // namespace
} // namespace scenario
