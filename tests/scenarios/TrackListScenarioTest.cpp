// The track list as a person uses it: Window > Tracks Window shows it, a click on a mute cell mutes the track, a
// volume is typed into its cell, a track's number is dragged down a row, another track is soloed and shown with
// its voices apart; the saved score holds it all, judged by the file layout alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/LittleEndian.h"
#include "score/TrackRecord.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// The grid's view is the track list window's first pane.
constexpr int kTrackListPaneId = 0xE900;
// The middles of the grid's cells as the columns start: rows are 16 pixels high.
constexpr int kNumberX = 8;
constexpr int kExpandX = 23;
constexpr int kNameX = 60;
constexpr int kMuteX = 138;
constexpr int kSoloX = 154;
constexpr int kVolumeX = 177;
constexpr int kVoicesX = 646;
constexpr int kRowMiddle = 8;
constexpr int kTrackListRowHeight = 16;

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
        std::optional<Control> grid;
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const std::optional<TopWindow> frame = person.Frame();
                if (!frame)
                    return false;
                const std::vector<Control> children = screen.Children(frame->id);
                for (size_t i = 0; i < children.size(); ++i) {
                    if (children[i].text.rfind("Track List : ", 0) != 0)
                        continue;
                    for (size_t j = i + 1; j < children.size() && children[j].depth > children[i].depth; ++j)
                        if (children[j].id == kTrackListPaneId)
                            grid = children[j];
                }
                return grid.has_value();
            },
            kReaction, "the track list's grid"));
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

} // namespace
} // namespace scenario
