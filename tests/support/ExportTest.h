#pragma once

#include <gtest/gtest.h>

#include "midi/CMidi.h"
#include "midi/CScorePlayer.h"
#include "midi/IScorePlayer.h"
#include "score/CPreferences.h"
#include "score/TransportState.h"

namespace fixture {

// Tests that write MIDI files: default preferences, the program's own score player, and the engine stopped again
// afterwards however the test ended.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetPreferences().SetDefaults();
        SetScorePlayer(&GetThePlayer());
    }
    void TearDown() override
    {
        GetMidi()->StopPlayback();
        SetTransportState(kTransportStopped);
    }
};

} // namespace fixture
