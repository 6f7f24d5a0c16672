// A person edits while the score plays on the MIDI output: every way of changing the score (keys, menus, the page's
// right click and tools, the track list's Setup Track, track moves and voice counts) leaves it as it was, while the
// track list's mute, which the player takes at once, acts. Stopped, the same right click edits again. The output
// heard every note it was given to its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/midi/VirtualMidi.h"
#include "score/TrackRecord.h"
#include "tests/scenarios/MidiPortChoice.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/scenarios/TrackListGrid.h"
#include "tests/support/MidiFileBuilder.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kPlayingStopButton = 2501;
constexpr int kPlayingPlayButton = 2502;
constexpr int kPlayingNotesTool = 903;
constexpr int kPlayingRowHeight = kTrackListRowHeight;
constexpr Bound kNoWindow = kNothingComes;

// Two tracks of quarter notes over eight 4/4 measures at 10 beats a minute (the slowest tempo), so the score
// plays for minutes: long enough for every step below to meet it playing.
std::vector<uint8_t> SlowScore()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x51, { 0x5B, 0x8D, 0x80 }).Meta(0, 0x58, { 4, 2, 24, 8 }).End(8 * 1920);
    std::vector<MidiTrackBytes> tracks { tempo };
    for (const auto& [channel, key] : { std::pair { 0, 72 }, std::pair { 1, 48 } }) {
        MidiTrackBytes track;
        for (int quarter = 0; quarter < 32; ++quarter)
            track.NoteOn(0, channel, key, 90).NoteOff(480, channel, key);
        tracks.push_back(track.End(0));
    }
    return MidiImage(1, 480, tracks);
}

bool IsNoteOn(const VirtualMidiSend& s)
{
    return s.bytes.size() >= 3 && (s.bytes[0] & 0xF0) == 0x90 && s.bytes[2] != 0;
}

size_t NoteOnsSent(const std::vector<VirtualMidiSend>& sends)
{
    size_t count = 0;
    for (const VirtualMidiSend& s : sends)
        count += !s.dropped && IsNoteOn(s) ? 1 : 0;
    return count;
}

// The notes sent and played but never ended (by their note-off, or a channel's all-notes-off or all-sound-off),
// as "output/channel/key".
std::vector<std::string> NotesLeftSounding(const std::vector<VirtualMidiSend>& sends)
{
    std::map<std::tuple<int, int, int>, int> sounding;
    for (const VirtualMidiSend& s : sends) {
        if (s.dropped || s.bytes.size() < 3)
            continue;
        const int kind = s.bytes[0] & 0xF0, channel = s.bytes[0] & 0x0F;
        if (IsNoteOn(s)) {
            ++sounding[{ s.output, channel, s.bytes[1] }];
        } else if (kind == 0x80 || kind == 0x90) {
            int& count = sounding[{ s.output, channel, s.bytes[1] }];
            count = count > 0 ? count - 1 : 0;
        } else if (kind == 0xB0 && (s.bytes[1] == 123 || s.bytes[1] == 120)) {
            for (auto& [note, count] : sounding)
                if (std::get<0>(note) == s.output && std::get<1>(note) == channel)
                    count = 0;
        }
    }
    std::vector<std::string> left;
    for (const auto& [note, count] : sounding)
        if (count > 0)
            left.push_back(std::to_string(std::get<0>(note)) + "/" + std::to_string(std::get<1>(note)) + "/" +
                           std::to_string(std::get<2>(note)));
    return left;
}

std::set<uint64_t> WindowIds(driver::ScenarioDriver& screen)
{
    std::set<uint64_t> ids;
    for (const TopWindow& w : screen.TopWindows())
        ids.insert(w.id);
    return ids;
}

// A visible top-level window that was not there before; closes it with Escape when one came.
bool NewWindowCame(Person& person, const std::set<uint64_t>& before, Bound bound)
{
    driver::ScenarioDriver& screen = person.Screen();
    std::optional<uint64_t> came;
    screen.WaitUntil(
        [&] {
            for (const TopWindow& w : screen.TopWindows())
                if (!before.count(w.id) && !w.rect.Empty() && person.IsVisible(w.id))
                    came = w.id;
            return came.has_value();
        },
        bound, "a window to open");
    if (came) {
        screen.Key("Escape");
        person.WaitUntilGone(*came);
    }
    return came.has_value();
}

