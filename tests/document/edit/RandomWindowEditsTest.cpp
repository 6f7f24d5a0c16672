// Seeded random edit sequences with edits in the score's other windows among the steps: notes drawn, dragged,
// copied, lengthened and erased in the piano roll, strokes of its controller lane, tracks moved and set up from the
// track list, its cells changed, lines of lyrics typed and placed from the Lyrics window, and keys typed in the Step
// Input window. Every step keeps the score sound and its file readable, Undo and Redo give back each file exactly, a
// step changes the bytes, and the modified mark follows the last save. BREVANO_RANDOM_TOOL_WINDOW_EDITS sets how many sequences the shards run (from
// seed BREVANO_RANDOM_EDIT_FIRST, 1); BREVANO_RANDOM_EDIT_SEED runs one seed.
#include "tests/app/ScoreWindowSupport.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "foundation/ResString.h"
#include "tests/document/edit/RandomEditSequence.h"

namespace toolwindowedits {

using Edit = fixture::RandomEditSequence::ToolWindowEdit;

uint32_t SettingFromEnvironment(const char* name, uint32_t fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

constexpr int kToolWindowSteps = 40;
// A sequence in a window with its other windows takes twenty to fifty seconds on a busy core: one seed a shard.
// Seed 2 found a controller-lane stroke over a stretch without notes taking an Undo step that changed nothing.
constexpr uint32_t kToolWindowShards = 8;
constexpr uint32_t kToolWindowSeedsPerShard = 1;

class RandomToolWindowKinds : public scorewin::ScoreWindowTest {
protected:
    void SetUp() override
    {
        scorewin::ScoreWindowTest::SetUp();
        RegisterStringTable();
    }
    // A sequence over every command (those left out of the default mix too: these seeds were found with them), the
    // page's own mouse edits left to the other sequences.
    std::string Run(uint32_t seed, std::set<Edit>* stepped = nullptr,
                    const std::vector<Edit>& kinds = fixture::RandomEditSequence::FirstToolWindowEdits(),
                    bool lyrics = false, int steps = kToolWindowSteps)
    {
        fixture::RandomEditSequence sequence(seed, fixture::RandomEditSequence::AllCommands(), app->docTemplate, {});
        sequence.SetToolWindowEdits(kinds);
        sequence.SetLyrics(lyrics);
        std::string failure = sequence.Run(steps);
        if (stepped != nullptr) {
            stepped->insert(sequence.ToolWindowStepped().begin(), sequence.ToolWindowStepped().end());
        }
        return failure;
    }
};

class RandomToolWindowEdits : public RandomToolWindowKinds, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RandomToolWindowEdits, EveryStepKeepsTheScoreAndUndoGivesBackEveryFileExactly)
{
    const uint32_t one = SettingFromEnvironment("BREVANO_RANDOM_EDIT_SEED", 0);
    if (one != 0) {
        if (GetParam() == 0) {
            EXPECT_EQ(Run(one), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << one;
        }
        return;
    }
    const uint32_t total =
        SettingFromEnvironment("BREVANO_RANDOM_TOOL_WINDOW_EDITS", kToolWindowShards * kToolWindowSeedsPerShard);
    const uint32_t per = (total + kToolWindowShards - 1) / kToolWindowShards;
    const uint32_t start = SettingFromEnvironment("BREVANO_RANDOM_EDIT_FIRST", 1);
    const uint32_t first = start + GetParam() * per;
    const uint32_t last = std::min(first + per, start + total) - 1;
    for (uint32_t seed = first; seed <= last; ++seed) {
        ASSERT_EQ(Run(seed), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomToolWindowEdits, ::testing::Range(0U, kToolWindowShards));

// Seed 13 (past the default run's) meets every kind of edit taking a step.
TEST_F(RandomToolWindowKinds, EveryKindOfEditTakesAStep)
{
    std::set<Edit> stepped;
    ASSERT_EQ(Run(13, &stepped), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=13";
    for (Edit kind : fixture::RandomEditSequence::FirstToolWindowEdits()) {
        EXPECT_EQ(stepped.count(kind), 1u) << fixture::RandomEditSequence::Name(kind) << " never took a step";
    }
}

// The same with the track list's cells and the Lyrics window among the edits (the scores of even seeds carry lyrics):
// mute and solo, volume, pan and patch typed or chosen, channel and port chosen, the stem stepped, the voice count
// typed or the voices shown apart; lines of lyrics inserted, typed, applied and deleted. The cells and a typed line
// change the file on no Undo step, so besides the checks above the modified mark must follow each of them.
// BREVANO_RANDOM_EVERY_WINDOW_EDITS sets how many sequences the shards run (from seed BREVANO_RANDOM_EDIT_FIRST, 1).
constexpr uint32_t kTrackCellShards = 2;

class RandomEveryWindowEdit : public RandomToolWindowKinds, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RandomEveryWindowEdit, EveryStepKeepsTheScoreAndTheModifiedMarkFollowsTheBytes)
{
    const auto& every = fixture::RandomEditSequence::DefaultToolWindowEdits();
    const uint32_t one = SettingFromEnvironment("BREVANO_RANDOM_EDIT_SEED", 0);
    if (one != 0) {
        if (GetParam() == 0) {
            EXPECT_EQ(Run(one, nullptr, every, one % 2 == 0), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << one;
        }
        return;
    }
    const uint32_t total = SettingFromEnvironment("BREVANO_RANDOM_EVERY_WINDOW_EDITS", kTrackCellShards);
    const uint32_t per = (total + kTrackCellShards - 1) / kTrackCellShards;
    const uint32_t start = SettingFromEnvironment("BREVANO_RANDOM_EDIT_FIRST", 1);
    const uint32_t first = start + GetParam() * per;
    const uint32_t last = std::min(first + per, start + total) - 1;
    for (uint32_t seed = first; seed <= last; ++seed) {
        ASSERT_EQ(Run(seed, nullptr, every, seed % 2 == 0), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEveryWindowEdit, ::testing::Range(0U, kTrackCellShards));

// A seed whose sequence, drawing only the track list's cells and the Lyrics window among the commands, has every
// cell change the file at least once and the window take a step: an edit the clicks never reach would otherwise pass
// unseen. (The port cell's pop-up offers the output ports of the machine; with none there is nothing to
// choose, but the click and what follows it still run.)
TEST_F(RandomToolWindowKinds, EveryTrackCellAndTheLyricsWindowChangeTheFile)
{
    constexpr uint32_t kSeed = 3;
    std::vector<Edit> cells;
    for (Edit kind : fixture::RandomEditSequence::AllToolWindowEdits()) {
        if (fixture::RandomEditSequence::IsTrackSetting(kind)) {
            cells.push_back(kind);
        }
    }
    // The window's edits have several parts (insert, type, apply, delete): drawn as often as three cells.
    cells.insert(cells.end(), 3, Edit::Lyrics);
    std::set<Edit> changed;
    // Longer than the shards' sequences: twelve draws share half the steps.
    ASSERT_EQ(Run(kSeed, &changed, cells, false, 3 * kToolWindowSteps), "")
        << "repeat with BREVANO_RANDOM_EDIT_SEED=" << kSeed;
    for (Edit kind : std::set<Edit>(cells.begin(), cells.end())) {
        if (kind != Edit::TrackPort) {
            EXPECT_EQ(changed.count(kind), 1u) << fixture::RandomEditSequence::Name(kind) << " never changed the file";
        }
    }
}

// The seeds that found a fault, each replayed with the kinds drawn when it was found: a lyric line typed for verse 7
// came back from the file as verse 3 (the track list's cells and the Lyrics window); Duplicate Previous of the Step
// Input window over a measure that held the same already took an Undo step that changed nothing (with the Step
// Input window as well, each window drawn as often as three cells); a line typed shorter than it was left the items
// of the syllables gone to the next drawing, inside Enharmonic, whose Undo did not give them back (every default
// edit of that time, a score with lyrics); Enter typed in the Step Input window respaced a measure whose first note
// was tied from the measure before, and Undo left the tie's end where the step had moved it (the cells and both
// windows, a longer run).
TEST_F(RandomToolWindowKinds, TheSeedsThatFoundAFaultRunClean)
{
    std::vector<Edit> cells;
    for (Edit kind : fixture::RandomEditSequence::AllToolWindowEdits()) {
        if (fixture::RandomEditSequence::IsTrackSetting(kind)) {
            cells.push_back(kind);
        }
    }
    std::vector<Edit> withLyrics = cells;
    withLyrics.push_back(Edit::Lyrics);
    std::vector<Edit> withSteps = cells;
    withSteps.insert(withSteps.end(), 3, Edit::Lyrics);
    withSteps.insert(withSteps.end(), 3, Edit::StepInput);
    // The default kinds before the Step Input window joined them.
    std::vector<Edit> beforeSteps;
    for (Edit kind : fixture::RandomEditSequence::DefaultToolWindowEdits()) {
        if (kind != Edit::StepInput) {
            beforeSteps.push_back(kind);
        }
    }
    const struct {
        const char* fault;
        uint32_t seed;
        const std::vector<Edit>& kinds;
        bool lyrics;
        int steps;
    } seeds[] = {
        { "a lyric line's verse read back as another", 3, withLyrics, false, kToolWindowSteps },
        { "Duplicate Previous onto the same notes took an empty step", 3, withSteps, false, kToolWindowSteps },
        { "a line typed shorter left its items to be let go by the next edit's drawing", 14, beforeSteps, true,
          kToolWindowSteps },
        { "a step moving a note tied from the measure before, Undo", 7, withSteps, false, 3 * kToolWindowSteps },
    };
    for (const auto& found : seeds) {
        EXPECT_EQ(Run(found.seed, nullptr, found.kinds, found.lyrics, found.steps), "") << found.fault;
    }
}

} // namespace toolwindowedits
