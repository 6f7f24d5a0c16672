// A person opens MIDI files through File > Open and the Import File dialog and saves the scores they make: a voice's
// rest stands on its usual line where the other voice plays far below it, the upper of two channels' voices stems
// up and the lower down, and a triplet of quarters over stems pointing down stands below the notes, not with its
// number on their heads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "items/CRest.h"
#include "items/NoteRecord.h"
#include "items/SpannerRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/ImportedFile.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/support/MidiFileBuilder.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

// One 4/4 measure on one track: the first channel plays a high E for two quarters and is silent for the rest, the
// second plays middle C for all four.
std::vector<uint8_t> HighVoiceRests()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
    MidiTrackBytes track;
    track.Meta(0, 0x03, "Voices");
    uint32_t wait = 0;
    for (int quarter = 0; quarter < 4; ++quarter) {
        if (quarter < 2) {
            track.NoteOn(wait, 0, 76, 90);
            wait = 0;
        }
        track.NoteOn(wait, 1, 60, 90);
        track.NoteOff(480, 1, 60);
        if (quarter < 2) {
            track.NoteOff(0, 0, 76);
        }
    }
    return MidiImage(1, 480, { tempo, track.End(0) });
}

TEST(ImportedVoicesScenario, ARestOverAVoiceFarBelowStandsOnItsUsualLine)
{
    const fs::path saved = ImportAndSave("voices.mid", HighVoiceRests(), "scenario-imported-voices.png");
    ASSERT_FALSE(saved.empty());
    std::vector<int> steps; // each rest's steps off its value's usual line
    for (const std::vector<uint8_t>& rest : SavedTrackItems(saved, kRestItem)) {
        const int code = LoadU8(rest.data() + NoteRecord::kValue) >> NoteRecord::kValueShift;
        steps.push_back(static_cast<int8_t>(rest[NoteRecord::kRestLine]) - CRest::GetDefaultLine(code));
    }
    EXPECT_EQ(steps, (std::vector<int> { 0 })) << "not 8 steps above the staff";
}

TEST(ImportedVoicesScenario, TheUpperOfTwoChannelsVoicesStemsUpAndTheLowersDown)
{
    const fs::path saved = ImportAndSave("stems.mid", HighVoiceRests(), "scenario-imported-stems.png");
    ASSERT_FALSE(saved.empty());
    std::vector<std::pair<int, bool>> stems; // each note's key and whether its stem points up
    for (const std::vector<uint8_t>& note : SavedTrackItems(saved, kNoteItem)) {
        stems.emplace_back(note[NoteRecord::kHeads + HeadRecord::kKey], (note[NoteRecord::kStem] & 1) != 0);
    }
    std::sort(stems.begin(), stems.end());
    // The high E sits above the middle line, where a lone voice's stems would point down.
    EXPECT_EQ(stems, (std::vector<std::pair<int, bool>> {
                         { 60, false }, { 60, false }, { 60, false }, { 60, false }, { 76, true }, { 76, true } }));
}

// One 4/4 measure: a triplet of quarters on a high F, then a half note.
std::vector<uint8_t> HighTriplet()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
    MidiTrackBytes tune;
    uint32_t silence = 0;
    for (const auto& [key, length] : std::vector<std::pair<int, uint32_t>> { { 77, 320 }, { 76, 320 }, { 77, 320 },
                                                                           { 74, 960 } }) {
        tune.NoteOn(silence, 0, key, 90).NoteOff(length - 10, 0, key);
        silence = 10;
    }
    return MidiImage(1, 480, { tempo, tune.End(silence) });
}

TEST(ImportedVoicesScenario, AQuarterTripletOverStemsPointingDownStandsBelowTheNotes)
{
    const fs::path saved = ImportAndSave("triplet.mid", HighTriplet(), "scenario-imported-triplet.png");
    ASSERT_FALSE(saved.empty());
    const std::vector<std::vector<uint8_t>> tuplets = SavedTrackItems(saved, kTupletItem);
    ASSERT_EQ(tuplets.size(), 1u);
    EXPECT_EQ(tuplets[0][TupletRecord::kFirstNumber], 3);
    EXPECT_LT(LoadI16(tuplets[0].data() + TupletRecord::kHeight), 0) << "the bracket opens upward from below";
    for (const std::vector<uint8_t>& note : SavedTrackItems(saved, kNoteItem)) {
        EXPECT_EQ(note[NoteRecord::kStem] & 1, 0) << "stems point down";
    }
}

} // namespace
} // namespace scenario
