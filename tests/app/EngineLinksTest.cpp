// The bars' one way to the MIDI engine and the thru settings they show, kept in the preferences.
#include <gtest/gtest.h>

#include <vector>

#include "midi/EngineLinks.h"
#include "score/CPreferences.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;
using Sent = MidiEngineScope::Sent;

// Checks where a short message goes, to the engine or to an installed sender, and that thru
// settings set through SetMidiThru can be read from the preferences. Both tests change shared
// state and put the earlier value back at the end.
TEST(EngineLinks, ShortMessagesReachTheEngineUnlessASenderIsInstalled)
{
    MidiEngineScope engine { { "Synth" }, {} };
    SendMidiShortMessage(engine.Port("Synth"), 0x90, 60, 100);
    int taken = 0;
    const ShortMessageSender before = SetShortMessageSender([&](int16_t, uint8_t, uint8_t, uint8_t) { ++taken; });
    SendMidiShortMessage(engine.Port("Synth"), 0x80, 60, 0);
    SetShortMessageSender(before);
    EXPECT_EQ(taken, 1);
    // Only the first message is listed: the installed sender took the 0x80 one instead of passing
    // it on.
    EXPECT_EQ(MidiEngineScope::Sends(), (std::vector<Sent> { { 0, -1, { 0x90, 60, 100 } } }));
}

TEST(EngineLinks, ThruSettingsAreThePreferences)
{
    const CPreferences::Thru saved = GetPreferences().GetThru();
    SetMidiThru(MidiThruSettings { 3, 9, 41 });
    const CPreferences::Thru thru = GetPreferences().GetThru();
    EXPECT_EQ(thru.port, 3);
    EXPECT_EQ(thru.channel, 9);
    EXPECT_EQ(thru.patch, 41);
    EXPECT_EQ(MidiThru().channel, 9);
    GetPreferences().SetThru(saved);
}

} // namespace
