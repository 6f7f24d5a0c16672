// A chord symbol and a dynamic placed by a plain click (no drag) land at the beat the person clicked: the saved
// record's time is that beat's and its place on the measure's scale is where the pointer was, not the measure's end
// over its barline. Undo takes each away again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/LittleEndian.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kClickedBeatDynamicsTool = 904;
// The chord palette's grid is its window's first pane; its cells are 100 x 60.
constexpr int kClickedBeatChordGrid = 0xE900;
constexpr int kClickedBeatChordCell = 60;
// A new score's measures are in 4/4: a quarter is 480 ticks, the measure's place scale runs 0 to 1024.
constexpr int kClickedBeatQuarter = 480;
constexpr int kClickedBeatMeasureEnd = 1023;

// Where a saved item stands: its time and its place on the measure's scale.
struct ClickedBeatPlace {
    int time;
    int position;
};

std::vector<ClickedBeatPlace> SavedPlaces(const fs::path& file, uint8_t type)
{
    std::vector<ClickedBeatPlace> places;
    for (const std::vector<uint8_t>& record : SavedTrackItems(file, type))
        if (record.size() >= static_cast<size_t>(BarItemRecord::kHeaderSize))
            places.push_back({ LoadU16(record.data() + BarItemRecord::kTime), LoadU16(record.data() + BarItemRecord::kPos) });
    return places;
}

// The point three eighths into the measure: inside its second beat, whatever the measure's margins.
int SecondBeatX(int left, int right)
{
    return left + (right - left) * 3 / 8;
}

void ExpectAtSecondBeat(const std::vector<ClickedBeatPlace>& places, const fs::path& file)
{
    ASSERT_EQ(places.size(), 1u) << "one item in " << file;
    const ClickedBeatPlace& at = places.front();
    EXPECT_GE(at.time, kClickedBeatQuarter) << "the second beat's time, not the first's";
    EXPECT_LT(at.time, 2 * kClickedBeatQuarter) << "the second beat's time";
    EXPECT_LT(at.position, kClickedBeatMeasureEnd * 5 / 8) << "where the pointer was, not the measure's end";
    EXPECT_GT(at.position, kClickedBeatMeasureEnd / 8) << "where the pointer was, not the measure's start";
}

bool ScoreShowsChanged(Person& person)
{
    return person.Screen().WaitUntil(
        [&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; }, kReaction,
        "the score to show it was changed");
}

TEST(ClickedBeatScenario, AChordSymbolClickedOnTheSecondBeat_IsSavedAtThatBeat)
{
    fs::path placed;
    fs::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        const Control page = panes.front();
        ASSERT_TRUE(person.WaitForFirstStaff(page));
        ASSERT_TRUE(person.ChooseMenu({ "Window", "Chords Window" }));
        // The palette's grid, among the frame's children: its first chord clicked makes the chord tool current.
        std::optional<Control> window, grid;
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                for (const Control& c : person.InsideFrameWindow("Chord Input", &window))
                    if (c.id == kClickedBeatChordGrid)
                        grid = c;
                return grid.has_value();
            },
            kReaction, "the chord palette's grid"));
        const Picture unchosen = person.Look(grid->rect);
        screen.Click(grid->rect.left + kClickedBeatChordCell / 2, grid->rect.top + kClickedBeatChordCell / 2);
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(grid->rect) != unchosen; }, kReaction,
                                     "the clicked chord shown chosen"));
        // The score's window is brought forward by a click on its page first.
        const Picture behind = person.Look(page.rect);
        screen.Click(page.rect.left + 10, page.rect.bottom - 10);
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(page.rect) != behind; }, kReaction,
                                     "the score's window in front of the palette"));
        // The palette opens where it covers no score window; should it cover the page, the staff is found below it.
        const bool covers = window->rect.left < page.rect.right && page.rect.left < window->rect.right &&
                            window->rect.top < page.rect.bottom && page.rect.top < window->rect.bottom;
        const ScreenRect below { page.rect.left, covers ? window->rect.bottom + 30 : page.rect.top, page.rect.right,
                                 page.rect.bottom };
        const std::optional<StaffOnScreen> staff = FirstStaff(person.Look(below), below);
        int left = 0, right = 0;
        ASSERT_TRUE(staff && staff->MeasureBeforeLast(&left, &right)) << "a staff below the palette";
        Picture before;
        ASSERT_TRUE(person.WaitUntilSettled(page.rect, &before));
        screen.Click(SecondBeatX(left, right), staff->lineRows[0] - 2 * staff->Space());
        ASSERT_TRUE(ScoreShowsChanged(person));
        person.SaveFrameShot("scenario-chord-second-beat.png");
        placed = person.SaveAs("chord-second-beat");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return AlikeButForTheCursor(person.Look(page.rect), before); }, kReaction,
                                     "the page as it was before the chord symbol"));
        undone = person.SaveAs("chord-undone");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(placed.empty());
    ASSERT_FALSE(undone.empty());
    ExpectAtSecondBeat(SavedPlaces(placed, kChordItem), placed);
    EXPECT_TRUE(SavedPlaces(undone, kChordItem).empty()) << "Undo leaves no chord symbol in " << undone;
}

TEST(ClickedBeatScenario, ADynamicClickedOnTheSecondBeat_IsSavedAtThatBeat)
{
    fs::path placed;
    fs::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        const Control page = panes.front();
        const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(page);
        int left = 0, right = 0;
        ASSERT_TRUE(staff && staff->MeasureBeforeLast(&left, &right));
        // The dynamics tool with its palette's first mark, as a new program run starts it.
        ASSERT_TRUE(person.ClickToolButton(kClickedBeatDynamicsTool)) << "the main tool bar's Dynamics button";
        Picture before;
        ASSERT_TRUE(person.WaitUntilSettled(page.rect, &before));
        screen.Click(SecondBeatX(left, right), staff->lineRows[4] + 3 * staff->Space());
        ASSERT_TRUE(ScoreShowsChanged(person));
        person.SaveFrameShot("scenario-dynamic-second-beat.png");
        placed = person.SaveAs("dynamic-second-beat");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return AlikeButForTheCursor(person.Look(page.rect), before); }, kReaction,
                                     "the page as it was before the dynamic"));
        undone = person.SaveAs("dynamic-undone");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(placed.empty());
    ASSERT_FALSE(undone.empty());
    ExpectAtSecondBeat(SavedPlaces(placed, kDynamicItem), placed);
    EXPECT_TRUE(SavedPlaces(undone, kDynamicItem).empty()) << "Undo leaves no dynamic in " << undone;
}

} // namespace
} // namespace scenario
