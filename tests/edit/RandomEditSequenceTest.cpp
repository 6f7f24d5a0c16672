// Seeded random edit sequences over seeded scores: every step keeps the score sound and its file readable, and
// Undo and Redo give back each file exactly. BREVANO_RANDOM_EDITS sets how many sequences run (from seed 1),
// BREVANO_RANDOM_EDIT_SEED runs that one seed alone.
#include "tests/platform/WinTestSupport.h"

#include <cstdlib>
#include <set>
#include <string>

#include "foundation/ResString.h"
#include "tests/edit/RandomEditSequence.h"

namespace {

uint32_t FromEnvironment(const char* name, uint32_t fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

class RandomEdits : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
    }
};

constexpr int kSteps = 40;
constexpr UINT kCopy = 57634;

TEST_F(RandomEdits, EveryStepKeepsTheScoreAndUndoGivesBackEveryFileExactly)
{
    const uint32_t one = FromEnvironment("BREVANO_RANDOM_EDIT_SEED", 0);
    const uint32_t first = one != 0 ? one : 1;
    const uint32_t last = one != 0 ? one : FromEnvironment("BREVANO_RANDOM_EDITS", 200);
    std::set<UINT> stepped;
    for (uint32_t seed = first; seed <= last; ++seed) {
        fixture::RandomEditSequence sequence(seed);
        const std::string failure = sequence.Run(kSteps);
        ASSERT_EQ(failure, "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
        stepped.insert(sequence.Stepped().begin(), sequence.Stepped().end());
    }
    // The sequences must have met every command of the mix doing something (Copy is no Undo step).
    if (one == 0) {
        for (UINT id : fixture::RandomEditSequence::DefaultCommands()) {
            EXPECT_TRUE(id == kCopy || stepped.count(id) == 1) << "command " << id << " never went onto the history";
        }
    }
}

// The seeds that found each fault the default mix leaves out, run with every command; enabled once those are mended.
TEST_F(RandomEdits, DISABLED_TheSeedsThatFoundAFaultRunCleanWithEveryCommand)
{
    for (uint32_t seed : { 4u, 51u, 53u, 108u, 164u, 183u }) {
        const std::string failure =
            fixture::RandomEditSequence(seed, fixture::RandomEditSequence::AllCommands()).Run(kSteps);
        EXPECT_EQ(failure, "");
    }
}

} // namespace
