// Seeded random edit sequences over seeded scores: every step keeps the score sound and its file readable, and
// Undo and Redo give back each file exactly. BREVANO_RANDOM_EDITS sets how many sequences the shards run,
// BREVANO_RANDOM_MOUSE_EDITS how many of those in a score window (slower: every edit repaints its page), both from
// seed BREVANO_RANDOM_EDIT_FIRST (1); BREVANO_RANDOM_EDIT_SEED runs that one seed alone.
#include "tests/app/ScoreWindowSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edit/CAddAcciTask.h"
#include "edit/CNotateAsTask.h"
#include "foundation/CommandIds.h"
#include "foundation/ResString.h"
#include "tests/document/edit/RandomEditSequence.h"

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
constexpr UINT kSequenceShowStem = 35505;

// The commands that joined every-command mixes after the seeds below were found with them: left out when those
// seeds run again, so each takes the steps that found its fault.
std::vector<UINT> WithoutLaterCommands(const std::vector<UINT>& mix)
{
    const std::vector<UINT> later { Cmd::kPasteSpecial, Cmd::kMidiData, Cmd::kTitlePage };
    std::vector<UINT> kept;
    for (UINT id : mix) {
        if (std::find(later.begin(), later.end(), id) == later.end()) {
            kept.push_back(id);
        }
    }
    return kept;
}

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

// The window's sequences draw from the first mix: with every command, a Ctrl copy drag after them (seed 5) does not
// undo to the file from before, which is still to mend.
const std::vector<UINT>& WindowCommands()
{
    static const std::vector<UINT> commands = [] {
        std::vector<UINT> kept;
        for (UINT id : fixture::RandomEditSequence::FirstCommands()) {
            const auto& faulty = fixture::RandomEditSequence::FaultyCommands();
            if (std::find(faulty.begin(), faulty.end(), id) == faulty.end()) {
                kept.push_back(id);
            }
        }
        return kept;
    }();
    return commands;
}

// The default run is split into shards of kSeedsPerShard seeds, each a test of its own that ends within a minute on
// a busy core; BREVANO_RANDOM_EDITS sets how many seeds run in all (spread over the shards).
constexpr uint32_t kShards = 24;
constexpr uint32_t kSeedsPerShard = 25;

