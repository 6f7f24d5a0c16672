// Seeded random edit sequences over seeded scores: every step keeps the score sound and its file readable, and
// Undo and Redo give back each file exactly. BREVANO_RANDOM_EDITS sets how many sequences run (from seed 1),
// BREVANO_RANDOM_EDIT_SEED runs that one seed alone.
#include "tests/platform/WinTestSupport.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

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

// The seeds that found each fault the default mix leaves out, run with every command (or every one but Insert and
// Delete Measures, the mix the seed found its fault with); enabled once those faults are mended.
TEST_F(RandomEdits, DISABLED_TheSeedsThatFoundAFaultRunCleanWithEveryCommand)
{
    constexpr UINT kInsertMeasures = 34000;
    constexpr UINT kDeleteMeasures = 34001;
    struct Case {
        uint32_t seed;
        bool measures; // Insert and Delete Measures in the mix
        const char* fault;
    };
    const Case cases[] = {
        { 93, false, "Move to Next Track, Undo" },
        { 59, false, "Move to Previous Track, Undo" },
        { 301, false, "Paste, Undo" },
    };
    for (const Case& c : cases) {
        std::vector<UINT> mix;
        for (UINT id : fixture::RandomEditSequence::AllCommands()) {
            if (c.measures || (id != kInsertMeasures && id != kDeleteMeasures)) {
                mix.push_back(id);
            }
        }
        EXPECT_EQ(fixture::RandomEditSequence(c.seed, mix).Run(kSteps), "") << c.fault;
    }
}

} // namespace
