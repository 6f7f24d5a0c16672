// Seeded random edit sequences over seeded scores: every step keeps the score sound and its file readable, and
// Undo and Redo give back each file exactly. BREVANO_RANDOM_EDITS sets how many sequences run,
// BREVANO_RANDOM_MOUSE_EDITS how many of those in a score window (slower: every edit repaints its page), both from
// seed BREVANO_RANDOM_EDIT_FIRST (1); BREVANO_RANDOM_EDIT_SEED runs that one seed alone.
#include "tests/app/ScoreWindowSupport.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edit/CAddAcciTask.h"
#include "edit/CNotateAsTask.h"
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
constexpr UINT kSequenceCopy = 57634;
constexpr UINT kSequenceFirstVoice = 35900;

// The seeds to run: [first, last].
std::pair<uint32_t, uint32_t> Seeds(const char* countName, uint32_t count)
{
    const uint32_t one = FromEnvironment("BREVANO_RANDOM_EDIT_SEED", 0);
    if (one != 0) {
        return { one, one };
    }
    const uint32_t first = FromEnvironment("BREVANO_RANDOM_EDIT_FIRST", 1);
    return { first, first + FromEnvironment(countName, count) - 1 };
}

TEST_F(RandomEdits, EveryStepKeepsTheScoreAndUndoGivesBackEveryFileExactly)
{
    const uint32_t one = FromEnvironment("BREVANO_RANDOM_EDIT_SEED", 0);
    const auto [first, last] = Seeds("BREVANO_RANDOM_EDITS", 200);
    std::set<UINT> stepped;
    for (uint32_t seed = first; seed <= last; ++seed) {
        fixture::RandomEditSequence sequence(seed);
        const std::string failure = sequence.Run(kSteps);
        ASSERT_EQ(failure, "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
        stepped.insert(sequence.Stepped().begin(), sequence.Stepped().end());
    }
    // The sequences must have met every command of the mix doing something (Copy is no Undo step). Set to Voice 1
    // never can: the cursor stays in the first voice, the walk visits only the cursor's voice, and a command that
    // changes nothing takes no step.
    if (one == 0) {
        for (UINT id : fixture::RandomEditSequence::DefaultCommands()) {
            EXPECT_TRUE(id == kSequenceCopy || id == kSequenceFirstVoice || stepped.count(id) == 1)
                << "command " << id << " never went onto the history";
        }
    }
}

// The same sequences on a score in a score window, with edits made with the mouse on its page panes among the
// steps: notes entered and erased by clicks, notes dragged sideways, up and down and copied with Ctrl, dynamics
// dragged.
class RandomMouseEdits : public scorewin::ScoreWindowTest {};

TEST_F(RandomMouseEdits, EveryMouseEditKeepsTheScoreAndUndoGivesBackEveryFileExactly)
{
    const uint32_t one = FromEnvironment("BREVANO_RANDOM_EDIT_SEED", 0);
    const auto [first, last] = Seeds("BREVANO_RANDOM_MOUSE_EDITS", 5);
    using Mouse = fixture::RandomEditSequence::Mouse;
    std::set<Mouse> stepped;
    for (uint32_t seed = first; seed <= last; ++seed) {
        fixture::RandomEditSequence sequence(seed, fixture::RandomEditSequence::DefaultCommands(), app->docTemplate);
        const std::string failure = sequence.Run(kSteps);
        ASSERT_EQ(failure, "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
        stepped.insert(sequence.MouseStepped().begin(), sequence.MouseStepped().end());
    }
    if (one == 0) {
        for (Mouse kind : fixture::RandomEditSequence::DefaultMouseEdits()) {
            EXPECT_EQ(stepped.count(kind), 1u)
                << fixture::RandomEditSequence::Name(kind) << " never went onto the history";
        }
    }
}

// The same sequences on scores that also carry lyrics, in a score window (where the syllables are measured as they
// are drawn) and without one: BREVANO_RANDOM_LYRIC_EDITS sequences of each.
TEST_F(RandomMouseEdits, WithLyricsEveryStepKeepsTheScoreAndUndoGivesBackEveryFileExactly)
{
    const auto [first, last] = Seeds("BREVANO_RANDOM_LYRIC_EDITS", 2);
    for (uint32_t seed = first; seed <= last; ++seed) {
        for (CDocTemplate* window :
             { static_cast<CDocTemplate*>(nullptr), static_cast<CDocTemplate*>(app->docTemplate) }) {
            fixture::RandomEditSequence sequence(seed, fixture::RandomEditSequence::DefaultCommands(), window);
            sequence.SetLyrics(true);
            ASSERT_EQ(sequence.Run(kSteps), "")
                << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed << (window != nullptr ? " in a window" : "");
        }
    }
}

// Seeds that once showed a fault of a command now in the mix, each run with the mix it was found with: every
// command but those listed (a mix of its own, so that what other commands join or leave does not change the run).
TEST_F(RandomEdits, TheSeedsThatFoundAMendedFaultRunClean)
{
    constexpr UINT kPaste = 57637;
    constexpr UINT kCut = 57635;
    constexpr UINT kPrevTrack = 35602;
    constexpr UINT kNextTrack = 35603;
    constexpr UINT kShowStem = 35505;
    // Commands that joined the mix after these seeds were found: left out, so each seed makes its own run again.
    const std::vector<UINT> later { CNotateAsTask::kCueNotesCommand,     CNotateAsTask::kTrillCommand,
                                    CNotateAsTask::kTurnCommand,         CNotateAsTask::kArpeggioCommand,
                                    CNotateAsTask::kSwingEighthsCommand, CAddAcciTask::kSharpCommand,
                                    CAddAcciTask::kNaturalCommand };
    struct Case {
        uint32_t seed;
        std::vector<UINT> without;
        const char* fault;
    };
    const Case cases[] = {
        { 282,
          { kPaste, kPrevTrack, kNextTrack, kShowStem, 1003, 1004, 1005, kCut },
          "Delete Beams purging a beam Hide Stem left removed took no Undo step" },
        { 1193, { kPaste, kPrevTrack, kNextTrack, kShowStem }, "Delete Beams changed the file without an Undo step" },
        { 1333, { kPaste, kPrevTrack, kNextTrack, kShowStem }, "Delete Beams changed the file without an Undo step" },
        { 530,
          { kPaste, kPrevTrack, kNextTrack, kShowStem },
          "Undo of a note value left another track of the measure other than before" },
    };
    for (const Case& c : cases) {
        std::vector<UINT> mix;
        for (UINT id : fixture::RandomEditSequence::AllCommands()) {
            if (std::find(c.without.begin(), c.without.end(), id) == c.without.end() &&
                std::find(later.begin(), later.end(), id) == later.end()) {
                mix.push_back(id);
            }
        }
        EXPECT_EQ(fixture::RandomEditSequence(c.seed, mix).Run(kSteps), "") << c.fault;
    }
    // Found after the commands above had joined, with both Move to Track commands in and three note values, Cut and
    // Delete Beams out: To Rest over a measure that held a note flagged beamed without a beam cleared the flag in a
    // track outside the selection, unsaved.
    constexpr UINT kDeleteBeams = 35101;
    const std::vector<UINT> without { kShowStem, 1003, 1004, 1005, kCut, kDeleteBeams };
    std::vector<UINT> mix;
    for (UINT id : fixture::RandomEditSequence::AllCommands()) {
        if (std::find(without.begin(), without.end(), id) == without.end()) {
            mix.push_back(id);
        }
    }
    EXPECT_EQ(fixture::RandomEditSequence(642, mix).Run(kSteps), "") << "To Rest, Undo after Move to Previous Track";
    // Found with every command but Show Stem: Sharp on a head a tie from the measure before ends on, the head
    // without its tie-end mark; the tie's look-up gave it the new pitch before its measure was saved.
    std::vector<UINT> allButShowStem;
    for (UINT id : fixture::RandomEditSequence::AllCommands()) {
        if (id != kShowStem) {
            allButShowStem.push_back(id);
        }
    }
    EXPECT_EQ(fixture::RandomEditSequence(1600, allButShowStem).Run(kSteps), "") << "Sharp, Undo";
}

// The seeds that found faults the default mix once left out, run with every command (or every one but Insert and
// Delete Measures, the mix the seed found its fault with).
TEST_F(RandomEdits, TheSeedsThatFoundAFaultRunCleanWithEveryCommand)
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

// The seeds that found a fault of a mouse edit, run with every kind.
TEST_F(RandomMouseEdits, TheSeedsThatFoundAFaultRunCleanWithEveryMouseEdit)
{
    struct Case {
        uint32_t seed;
        const char* fault;
    };
    const Case cases[] = {
        { 24, "a slur's handle dragged up (pressed on its note), Undo: the end measure was not saved" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixture::RandomEditSequence(c.seed, fixture::RandomEditSequence::DefaultCommands(), app->docTemplate,
                                              fixture::RandomEditSequence::AllMouseEdits())
                      .Run(kSteps),
                  "")
            << c.fault;
    }
}

} // namespace