class RandomEditShards : public RandomEdits, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RandomEditShards, EveryStepKeepsTheScoreAndUndoGivesBackEveryFileExactly)
{
    const uint32_t one = FromEnvironment("BREVANO_RANDOM_EDIT_SEED", 0);
    if (one != 0 && GetParam() != 0) {
        GTEST_SKIP() << "one seed runs in the first shard";
    }
    const uint32_t total = FromEnvironment("BREVANO_RANDOM_EDITS", kShards * kSeedsPerShard);
    const uint32_t per = (total + kShards - 1) / kShards;
    const uint32_t first = FromEnvironment("BREVANO_RANDOM_EDIT_FIRST", 1) + GetParam() * per;
    const uint32_t last = one != 0 ? one : std::min(first + per, FromEnvironment("BREVANO_RANDOM_EDIT_FIRST", 1) + total) - 1;
    for (uint32_t seed = one != 0 ? one : first; seed <= last; ++seed) {
        fixture::RandomEditSequence sequence(seed);
        sequence.SetHiddenStems(true);
        const std::string failure = sequence.Run(kSteps);
        ASSERT_EQ(failure, "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditShards, ::testing::Range(0U, kShards));

// The seeded scores of the shards have a stem hidden in each track: Show Stem, which makes no step unless a selected
// stem is hidden, is met acting.
TEST_F(RandomEdits, ShowStemActsOnTheStemsTheSeededScoresHide)
{
    constexpr UINT kShowStem = 35505;
    const std::vector<UINT> mix { kShowStem, 35503, 57635, 57637 };
    bool acted = false;
    for (uint32_t seed = 1; seed <= 20 && !acted; ++seed) {
        fixture::RandomEditSequence sequence(seed, mix);
        sequence.SetHiddenStems(true);
        ASSERT_EQ(sequence.Run(kSteps), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
        acted = sequence.Stepped().count(kShowStem) == 1;
    }
    EXPECT_TRUE(acted) << "Show Stem never went onto the history";
}

// The commands of the first mix are met doing something in seeds 1-150 (Copy is no Undo step; Set to Voice 1
// never can act: the cursor stays in the first voice, the walk visits only the cursor's voice, and a command that
// changes nothing takes no step; Show Stem acts only on a hidden stem, and these scores hide none:
// ShowStemActsOnTheStemsTheSeededScoresHide sees it act). The larger mix is spread too thin over these seeds to
// meet each one. The seeds run in shards, each a test of its own that ends in well under a minute on a busy core;
// each shard checks the commands first met acting in its seeds, and every command of the mix is one shard's.
constexpr uint32_t kFirstMixShards = 10;
constexpr uint32_t kFirstMixSeedsPerShard = 15;

const std::vector<std::vector<UINT>>& FirstMetInShard()
{
    static const std::vector<std::vector<UINT>> met {
        { 1005,  1530,  1533,  32873, 33004, 34000, 34001, 34002, 34003, 35101, 35201, 35307, 35401,
          35402, 35500, 35501, 35602, 35603, 35700, 35703, 35704, 35705, 35709, 35901, 57635 },
        { 1003, 1004, 1022, 1531, 4908, 32874, 35300, 35400, 35503, 35702, 35706, 35707, 35708, 57632, 57637 },
        { 1024, 1532, 33005 },
        { 35403 },
        {},
        {},
        {},
        {},
        {},
        {},
    };
    return met;
}

class RandomFirstMixShards : public RandomEdits, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RandomFirstMixShards, TheSequencesMeetTheFirstMixActing)
{
    std::set<UINT> stepped;
    const uint32_t first = 1 + GetParam() * kFirstMixSeedsPerShard;
    for (uint32_t seed = first; seed < first + kFirstMixSeedsPerShard; ++seed) {
        fixture::RandomEditSequence sequence(seed, WindowCommands());
        ASSERT_EQ(sequence.Run(kSteps), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
        stepped.insert(sequence.Stepped().begin(), sequence.Stepped().end());
    }
    for (UINT id : FirstMetInShard()[GetParam()]) {
        EXPECT_EQ(stepped.count(id), 1u) << "command " << id << " never went onto the history";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomFirstMixShards, ::testing::Range(0U, kFirstMixShards));

TEST_F(RandomEdits, EveryCommandOfTheFirstMixIsMetInAShard)
{
    ASSERT_EQ(FirstMetInShard().size(), kFirstMixShards);
    for (UINT id : WindowCommands()) {
        bool listed = id == kSequenceCopy || id == kSequenceFirstVoice || id == kSequenceShowStem;
        for (const std::vector<UINT>& shard : FirstMetInShard()) {
            listed = listed || std::find(shard.begin(), shard.end(), id) != shard.end();
        }
        EXPECT_TRUE(listed) << "command " << id << " is met in no shard";
    }
}

// The tremolo commands, with the check that every note of a voice starts where the ones before it end: a tremolo
// between two notes makes each last half its written value, and the measure's later notes move up accordingly.
TEST_F(RandomEdits, TremolosKeepTheVoicesTimesWhole)
{
    constexpr UINT kCut = 57635;
    constexpr UINT kPaste = 57637;
    const std::vector<UINT> mix { 35202, 35203, 35204, 35205, kCut, kPaste, 35101 };
    std::set<UINT> stepped;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        fixture::RandomEditSequence sequence(seed, mix);
        sequence.SetCheckTimes(true);
        ASSERT_EQ(sequence.Run(kSteps), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
        stepped.insert(sequence.Stepped().begin(), sequence.Stepped().end());
    }
    for (UINT id : { 35202, 35203, 35204, 35205 }) {
        EXPECT_EQ(stepped.count(id), 1u) << "tremolo " << id << " never went onto the history";
    }
}

// The Tuplet command with the voices' times checked: seed 31 selects the notes of measures 6-7 of the first track
// and types 121 into the dialog's ratio field at step 10. The ratio stretches the notes so far that the voice runs
// past a measure's 16-bit times: the notes were left at wrapped times (39600, 47520, 55440, then 0), where the
// command must be refused with the score as it was.
TEST_F(RandomEdits, TupletsWithLargeTypedNumbersKeepTheVoicesTimesWhole)
{
    const UINT kTupletCommand = Cmd::kTuplet;
    fixture::RandomEditSequence sequence(31, { kTupletCommand });
    sequence.SetCheckTimes(true);
    EXPECT_EQ(sequence.Run(kSteps), "") << "Tuplet with 121 typed over two measures' notes";
    EXPECT_EQ(sequence.Stepped().count(kTupletCommand), 1u) << "the seed no longer makes a tuplet";
}

// With the voices' times checked as well, every command. Seeds 114 and 115 found Notes to Raw: the notes after a
// converted one keep their times (the raw note holds its place in the music), and re-timing the measure, which any
// later edit of it runs, gave the raw note no room and moved them up onto it.
TEST_F(RandomEdits, EveryCommandKeepsTheVoicesTimesWhole)
{
    for (uint32_t seed : { 114U, 115U }) {
        fixture::RandomEditSequence sequence(seed,
                                             WithoutLaterCommands(fixture::RandomEditSequence::DefaultCommands()));
        sequence.SetCheckTimes(true);
        EXPECT_EQ(sequence.Run(kSteps), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
    }
}

// Paste over triplets: a voice's gap of a triplet value (80 or 160 ticks) after the pasted notes was made up of
// plain values (60 + 15 of 80, 120 + 30 of 160), so the next note started 5 or 10 ticks past where they ended; the
// gap takes triplet rests. Seeds 4, 11 and 17 of a mix of the clipboard and tuplet commands, seed 60 of every command.
TEST_F(RandomEdits, PasteOverTupletsKeepsTheVoicesTimesWhole)
{
    const std::vector<UINT> clipboard { 57634, 57637, 57635, 35307, 35303, 57632 };
    for (const auto& [seed, mix] :
         { std::pair { 4U, clipboard }, std::pair { 11U, clipboard }, std::pair { 17U, clipboard },
           std::pair { 60U, WithoutLaterCommands(fixture::RandomEditSequence::DefaultCommands()) } }) {
        fixture::RandomEditSequence sequence(seed, mix);
        sequence.SetCheckTimes(true);
        EXPECT_EQ(sequence.Run(kSteps), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
    }
}

// The same sequences on a score in a score window, with edits made with the mouse on its page panes among the
// steps: notes entered and erased by clicks, notes dragged sideways, up and down and copied with Ctrl, dynamics
// dragged, the groups tool dragged from a note (ties, slurs, glissandos, tuplets, ottavas, pedals, brackets), the
// dynamics tool clicked (a dynamic) or dragged (a hairpin), the other items of the tracks (beams, ties, slurs,
// tuplets, hairpins, lyrics) clicked or dragged with Alt at times, texts typed with the text tool, expressions,
// font symbols, marks, note heads, chord symbols, clefs, barlines, repeats and endings placed with their tools, and
// the items of the measures (endings, repeats, texts) and the barlines clicked or dragged. Every edit repaints its
// page, so a window's sequence costs many times one without: the run is split into shards of a few seeds, each a
// test of its own that ends well within a minute on a busy core; BREVANO_RANDOM_MOUSE_EDITS sets how many seeds
// run in all (spread over the shards).
class RandomMouseEdits : public scorewin::ScoreWindowTest {};

constexpr uint32_t kMouseShards = 6;
constexpr uint32_t kMouseSeedsPerShard = 2;

class RandomMouseShards : public RandomMouseEdits, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RandomMouseShards, EveryMouseEditKeepsTheScoreAndUndoGivesBackEveryFileExactly)
{
    const uint32_t one = FromEnvironment("BREVANO_RANDOM_EDIT_SEED", 0);
    if (one != 0 && GetParam() != 0) {
        GTEST_SKIP() << "one seed runs in the first shard";
    }
    const uint32_t start = FromEnvironment("BREVANO_RANDOM_EDIT_FIRST", 1);
    const uint32_t total = FromEnvironment("BREVANO_RANDOM_MOUSE_EDITS", kMouseShards * kMouseSeedsPerShard);
    const uint32_t per = (total + kMouseShards - 1) / kMouseShards;
    const uint32_t first = one != 0 ? one : start + GetParam() * per;
    const uint32_t last = one != 0 ? one : std::min(first + per, start + total) - 1;
    for (uint32_t seed = first; seed <= last; ++seed) {
        fixture::RandomEditSequence sequence(seed, WindowCommands(), app->docTemplate);
        ASSERT_EQ(sequence.Run(kSteps), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMouseShards, ::testing::Range(0U, kMouseShards));

// Each kind of mouse edit, drawn alone among the commands, takes a step in one of the first seeds: a kind that
// never acts (its target never found, its tool never made current, its input never reaching the pane) would pass
// every check of the shards unseen.
class RandomMouseKinds : public RandomMouseEdits,
                         public ::testing::WithParamInterface<fixture::RandomEditSequence::Mouse> {};

TEST_P(RandomMouseKinds, TheKindTakesAStepAndKeepsTheScore)
{
    using Mouse = fixture::RandomEditSequence::Mouse;
    const Mouse kind = GetParam();
    // The seeded scores' measures hold no items of their own: the text tool places the system texts and rehearsal
    // marks that the measure item drag moves (besides the barlines).
    std::vector<Mouse> mix { kind };
    if (kind == Mouse::BarItemDrag) {
        mix.push_back(Mouse::TextTool);
    }
    bool stepped = false;
    for (uint32_t seed = 1; seed <= 4 && !stepped; ++seed) {
        fixture::RandomEditSequence sequence(seed, WindowCommands(), app->docTemplate, mix);
        ASSERT_EQ(sequence.Run(kSteps), "") << "repeat with BREVANO_RANDOM_EDIT_SEED=" << seed;
        stepped = sequence.MouseStepped().count(kind) == 1;
    }
    EXPECT_TRUE(stepped) << fixture::RandomEditSequence::Name(kind) << " never went onto the history";
}

INSTANTIATE_TEST_SUITE_P(Kinds, RandomMouseKinds,
                         ::testing::ValuesIn(fixture::RandomEditSequence::DefaultMouseEdits()),
                         [](const ::testing::TestParamInfo<fixture::RandomEditSequence::Mouse>& info) {
                             std::string name;
                             for (char c : fixture::RandomEditSequence::Name(info.param)) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) {
                                     name += c;
                                 }
                             }
                             return name;
                         });

// The same sequences on scores that also carry lyrics, in a score window (where the syllables are measured as they
// are drawn) and without one: BREVANO_RANDOM_LYRIC_EDITS sequences of each.
TEST_F(RandomMouseEdits, WithLyricsEveryStepKeepsTheScoreAndUndoGivesBackEveryFileExactly)
{
    const auto [first, last] = Seeds("BREVANO_RANDOM_LYRIC_EDITS", 2);
    for (uint32_t seed = first; seed <= last; ++seed) {
        for (CDocTemplate* window :
             { static_cast<CDocTemplate*>(nullptr), static_cast<CDocTemplate*>(app->docTemplate) }) {
            fixture::RandomEditSequence sequence(seed, WindowCommands(), window);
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
    const std::vector<UINT> later { Cmd::kNotateCueNotes,     Cmd::kNotateTrill,
                                    Cmd::kNotateTurn,         Cmd::kNotateArpeggio,
                                    Cmd::kNotateSwingEighths, CAddAcciTask::kSharpCommand,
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
        for (UINT id : fixture::RandomEditSequence::FirstCommands()) {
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
    for (UINT id : fixture::RandomEditSequence::FirstCommands()) {
        if (std::find(without.begin(), without.end(), id) == without.end()) {
            mix.push_back(id);
        }
    }
    EXPECT_EQ(fixture::RandomEditSequence(642, mix).Run(kSteps), "") << "To Rest, Undo after Move to Previous Track";
    // Found with every command but Show Stem: Sharp on a head a tie from the measure before ends on, the head
    // without its tie-end mark; the tie's look-up gave it the new pitch before its measure was saved.
    std::vector<UINT> allButShowStem;
    for (UINT id : fixture::RandomEditSequence::FirstCommands()) {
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
        for (UINT id : fixture::RandomEditSequence::FirstCommands()) {
            if (c.measures || (id != kInsertMeasures && id != kDeleteMeasures)) {
                mix.push_back(id);
            }
        }
        EXPECT_EQ(fixture::RandomEditSequence(c.seed, mix).Run(kSteps), "") << c.fault;
    }
}

// The seeds that found a fault of a command the default mix once left out, each run with the mix it was found with:
// every command but those found faulty before it (the list is in the order they were found).
TEST_F(RandomEdits, TheSeedsThatFoundAFaultOfALeftOutCommandRunClean)
{
    const std::vector<UINT> leftOut { 35505, 4007, 33006, 34005, 34010, 33003, 33009, 33008 };
    struct Case {
        uint32_t seed;
        UINT command;
        const char* fault;
    };
    const Case cases[] = {
        { 552, 4007, "Add Mark (a trill on a note tied on), Undo: the tied note in the next measure kept the trill" },
        { 314, 33006, "Delete Page left a slur running past the score's end; Hide/Show Staves cut it unsaved" },
        { 314, 33008, "Delete Page left a slur running past the score's end; Respace cut it unsaved" },
        { 311, 34010, "Multi-measure Rest took apart a run past the measures it saved, Undo: the run did not come back" },
    };
    for (const Case& c : cases) {
        std::vector<UINT> mix;
        for (UINT id : WithoutLaterCommands(fixture::RandomEditSequence::AllCommands())) {
            const auto found = std::find(leftOut.begin(), leftOut.end(), c.command);
            if (std::find(leftOut.begin(), found, id) == found) {
                mix.push_back(id);
            }
        }
        EXPECT_EQ(fixture::RandomEditSequence(c.seed, mix).Run(kSteps), "") << c.fault;
    }
    // Found with every command but Show Stem, Add Mark, Set Meter, Recalculate Layout, Respace and Natural:
    // Hide/Show Staves laid the systems out again, which rewrote a track measure it had not saved, and Undo left
    // that measure as the new layout had made it.
    const std::vector<UINT> without { 35505, 4007, 34005, 33009, 33008, CAddAcciTask::kNaturalCommand };
    std::vector<UINT> mix;
    for (UINT id : WithoutLaterCommands(fixture::RandomEditSequence::AllCommands())) {
        if (std::find(without.begin(), without.end(), id) == without.end()) {
            mix.push_back(id);
        }
    }
    fixture::RandomEditSequence hideShow(429, mix);
    hideShow.SetHiddenStems(true);
    EXPECT_EQ(hideShow.Run(kSteps), "") << "Hide/Show Staves, Undo: a track measure of the lower track";
    EXPECT_EQ(hideShow.Stepped().count(33006), 1u) << "the seed no longer reaches Hide/Show Staves";
}

// The seeds that found the faults of the last commands the default mix left out, each with its mix: every command
// of that time (the dialog commands in), on scores that hide a stem in each track as the shards' do.
TEST_F(RandomEdits, TheSeedsThatFoundAFaultOfADialogCommandRunClean)
{
    struct Case {
        uint32_t seed;
        bool pasteSpecial; // in the mix
        const char* fault;
    };
    const Case cases[] = {
        { 508, true, "Paste Special with every choice off: its step, which counts as an edit, taken for a fault" },
        { 228, false, "Delete Accidental, Undo: a track measure's record other than before" },
    };
    for (const Case& c : cases) {
        std::vector<UINT> mix;
        for (UINT id : fixture::RandomEditSequence::AllCommands()) {
            if (c.pasteSpecial || id != Cmd::kPasteSpecial) {
                mix.push_back(id);
            }
        }
        fixture::RandomEditSequence sequence(c.seed, mix);
        sequence.SetHiddenStems(true);
        EXPECT_EQ(sequence.Run(kSteps), "") << c.fault;
    }
}

// The seeds that found a fault of a mouse edit, run with the kinds and commands there were then (the insertion tools
// and Natural came later and would change the seed's draws), and with every kind and command.
TEST_F(RandomMouseEdits, TheSeedsThatFoundAFaultRunCleanWithEveryMouseEdit)
{
    using Mouse = fixture::RandomEditSequence::Mouse;
    const std::vector<Mouse> firstKinds { Mouse::NoteClick,  Mouse::EraserClick, Mouse::DragSideways,
                                          Mouse::DragUpDown, Mouse::CopyDrag,    Mouse::DynamicDrag };
    struct Case {
        uint32_t seed;
        const char* fault;
    };
    const Case cases[] = {
        { 24, "a slur's handle dragged up (pressed on its note), Undo: the end measure was not saved" },
    };
    for (const Case& c : cases) {
        std::vector<UINT> firstCommands;
        for (UINT id : WindowCommands()) {
            if (id != CAddAcciTask::kNaturalCommand) {
                firstCommands.push_back(id);
            }
        }
        EXPECT_EQ(fixture::RandomEditSequence(c.seed, firstCommands, app->docTemplate, firstKinds).Run(kSteps), "")
            << c.fault;
        EXPECT_EQ(fixture::RandomEditSequence(c.seed, WindowCommands(), app->docTemplate,
                                              fixture::RandomEditSequence::AllMouseEdits())
                      .Run(kSteps),
                  "")
            << c.fault << " (every kind)";
    }
    // Found with the barline tool alone: a repeat it placed (step 2) was made as a text jump, whose file read back
    // to a repeat and saved a shorter font table.
    EXPECT_EQ(fixture::RandomEditSequence(1, WindowCommands(), app->docTemplate, { Mouse::BarlinesTool }).Run(kSteps),
              "")
        << "a repeat placed with the barline tool, read back";
    // Found with the clef tool alone: a clef clicked into the first system (step 32) left the later systems' starts
    // with the old clef, which reading the file back changed.
    EXPECT_EQ(fixture::RandomEditSequence(1, WindowCommands(), app->docTemplate, { Mouse::ClefsTool }).Run(kSteps), "")
        << "a clef placed with the clef tool at the score's start, read back";
    // Found with the harp pedal, guitar, tablature and staves tools alone: a bracket dragged over the staves (step 35)
    // widened the systems' indent, and the systems laid out again re-sorted a track measure's items unsaved.
    EXPECT_EQ(fixture::RandomEditSequence(
                  6, WindowCommands(), app->docTemplate,
                  { Mouse::HarpTool, Mouse::GuitarTool, Mouse::TablatureTool, Mouse::StavesTool })
                  .Run(kSteps),
              "")
        << "a bracket dragged with the staves tool, Undo";
}

} // namespace
