// Seeded random edit sequences with edits in the score's other windows among the steps: notes drawn, dragged,
// copied, lengthened and erased in the piano roll, strokes of its controller lane, tracks moved and set up from the
// track list. Every step keeps the score sound and its file readable, Undo and Redo give back each file exactly, a
// step changes the bytes, and the modified mark follows the last save. BREVANO_RANDOM_TOOL_WINDOW_EDITS sets how
// many sequences the shards run (from seed BREVANO_RANDOM_EDIT_FIRST, 1); BREVANO_RANDOM_EDIT_SEED runs one seed.
#include "tests/app/ScoreWindowSupport.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "foundation/ResString.h"
#include "tests/edit/RandomEditSequence.h"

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
    std::string Run(uint32_t seed, std::set<Edit>* stepped = nullptr)
    {
        fixture::RandomEditSequence sequence(seed, fixture::RandomEditSequence::AllCommands(), app->docTemplate, {});
        sequence.SetToolWindowEdits(fixture::RandomEditSequence::AllToolWindowEdits());
        std::string failure = sequence.Run(kToolWindowSteps);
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
    for (Edit kind : fixture::RandomEditSequence::AllToolWindowEdits()) {
        EXPECT_EQ(stepped.count(kind), 1u) << fixture::RandomEditSequence::Name(kind) << " never took a step";
    }
}

} // namespace toolwindowedits