TEST(PlayingEditsScenario, EditsWhilePlayingLeaveTheScoreAndOnlyMuteActs)
{
    setenv("BREVANO_MIDI", "virtual:Synth", 1);
    fs::path saved;
    std::vector<int> keysBefore;
    std::vector<std::vector<uint8_t>> tracksBefore;
    std::vector<VirtualMidiSend> sends;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ChooseTheOnlyOutput(person);
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    if (const std::optional<TopWindow> assign = person.WindowTitled("Assign Instruments"))
                        person.ClickChild(assign->id, "Cancel");
                    return person.ScoreWindows().size() == 1;
                },
                kReaction, "the first score window"));
            const std::optional<Control> page = person.ImportMidiFile(fs::current_path() / "slow.mid");
            ASSERT_TRUE(page) << "the imported score's page";
            const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(*page);
            ASSERT_TRUE(staff);
            saved = person.SaveAs("slow");
            ASSERT_FALSE(saved.empty());
            keysBefore = SavedNoteKeys(saved);
            tracksBefore = SavedTracks(saved);
            ASSERT_TRUE(person.ChooseMenu({ "Edit", "Select All" }));

            // Play, until the output hears the first notes.
            const std::optional<TopWindow> frame = person.Frame();
            ASSERT_TRUE(frame);
            ASSERT_TRUE(person.ClickToolButton(kPlayingPlayButton));
            const std::optional<Control> play = person.ChildWithId(frame->id, kPlayingPlayButton);
            ASSERT_TRUE(play);
            ASSERT_TRUE(screen.WaitUntil([] { return NoteOnsSent(VirtualMidiSends()) > 0; }, kReaction, "the first notes played"));

            // Each way of editing, while the score plays.
            const int clefX = staff->barlineColumns.front() + 2 * staff->Space();
            const int middleLine = staff->lineRows[2];
            int left = 0, right = 0;
            ASSERT_TRUE(staff->MeasureBeforeLast(&left, &right));
            struct Row {
                const char* what;
                std::function<void()> step;
                bool opensItself { false };
            };
            std::optional<Control> grid;
            const auto inGrid = [&](int x, int row) {
                return std::pair { grid->rect.left + x,
                                   grid->rect.top + row * kPlayingRowHeight + kPlayingRowHeight / 2 };
            };
            const std::vector<Row> refused = {
                { "Delete on the selection", [&] { screen.Key("Delete"); } },
                { "Ctrl+X on the selection", [&] { screen.Key("Ctrl+X"); } },
                { "a right click on the clef", [&] { screen.Click(clefX, middleLine, 3); } },
                { "a right click in a measure", [&] { screen.Click((left + right) / 2, middleLine, 3); } },
                { "a note entered with the notes tool",
                  [&] {
                      person.ClickToolButton(kPlayingNotesTool);
                      screen.Click((left + right) / 2, middleLine);
                  } },
                { "Measures > Set Meter... chosen",
                  [&] {
                      const std::optional<Control> setMeter = person.ShowMenuItem({ "Measures", "Set Meter..." });
                      ASSERT_TRUE(setMeter);
                      EXPECT_FALSE(setMeter->enabled) << "Set Meter is offered while the score plays";
                      ASSERT_TRUE(person.CloseMenus());
                  },
                  true },
                { "the track list opened", [&] { ASSERT_TRUE(person.ChooseMenu({ "Window", "Tracks Window" })); },
                  true },
                { "Setup Track from the track list",
                  [&] {
                      grid = TrackGrid(person);
                      ASSERT_TRUE(grid);
                      const auto [x, y] = inGrid(kNumberX, 0);
                      screen.DoubleClick(x, y);
                  } },
                { "the first track dragged onto the second row",
                  [&] {
                      const auto [x, y] = inGrid(kNumberX, 0);
                      screen.MoveTo(x, y);
                      screen.Press();
                      for (int step = 1; step <= 4; ++step)
                          screen.MoveTo(x, y + step * kPlayingRowHeight / 4);
                      screen.Release();
                  } },
                // No entry opens on the cell, so what is typed shows nowhere there (Return is left out: it is the
                // score's Stop key when no entry takes it).
                { "two voices typed into the track list",
                  [&] {
                      const auto [x, y] = inGrid(kVoicesX, 0);
                      const ScreenRect cell { x - 12, y - 6, x + 12, y + 6 };
                      const Picture before = person.Look(cell);
                      screen.Click(x, y);
                      screen.Type("2");
                      EXPECT_FALSE(screen.WaitUntil([&] { return person.Look(cell) != before; }, kNoWindow,
                                                    "an entry in the voices cell"))
                          << "the voices cell took an entry";
                  } },
            };
            for (const Row& row : refused) {
                const std::set<uint64_t> before = WindowIds(screen);
                row.step();
                if (::testing::Test::HasFatalFailure())
                    return;
                // A step that opens a window or a menu itself is judged by what it shows.
                if (!row.opensItself) {
                    EXPECT_FALSE(NewWindowCame(person, before, kNoWindow)) << row.what << " opened a window";
                }
                // The step met the score playing.
                EXPECT_TRUE(ShowsPressed(person.Look(play->rect))) << "not playing after " << row.what;
            }

            // Mute acts at once: its mark shows.
            const auto [muteX, muteY] = inGrid(kMuteX, 1);
            const Picture unmuted = person.Look(ScreenRect { muteX - 6, muteY - 6, muteX + 6, muteY + 6 });
            screen.Click(muteX, muteY);
            EXPECT_TRUE(screen.WaitUntil(
                [&] { return person.Look(ScreenRect { muteX - 6, muteY - 6, muteX + 6, muteY + 6 }) != unmuted; },
                kReaction, "the mute mark"));
            EXPECT_TRUE(person.SaveFrameShot("scenario-playing-edits.png"));

            EXPECT_TRUE(ShowsPressed(person.Look(play->rect))) << "not playing after the mute";
            const std::optional<Control> stop = person.ChildWithId(frame->id, kPlayingStopButton);
            ASSERT_TRUE(stop);
            screen.Click(stop->rect.CenterX(), stop->rect.CenterY());
            ASSERT_TRUE(screen.WaitUntil([&] { return ShowsRaised(person.Look(play->rect)); }, kReaction,
                                         "the Play button raised after Stop"));
            sends = VirtualMidiSends();

            // Back to the score, which File > Save saves.
            screen.Click(page->rect.left + 10, page->rect.bottom - 10);
            ASSERT_TRUE(person.ChooseMenu({ "File", "Save" }));
            EXPECT_TRUE(screen.WaitUntil(
                [&] {
                    const std::vector<std::vector<uint8_t>> tracks = SavedTracks(saved);
                    return tracks.size() == 2 && (tracks[1][TrackRecord::kStaffFlags] & TrackRecord::kMuted) != 0;
                },
                kReaction, "the saved score to hold the mute"));

            // Stopped, the same right click on the clef edits again: the way refused above was a live one.
            const std::set<uint64_t> before = WindowIds(screen);
            screen.Click(clefX, middleLine, 3);
            EXPECT_TRUE(NewWindowCame(person, before, kReaction)) << "a right click on the clef opens its edit";
        },
        [](const fs::path& folder) {
            const std::vector<uint8_t> midi = SlowScore();
            std::ofstream(folder / "slow.mid", std::ios::binary)
                .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
        });
    unsetenv("BREVANO_MIDI");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(keysBefore.empty());
    EXPECT_EQ(SavedNoteKeys(saved), keysBefore) << "the notes changed while the score played";
    const std::vector<std::vector<uint8_t>> tracks = SavedTracks(saved);
    ASSERT_EQ(tracks.size(), 2u);
    ASSERT_EQ(tracksBefore.size(), 2u);
    EXPECT_TRUE(tracks[1][TrackRecord::kStaffFlags] & TrackRecord::kMuted) << "the mute did not act";
    // Beyond the mute, and the plays marks it works out again, the tracks are as they were: none moved, none
    // given more voices.
    const auto withoutMarks = [](std::vector<uint8_t> track) {
        track[TrackRecord::kStaffFlags] &= static_cast<uint8_t>(~(TrackRecord::kMuted | TrackRecord::kPlays));
        return track;
    };
    EXPECT_EQ(withoutMarks(tracks[0]), withoutMarks(tracksBefore[0])) << "the first track moved or changed";
    EXPECT_EQ(withoutMarks(tracks[1]), withoutMarks(tracksBefore[1])) << "the second track moved or changed";
    EXPECT_GE(NoteOnsSent(sends), 2u) << "both tracks' first notes heard";
    EXPECT_EQ(NotesLeftSounding(sends), std::vector<std::string> {}) << "notes left sounding after Stop";
}

} // namespace
} // namespace scenario
