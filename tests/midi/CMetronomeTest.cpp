// The metronome's clicks as the engine's tick loop sends them: meters, start positions, count-ins and the click
// settings of the preferences, with the player scripted.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "midi/CMetronome.h"
#include "midi/CMidi.h"
#include "score/CPreferences.h"
#include "score/TransportState.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;
using Sent = MidiEngineScope::Sent;

// Accented on (velocity 120) and unaccented on (velocity 80) of the default clicks, and the note-off.
Sent Accent(int64_t tick)
{
    // 0x99 is a note-on for the tenth MIDI channel, which the low four bits count as 9; 76 is the
    // note.
    return { 0, tick, { 0x99, 76, 120 } };
}
Sent Beat(int64_t tick)
{
    return { 0, tick, { 0x99, 76, 80 } };
}
Sent Off(int64_t tick)
{
    return { 0, tick, { 0x89, 76, 0 } };
}

// One run of the engine. Bar, beat, start and countIn are in ticks, 480 to a quarter. The run
// stops before runTo, so a click at 1920 needs a runTo of 1921.
struct Case {
    const char* name;
    int bar, beat, start, countIn;
    std::function<void(CPreferences&)> settings;
    int32_t runTo;
    std::vector<Sent> expected;
    int32_t firstPlayed { -1 }; // the first tick the player plays, when checked
};

TEST(Metronome, ClicksOnEveryBeatWithTheAccentOnTheBarsFirst)
{
    const auto none = [](CPreferences&) {};
    // By default the accented click lasts 50 ticks and the other 40. Sends are counted from the
    // start position: from 600, the next beat at 960 comes at 360, and the next bar at 1920 comes
    // at 1320.
    const std::vector<Case> cases = {
        { "4/4 from 0",
          1920,
          480,
          0,
          0,
          none,
          1921,
          { Accent(0), Off(50), Beat(480), Off(520), Beat(960), Off(1000), Beat(1440), Off(1480), Accent(1920) } },
        { "4/4 from 600: the first click unaccented at 360",
          1920,
          480,
          600,
          0,
          none,
          1321,
          { Beat(360), Off(400), Beat(840), Off(880), Accent(1320) } },
        { "6/8",
          1440,
          240,
          0,
          0,
          none,
          1441,
          { Accent(0), Off(50), Beat(240), Off(280), Beat(480), Off(520), Beat(720), Off(760), Beat(960), Off(1000),
            Beat(1200), Off(1240), Accent(1440) } },
        { "a click longer than its beat ends at the next beat",
          1440,
          240,
          0,
          0,
          [](CPreferences& p) {
              // Click 0 is the accented one and click 1 the other. A length of 300 passes the beat
              // of 240, so the note-off comes at 240, just before the next note-on.
              p.SetClick(0, { 76, 120, 300, 0, 9 });
              p.SetClick(1, { 76, 80, 300, 0, 9 });
          },
          481,
          { Accent(0), Off(240), Beat(240), Off(480), Beat(480) } },
        { "a 1920 count-in clicks a bar, then the player plays",
          1920,
          480,
          0,
          1920,
          [](CPreferences& p) { p.SetMetronome(true, false); },
          2500,
          { Accent(0), Off(50), Beat(480), Off(520), Beat(960), Off(1000), Beat(1440), Off(1480) },
          1920 },
        { "stored channel, note and velocity out of range are clamped",
          1920,
          1920,
          0,
          0,
          [](CPreferences& p) {
              // Note 200 becomes 127, velocity 0 becomes 1 and channel 16 becomes 15. In MIDI a
              // note-on of velocity 0 would mean a note-off.
              p.SetClick(0, { 200, 0, 10, 0, 16 });
          },
          20,
          { { 0, 0, { 0x9F, 127, 1 } }, { 0, 10, { 0x8F, 127, 0 } } } },
        { "a beat shorter than a tick gives no click", 1920, 0, 0, 0, none, 2000, {} },
    };
    for (const Case& c : cases) {
        MidiEngineScope engine { { "Click" }, {} };
        CMidi& midi = *GetMidi();
        // Set before the case's own settings, which can then override it: the count-in case turns
        // the second flag off, and its clicks end with the count-in.
        GetPreferences().SetMetronome(true, true);
        c.settings(GetPreferences());
        SetTransportState(kTransportPlaying);
        midi.SetCountIn(c.countIn);
        GetMetronome().SetMeter(c.bar, c.beat, c.start);
        ASSERT_TRUE(midi.StartPlayback()) << c.name;
        midi.RunTicks(c.runTo);
        EXPECT_EQ(MidiEngineScope::Sends(), c.expected) << c.name;
        if (c.firstPlayed >= 0) {
            ASSERT_FALSE(engine.player.played.empty()) << c.name;
            EXPECT_EQ(engine.player.played.front(), c.firstPlayed) << c.name;
        }
        midi.StopPlayback();
    }
}

TEST(Metronome, StoppingSilencesASoundingClick)
{
    MidiEngineScope engine { { "Click" }, {} };
    CMidi& midi = *GetMidi();
    SetTransportState(kTransportRecording); // the metronome-in-record preference is on by default
    midi.SetCountIn(0);
    EXPECT_TRUE(midi.IsClickOn());
    GetMetronome().SetMeter(1920, 480, 0);
    ASSERT_TRUE(midi.StartPlayback());
    // Tick 490 lies between the click's note-on at 480 and its note-off at 520, so the stop finds
    // it sounding.
    midi.RunTicks(490);
    EXPECT_TRUE(GetMetronome().IsSounding());
    midi.StopPlayback();
    EXPECT_FALSE(GetMetronome().IsSounding());
    const std::vector<VirtualMidiSend> sends = VirtualMidiSends();
    ASSERT_FALSE(sends.empty());
    // The stop sends the note-off itself instead of leaving it to tick 520.
    EXPECT_TRUE(sends.back().atOnce);
    EXPECT_EQ(sends.back().bytes, (std::vector<BYTE> { 0x89, 76, 0 }));
}

} // namespace
