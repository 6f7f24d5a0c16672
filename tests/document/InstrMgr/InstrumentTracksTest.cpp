// Tracks taking instruments from the instrument library: a scripted pick in the library's pop-up applied to a
// track (a transposing instrument, a drum kit whose map the track's own drums complete, a damaged record), the
// chooser's mark, and a voice on a port the machine lacks taking its instrument's output.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "InstrMgr/CDrumLib.h"
#include "InstrMgr/CInstLib.h"
#include "document/CScoreWindowDoc.h"
#include "foundation/ResString.h"
#include "platform/core/LittleEndian.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/InstrumentChoice.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScriptedPicker.h"

namespace {

// The real chooser runs over the built-in instruments and the default drum map, while m_picker
// stands in for the user: it picks the entry named by pickText and records which entry was marked.
// An empty pickText picks nothing.
class InstrumentTracks : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        m_drums.SetDefaultNames();
        // The registry is given the addresses of the fixture's own members, which is why TearDown
        // must take them out again.
        SetLibrary(LibraryKind::kDrumMap, &m_drums);
        ASSERT_TRUE(m_library.LoadBuiltIn());
        SetLibrary(LibraryKind::kInstruments, &m_library);
        SetInstrumentChooser(ChooseLibraryInstrument);
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(Score().BuildStructure(4, 2));
        m_doc->LayoutAllPages(FALSE);
    }
    void TearDown() override
    {
        // The chooser goes first, then the libraries it reads; all this happens before the members
        // themselves are destroyed.
        SetInstrumentChooser({});
        SetLibrary(LibraryKind::kInstruments, nullptr);
        SetLibrary(LibraryKind::kDrumMap, nullptr);
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // Reads the long name unless the short one is asked for; the buffer starts zeroed, so it reads
    // as empty if nothing is written.
    std::string Name(int t, bool shortName = false)
    {
        char text[64] {};
        if (shortName)
            Score().GetTrack(t)->GetShortName(text, sizeof text);
        else
            Score().GetTrack(t)->GetName(text, sizeof text, true);
        return text;
    }

    CDrumLib m_drums;
    CInstLib m_library;
    // Declared after both libraries, so the document is destroyed while they still exist.
    std::unique_ptr<CVesDoc> m_doc;
    ScriptedPicker m_picker;
};

TEST_F(InstrumentTracks, AClarinetInBbTransposesTheTrackAndNamesIt)
{
    m_picker.pickText = "Clarinet in Bb";
    // The last argument is the track; the next test passes 1 there for track 1.
    ASSERT_TRUE(Score().ApplyInstrument(0, 0, 0));
    const CTrack& track = *Score().GetTrack(0);
    EXPECT_EQ(Name(0), "Clarinet in Bb");
    EXPECT_EQ(Name(0, true), "Bb Cl.");
    // A Bb clarinet is written two semitones above its sound.
    EXPECT_EQ(track.GetTransposition(), 2);
    EXPECT_EQ(track.GetLowestPitch(), 47);
    EXPECT_EQ(track.GetHighestPitch(), 94);
    // Programs count from 0 here, so 71 is the clarinet that General MIDI lists as 72.
    EXPECT_EQ(track.GetGMProgram(), 71);
    EXPECT_EQ(track.GetVoicePatch(0), 71);
    // The patch reaches voice 7 too, although the track has only one voice in use.
    EXPECT_EQ(track.GetVoicePatch(7), 71);
    EXPECT_EQ(track.GetVoiceCount(), 1);
    // 0x7C0 has bits 6 to 10 set, five neighbouring bits for a staff of five lines.
    EXPECT_EQ(track.GetLineMask(), 0x7C0);

    // Named as the entry now: the next pick marks it.
    m_picker.pickText = "";
    // With nothing picked the call returns false and the track keeps its instrument, but the
    // chooser was opened and has recorded its mark.
    EXPECT_FALSE(Score().ApplyInstrument(0, 0, 0));
    EXPECT_EQ(m_picker.preselected, m_library.FindByName("Clarinet in Bb"));
}

