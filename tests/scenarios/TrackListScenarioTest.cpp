// The track list as a person uses it: Window > Tracks Window shows it, a click on a mute cell mutes the track, a
// volume is typed into its cell, a track's number is dragged down a row, another track is soloed and shown with
// its voices apart; the saved score holds it all, judged by the file layout alone. A new track's unset pan shows as
// a dash, as its unset volume does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/LittleEndian.h"
#include "score/StaffRecord.h"
#include "score/TrackRecord.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/scenarios/TrackListGrid.h"
#include "tests/support/MidiFileBuilder.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kRowMiddle = 8;

uint8_t Flags(const std::vector<uint8_t>& track)
{
    return track[TrackRecord::kStaffFlags];
}

int16_t Volume(const std::vector<uint8_t>& track, int voice)
{
    return LoadI16(track.data() + TrackRecord::kVoices + TrackRecord::kVoiceSize * voice + TrackRecord::Voice::kVolume);
}

TEST(TrackListScenario, MuteVolumeAndAMovedTrackMadeInTheTrackList_AreInTheSavedScore)
{
    fs::path saved;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        ASSERT_TRUE(person.WaitForFirstStaff(panes.front()));
        ASSERT_TRUE(person.ChooseMenu({ "Window", "Tracks Window" }));

        // The window, and its grid: the first pane among the window's own children.
        const std::optional<Control> grid = TrackGrid(person);
        ASSERT_TRUE(grid.has_value());
        // Whether the keys go to the track list: it or one of its children holds the focus.
        const auto takesKeys = [&] {
            const std::optional<TopWindow> frame = person.Frame();
            if (!frame)
                return false;
            const std::vector<Control> children = screen.Children(frame->id);
            for (size_t i = 0; i < children.size(); ++i) {
                if (children[i].text.rfind("Track List : ", 0) != 0)
                    continue;
                if (children[i].focused)
                    return true;
                for (size_t j = i + 1; j < children.size() && children[j].depth > children[i].depth; ++j)
                    if (children[j].focused)
                        return true;
            }
            return false;
        };
        const auto at = [&](int x, int row) { return std::pair { grid->rect.left + x, grid->rect.top + row }; };
        const auto click = [&](int x, int row) {
            const auto [sx, sy] = at(x, row * kTrackListRowHeight + kRowMiddle);
            screen.Click(sx, sy);
        };
        // A cell's pixels: a person sees a step taken when the cell it changes looks different.
        const auto look = [&](int x, int row) {
            const auto [sx, sy] = at(x, row * kTrackListRowHeight + kRowMiddle);
            return person.Look(ScreenRect { sx - 6, sy - 6, sx + 6, sy + 6 });
        };
        const auto changes = [&](int x, int row, const std::function<void()>& step, const char* what) {
            const Picture before = look(x, row);
            step();
            if (screen.WaitUntil([&] { return !(look(x, row) == before); }, kReaction, what))
                return true;
            person.SaveFrameShot("scenario-track-list-stuck.png");
            return false;
        };

        ASSERT_TRUE(changes(
            kMuteX, 0, [&] { click(kMuteX, 0); }, "the mute mark"));
        // A quick click on the volume opens its editor; the typed number goes in with Return.
        ASSERT_TRUE(changes(
            kVolumeX, 0,
            [&] {
                click(kVolumeX, 0);
                screen.WaitUntil(takesKeys, kReaction, "the track list to take the keys");
                screen.Type("100");
                screen.Key("Return");
            },
            "the typed volume"));

        // The first track's number dragged onto the second row: its mute mark goes with it.
        ASSERT_TRUE(changes(
            kMuteX, 1,
            [&] {
                const auto [fromX, fromY] = at(kNumberX, kRowMiddle);
                screen.MoveTo(fromX, fromY);
                screen.Press();
                for (int step = 1; step <= 4; ++step)
                    screen.MoveTo(fromX, fromY + step * kTrackListRowHeight / 4);
                screen.Release();
            },
            "the muted track on the second row"));

        // The track now first: soloed, two voices, shown apart.
        ASSERT_TRUE(changes(
            kSoloX, 0, [&] { click(kSoloX, 0); }, "the solo mark"));
        ASSERT_TRUE(changes(
            kVoicesX, 0,
            [&] {
                click(kVoicesX, 0);
                screen.WaitUntil(takesKeys, kReaction, "the track list to take the keys");
                screen.Type("2");
                screen.Key("Return");
            },
            "two voices"));
        ASSERT_TRUE(changes(
            kNameX, 1, [&] { click(kExpandX, 0); }, "the first voice's row"));
        EXPECT_TRUE(person.SaveFrameShot("scenario-track-list.png"));

        // Back to the score, which File > Save As saves.
        panes = person.PagePanes();
        ASSERT_FALSE(panes.empty());
        screen.Click(panes.front().rect.left + 10, panes.front().rect.top + 10);
        saved = person.SaveAs("tracks");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    const std::vector<std::vector<uint8_t>> tracks = SavedTracks(saved);
    ASSERT_EQ(tracks.size(), 2u);
    // The muted track with its volume went to the second place.
    EXPECT_TRUE(Flags(tracks[1]) & TrackRecord::kMuted);
    EXPECT_FALSE(Flags(tracks[1]) & TrackRecord::kSoloed);
    for (int v : { 0, 7 })
        EXPECT_EQ(Volume(tracks[1], v), 100) << v;
    EXPECT_FALSE(Flags(tracks[0]) & TrackRecord::kMuted);
    EXPECT_TRUE(Flags(tracks[0]) & TrackRecord::kSoloed);
    EXPECT_TRUE(Flags(tracks[0]) & TrackRecord::kExpanded);
    EXPECT_EQ((tracks[0][TrackRecord::kVoiceCount] >> 1) & 0x0F, 2);
    EXPECT_EQ(Volume(tracks[0], 0), -1);
}

