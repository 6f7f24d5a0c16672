// A person opens a MIDI file in 6/8 through File > Open and the Import File dialog, and saves the score it makes:
// its eighths are beamed by the dotted quarter, its silent beats are dotted-quarter rests and three sixteenths in
// an eighth are a triplet.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/ImportedFile.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/support/MidiFileBuilder.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

// Four measures of 6/8, each note played a little short: six eighths; three eighths and a silent beat; a silent
// beat and three eighths; a dotted quarter and a silent beat.
std::vector<uint8_t> Jig()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 6, 3, 36, 8 }).End(1440 * 4);
    MidiTrackBytes tune;
    uint32_t silence = 0;
    auto play = [&](int key, uint32_t length) {
        tune.NoteOn(silence, 0, key, 90).NoteOff(length - 20, 0, key);
        silence = 20;
    };
    for (int key : { 62, 64, 66, 67, 69, 71, 69, 67, 66 }) {
        play(key, 240);
    }
    silence += 720 * 2;
    for (int key : { 69, 69, 69 }) {
        play(key, 240);
    }
    play(62, 720);
    return MidiImage(1, 480, { tempo, tune.End(silence + 720) });
}

TEST(ImportedMeterScenario, AJigInSixEight_IsBeamedByTheDottedQuarterWithDottedRests)
{
    const fs::path saved = ImportAndSave("jig.mid", Jig(), "scenario-imported-jig.png");
    ASSERT_FALSE(saved.empty());

    // Beams of three from each beat's start: two in the first measure, one in the second and third, none in the
    // fourth (4 + 2 grouping would start its second beam at 960).
    std::vector<int> beamTimes;
    for (const std::vector<uint8_t>& beam : SavedTrackItems(saved, kBeamItem)) {
        beamTimes.push_back(LoadI16(beam.data() + BarItemRecord::kTime));
    }
    EXPECT_EQ(beamTimes, (std::vector<int> { 0, 720, 0, 720 }));
    // Every silent beat is one dotted-quarter rest.
    std::vector<std::pair<int, int>> rests; // value code, dots
    for (const std::vector<uint8_t>& rest : SavedTrackItems(saved, kRestItem)) {
        rests.emplace_back(LoadU8(rest.data() + NoteRecord::kValue) >> NoteRecord::kValueShift,
                           LoadU8(rest.data() + NoteRecord::kShape) >> NoteRecord::kDotsShift);
    }
    EXPECT_EQ(rests, (std::vector<std::pair<int, int>>(3, { 3, 1 })));
}

// One measure of 6/8 with a turn: an eighth, three sixteenths in the time of two, an eighth, a dotted quarter.
std::vector<uint8_t> Turn()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 6, 3, 36, 8 }).End(1440);
    MidiTrackBytes tune;
    uint32_t silence = 0;
    auto play = [&](int key, uint32_t length) {
        tune.NoteOn(silence, 0, key, 90).NoteOff(length - 10, 0, key);
        silence = 10;
    };
    for (const auto& [key, length] : std::vector<std::pair<int, uint32_t>> {
             { 69, 240 }, { 71, 80 }, { 73, 80 }, { 71, 80 }, { 69, 240 }, { 66, 720 } }) {
        play(key, length);
    }
    return MidiImage(1, 480, { tempo, tune.End(silence) });
}

TEST(ImportedMeterScenario, AJigsTurnOfThreeSixteenthsInAnEighthIsImportedAsATriplet)
{
    const fs::path saved = ImportAndSave("turn.mid", Turn(), "scenario-imported-turn.png");
    ASSERT_FALSE(saved.empty());

    // Each note's time and tuplet numbers: the three sixteenths are a 3:2 triplet, no two of them one chord.
    std::vector<std::vector<int>> notes;
    for (const std::vector<uint8_t>& note : SavedTrackItems(saved, kNoteItem)) {
        notes.push_back({ LoadI16(note.data() + BarItemRecord::kTime), LoadU8(note.data() + NoteRecord::kTupletCount),
                          LoadU8(note.data() + NoteRecord::kTupletNormal) });
    }
    EXPECT_EQ(notes, (std::vector<std::vector<int>> {
                         { 0, 0, 0 }, { 240, 3, 2 }, { 320, 3, 2 }, { 400, 3, 2 }, { 480, 0, 0 }, { 720, 0, 0 } }));
}

} // namespace
} // namespace scenario