TEST_F(InstrumentTracks, OfTwoEntriesNamedAsTheTrackTheLaterIsMarked)
{
    BYTE record[InstRecord::kSize];
    m_library.GetEntryCopy(m_library.FindByName("Oboe"), record);
    // Adding a copy of the Oboe record gives two entries of one name. The copy is the last entry,
    // so its index is the count less one.
    ASSERT_TRUE(m_library.AddEntry(record));
    Score().GetTrack(1)->SetName("Oboe");
    m_picker.pickText = "";
    EXPECT_FALSE(Score().ApplyInstrument(0, 0, 1));
    EXPECT_EQ(m_picker.preselected, m_library.GetCount() - 1);
}

TEST_F(InstrumentTracks, ADrumKitCopiesTheMapsDrumsAndTheTracksOwnDrumsComplete)
{
    // A snare and a key of the map already on the track.
    fixture::AddTrackItems(Score(), 0, 0,
                           { fixture::Note({ .heads = { { .line = 0, .key = 38 } } }),
                             fixture::Note({ .time = 480, .pos = 256, .heads = { { .line = 0, .key = 64 } } }) });
    m_picker.pickText = "Drums";
    ASSERT_TRUE(Score().ApplyInstrument(0, 0, 0));
    CTrack& track = *Score().GetTrack(0);
    ASSERT_TRUE(track.IsPercussion());
    EXPECT_EQ(track.GetClef(), 11);
    EXPECT_EQ(track.GetVoiceCount(), 4) << "the track keeps at most four voices";
    // The default map's drums in their key order, heads 3, then the snare on a line of its own.
    const int keys[] = { 60, 62, 64, 65, 67, 69, 71, 72 };
    // Keys 71 and 72 share position 0, so the map itself may put two drums on one line; only the
    // added snare must stand alone.
    const int positions[] = { -6, -5, -4, -3, -2, -1, 0, 0 };
    for (int e = 0; e < 8; ++e) {
        EXPECT_EQ(track.GetDrumPitch(e), keys[e]) << e;
        EXPECT_EQ(track.GetDrumStaffPos(e), positions[e]) << e;
        EXPECT_EQ(track.GetDrumHead(e), 3) << e;
    }
    // The map fills entries 0 to 7. Key 64 is already entry 2 and adds nothing, while 38 is not in
    // the map and takes entry 8. Entries 9 to 15 stay at pitch 0.
    EXPECT_EQ(track.GetDrumPitch(8), 38);
    const int snare = track.GetDrumStaffPos(8);
    for (int e = 0; e < 8; ++e)
        EXPECT_NE(track.GetDrumStaffPos(e), snare) << "the snare shares no line";
    for (int e = 9; e < 16; ++e)
        EXPECT_EQ(track.GetDrumPitch(e), 0) << e;
}

TEST_F(InstrumentTracks, AMapsDrumInUseGoesOnThatMapsLineWhenTheTrackBuildsItsMap)
{
    // The library's drum is set up before the track builds its map, with a position and head that
    // can be recognized afterwards.
    m_drums.SetInUse(38, true);
    m_drums.SetPosition(38, 1);
    m_drums.SetHead(38, 0);
    // The staff is made percussion directly, without picking an instrument, so the map has to come
    // from the notes on the track.
    Score().GetTrack(0)->SetStaffKind(TrackRecord::kPercussionStaff);
    fixture::AddTrackItems(Score(), 0, 0,
                           { fixture::Note({ .heads = { { .line = 0, .key = 38 } } }),
                             fixture::Note({ .time = 480, .pos = 256, .heads = { { .line = 0, .key = 50 } } }) });
    CTrack& track = *Score().GetTrack(0);
    // Two different keys, 38 and 50, give a result of 2.
    EXPECT_EQ(track.BuildDrumMap(Score(), 0), 2);
    const int snare = track.FindDrumEntry(38);
    const int tom = track.FindDrumEntry(50);
    // The entries are used as indexes below, so a key that was not found must stop the test here.
    ASSERT_GE(snare, 0);
    ASSERT_GE(tom, 0);
    EXPECT_EQ(track.GetDrumStaffPos(snare), 1);
    EXPECT_EQ(track.GetDrumHead(snare), 0);
    EXPECT_NE(track.GetDrumStaffPos(tom), 1) << "a key the map leaves out takes a free line";
}