// Twelve measures of three players, each named by the file.
std::vector<uint8_t> Trio()
{
    MidiTrackBytes meter;
    meter.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920 * 12);
    std::vector<MidiTrackBytes> tracks { meter };
    const std::pair<const char*, int> players[] = { { "Flute", 76 }, { "Clarinet", 67 }, { "Cello", 43 } };
    int channel = 0;
    for (const auto& [name, key] : players) {
        MidiTrackBytes track;
        track.Meta(0, 0x03, name);
        for (int m = 0; m < 12; ++m)
            track.NoteOn(0, channel, key + m % 4, 80).NoteOff(960, channel, key + m % 4).NoteOn(0, channel, key, 80)
                .NoteOff(960, channel, key);
        tracks.push_back(track.End());
        ++channel;
    }
    return MidiImage(1, 480, tracks);
}

fixture::Bytes FileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return fixture::Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string TrackName(const std::vector<uint8_t>& track)
{
    const char* name = reinterpret_cast<const char*>(track.data() + TrackRecord::kName);
    return std::string(name, strnlen(name, TrackRecord::kNameSize));
}

// Every pair of staves of one system (a "STAF" chunk) whose rectangles (top line to bottom line) overlap, as
// "system s: staves a and b"; and how many systems were read.
std::vector<std::string> OverlappingStaves(const fs::path& file, int* systems)
{
    const fixture::Bytes bytes = FileBytes(file);
    std::vector<std::string> overlaps;
    *systems = 0;
    for (const fixture::ChunkSpan& chunk : fixture::WalkDocument(bytes)) {
        if (chunk.tag != "STAF" || chunk.offset + 12 > bytes.size())
            continue;
        const size_t count = LoadU16(bytes.data() + chunk.offset + 6);
        const size_t size = count == 0 ? 0 : LoadU32(bytes.data() + chunk.offset + 8) / count;
        std::vector<std::pair<int32_t, int32_t>> spans;
        for (size_t s = 0; s < count && chunk.offset + 12 + (s + 1) * size <= bytes.size(); ++s) {
            const uint8_t* rect = bytes.data() + chunk.offset + 12 + s * size + StaffRecord::kRect;
            spans.emplace_back(LoadI32(rect + 4), LoadI32(rect + 12));
        }
        for (size_t a = 0; a < spans.size(); ++a)
            for (size_t b = a + 1; b < spans.size(); ++b)
                if (spans[a].first <= spans[b].second && spans[b].first <= spans[a].second)
                    overlaps.push_back("system " + std::to_string(*systems) + ": staves " + std::to_string(a) +
                                       " and " + std::to_string(b));
        ++*systems;
    }
    return overlaps;
}

