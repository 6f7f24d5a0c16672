// Sounding a track's note on its voice's device and channel, as entering and dragging notes do.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "draw/CurrentContext.h"
#include "midi/CMidi.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;
using Sent = MidiEngineScope::Sent;

class TrackPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current context is global, so it is cleared before and after each test and nothing
        // carries over.
        Current() = CurrentContext {};
        ASSERT_TRUE(doc.GetScore()->BuildStructure(1, 1));
        track = doc.GetScore()->GetTrack(0);
        // Voice -1 addresses the voices together: the tests then play on voices 0 and 1 and both
        // reach this port and channel. Port 1 and channel 3 differ from 0, so a setting that was
        // ignored would show.
        track->SetVoiceDevice(-1, engine.Port("Synth B"));
        track->SetVoiceChannel(-1, 3);
    }
    void TearDown() override { Current() = CurrentContext {}; }

    MidiEngineScope engine { { "Synth A", "Synth B" }, {} };
    CVesDoc doc;
    CTrack* track { nullptr };
};

TEST_F(TrackPlay, SoundsOnTheVoicesPortAndChannelAndReleasesOnVelocityZero)
{
    // Velocity 0 turns the message into a note-off, 0x83. Velocity 200 is cut to 127, and the last
    // argument, when true, adds the release right behind the note.
    track->PlayNote(60, 90, 1, false);
    track->PlayNote(60, 0, 1, false);
    track->PlayNote(64, 200, 1, true);
    EXPECT_EQ(MidiEngineScope::Sends(), (std::vector<Sent> { { 1, -1, { 0x93, 60, 90 } },
                                                             { 1, -1, { 0x83, 60, 0 } },
                                                             { 1, -1, { 0x93, 64, 127 } },
                                                             { 1, -1, { 0x83, 64, 0 } } }));
}

TEST_F(TrackPlay, AddsTheVoicesKeyShiftAndSendsNothingOutsideTheKeyRange)
{
    // With a shift of 12, key 60 sounds as 72, while 120 would become 132, above the highest MIDI
    // key 127, and is not sent. Voice number 9 sends nothing either.
    track->SetVoiceTranspose(0, 12);
    track->PlayNote(60, 64, 0, false);
    track->PlayNote(120, 64, 0, false);
    track->PlayNote(60, 64, 9, false);
    EXPECT_EQ(MidiEngineScope::Sends(), (std::vector<Sent> { { 1, -1, { 0x93, 72, 64 } } }));
}

} // namespace