TEST_F(InstrumentTracks, ADamagedRecordIsAppliedWithinRange)
{
    BYTE record[InstRecord::kSize];
    // Starts from a well-formed blank entry, so only the fields overwritten below are out of
    // range.
    CInstLib::InitEntry(record);
    record[InstRecord::kStaffKind] = 1;
    // Seven bytes are the six letters and the closing zero.
    std::memcpy(record + InstRecord::kName, "Broken", 7);
    // These values lie beyond the limits checked below: clef 200 against 14, 99 voices against 4,
    // channel 40 against 16.
    StoreI16(record + InstRecord::kClef, 200);
    StoreI16(record + InstRecord::kTransposedClef, 200);
    StoreI16(record + InstRecord::kVoiceCount, 99);
    StoreI16(record + InstRecord::kChannel, 40);
    for (int d = 0; d < InstRecord::kDrumCount; ++d) {
        BYTE* note = record + InstRecord::kDrums + InstRecord::kDrumSize * d;
        note[InstRecord::kDrumPosition] = 50;
        note[InstRecord::kDrumHead] = 40;
        // Drum 0 gets key 200, above the MIDI limit of 127; the others get usable keys from 41 up,
        // with position, head and voice still out of range.
        note[InstRecord::kDrumKey] = static_cast<BYTE>(d == 0 ? 200 : 40 + d);
        note[InstRecord::kDrumVoice] = 99;
    }
    ASSERT_TRUE(m_library.AddEntry(record));
    // Key 41 is drum 1 of the damaged record, so the track's own note meets a drum that the record
    // brings.
    fixture::AddTrackItems(Score(), 0, 0, { fixture::Note({ .heads = { { .line = 0, .key = 41 } } }) });
    m_picker.pickText = "Broken";
    ASSERT_TRUE(Score().ApplyInstrument(0, 0, 0));
    const CTrack& track = *Score().GetTrack(0);
    EXPECT_LT(track.GetClef(), 14);
    EXPECT_LE(track.GetVoiceCount(), 4);
    EXPECT_LT(track.GetVoiceChannel(0), 16);
    // Limits are checked rather than exact values, so the test does not fix how an odd value is
    // brought into range.
    for (int e = 0; e < 16; ++e) {
        EXPECT_LE(track.GetDrumPitch(e), 127) << e;
        EXPECT_LT(track.GetDrumHead(e), 16) << e;
        EXPECT_LE(std::abs(track.GetDrumStaffPos(e)), 10) << e;
        EXPECT_LT(track.GetDrumVoice(e), 8) << e;
    }
    // Laid out and drawn-ready: every page lays out again without reading past a table.
    m_doc->LayoutAllPages(FALSE);
}

TEST_F(InstrumentTracks, AVoiceOnAPortTheMachineLacksTakesItsInstrumentsOutput)
{
    // For this test the machine has port 1 alone, so the track's port 9 below is missing.
    fixture::PortListScope ports({ { 1, "Synth" } });
    BYTE record[InstRecord::kSize];
    m_library.GetEntryCopy(m_library.FindByName("Oboe"), record);
    StoreI16(record + InstRecord::kDevice, 1);
    StoreI16(record + InstRecord::kChannel, 6);
    // The library's Oboe now names port 1 and channel 6, which the voices must end up with.
    ASSERT_TRUE(m_library.SetEntry(m_library.FindByName("Oboe"), record));
    CTrack& track = *Score().GetTrack(0);
    // Only the link to the library entry is set. Nothing is applied to the voices, so the output
    // they show later comes from CheckMissingDevices.
    track.SetInstrument(static_cast<signed char>(m_library.FindByName("Oboe")));
    // The voice index -1 names no single voice; the results are read back from voices 0, 3 and 7.
    track.SetVoiceDevice(-1, 9);
    Score().GetTrack(1)->SetVoiceDevice(-1, 1);
    Score().CheckMissingDevices();
    EXPECT_EQ(track.GetVoiceDevice(0), 1);
    EXPECT_EQ(track.GetVoiceChannel(3), 6);
    // Patch 68, counted from 0, is the General MIDI oboe.
    EXPECT_EQ(track.GetVoicePatch(7), 68);
    EXPECT_EQ(track.GetVoiceInstrumentLink(0), 0xFF);
}

} // namespace