TEST(TrackListScenario, TheFirstTrackDraggedToTheThird_KeepsTheStavesApartAndOneUndoGivesTheScoreBack)
{
    fs::path before, moved, undone;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            const std::optional<Control> page = person.ImportMidiFile(fs::current_path() / "trio.mid");
            ASSERT_TRUE(page) << "the imported score's page";
            ASSERT_TRUE(person.WaitForFirstStaff(*page));
            before = person.SaveAs("before");
            ASSERT_FALSE(before.empty());
            ASSERT_TRUE(person.ChooseMenu({ "Window", "Tracks Window" }));
            const std::optional<Control> grid = TrackGrid(person);
            ASSERT_TRUE(grid.has_value()) << "the track list's grid";
            const int x = grid->rect.left + kNumberX, y = grid->rect.top + kRowMiddle;
            const ScreenRect names { grid->rect.left + kNameX - 40, grid->rect.top, grid->rect.left + kNameX + 40,
                                     grid->rect.top + 3 * kTrackListRowHeight };
            const Picture listed = person.LookSettled(names);
            const Picture shown = person.LookSettled(page->rect);

            // The first track's number dragged two rows down, onto the third.
            screen.MoveTo(x, y);
            screen.Press();
            for (int step = 1; step <= 8; ++step)
                screen.MoveTo(x, y + step * kTrackListRowHeight / 4);
            screen.Release();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(names) != listed; }, kReaction,
                                         "the names in their new order"));
            EXPECT_TRUE(screen.WaitUntil([&] { return person.Look(page->rect) != shown; }, kReaction,
                                         "the page drawn with the staves in their new order"));
            person.WaitUntilSettled(page->rect);
            EXPECT_TRUE(person.SaveFrameShot("scenario-track-list-moved.png"));

            // Back to the score's window, which saves the moved score, undoes the move and saves again.
            screen.Click(page->rect.left + 10, page->rect.top + 10);
            moved = person.SaveAs("moved");
            ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
            undone = person.SaveAs("undone");
        },
        [](const fs::path& folder) {
            const std::vector<uint8_t> bytes = Trio();
            std::ofstream(folder / "trio.mid", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(moved.empty());
    ASSERT_FALSE(undone.empty());

    const auto order = [](const fs::path& file) {
        std::vector<std::string> names;
        for (const std::vector<uint8_t>& track : SavedTracks(file))
            names.push_back(TrackName(track));
        return names;
    };
    const std::vector<std::string> imported = order(before);
    ASSERT_EQ(imported.size(), 3u);
    EXPECT_NE(imported[0], imported[1]);
    EXPECT_NE(imported[1], imported[2]);
    EXPECT_EQ(order(moved), (std::vector<std::string> { imported[1], imported[2], imported[0] }));
    int systems = 0;
    EXPECT_EQ(OverlappingStaves(moved, &systems), std::vector<std::string> {});
    EXPECT_GT(systems, 0);
    EXPECT_EQ(OverlappingStaves(before, &systems), std::vector<std::string> {}) << "as imported";
    EXPECT_TRUE(FileBytes(undone) == FileBytes(before)) << "one Undo gives the imported score back";
}

// The rows of a picture that hold dark pixels, and how many dark pixels there are.
std::pair<int, int> DarkRowsAndPixels(const Picture& picture)
{
    int rows = 0, pixels = 0;
    for (int y = 0; y < picture.height; ++y) {
        int inRow = 0;
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t p = picture.At(x, y);
            inRow += ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100 ? 1 : 0;
        }
        rows += inRow > 0 ? 1 : 0;
        pixels += inRow;
    }
    return { rows, pixels };
}

TEST(TrackListScenario, ANewTracksUnsetPanShowsADashAsItsUnsetVolumeDoes)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        ASSERT_TRUE(person.WaitForFirstStaff(panes.front()));
        ASSERT_TRUE(person.ChooseMenu({ "Window", "Tracks Window" }));
        const std::optional<Control> grid = TrackGrid(person);
        ASSERT_TRUE(grid.has_value());
        // The two cells of the first row, inside their lines.
        const auto cell = [&](int middle) {
            const int y = grid->rect.top + kRowMiddle;
            return ScreenRect { grid->rect.left + middle - 13, y - 6, grid->rect.left + middle + 13, y + 6 };
        };
        Picture volume, pan;
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                volume = person.Look(cell(kVolumeX));
                pan = person.Look(cell(kPanX));
                return DarkRowsAndPixels(volume).second > 0 && DarkRowsAndPixels(pan).second > 0;
            },
            kReaction, "the volume and pan cells drawn"));
        person.SaveFrameShot("scenario-track-list-unset-pan.png");
        // A dash: dark pixels on at most two rows ("-1" or a number stands taller), drawn as the volume's.
        EXPECT_LE(DarkRowsAndPixels(pan).first, 2) << "the pan cell shows more than a dash";
        EXPECT_EQ(DarkRowsAndPixels(pan), DarkRowsAndPixels(volume)) << "the pan cell differs from the volume's dash";
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

} // namespace
} // namespace scenario
