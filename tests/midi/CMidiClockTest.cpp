// The engine's clock: the sync clock's resolution and tempo, tempo changes at their tick, the timer's tick loop
// running ahead of the clock, the count-in before the player, and stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "midi/CMidi.h"
#include "midi/CMidiSync.h"
#include "platform/kernel/MultimediaTimer.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;
using Sent = MidiEngineScope::Sent;

// Whether one logged call begins with `start` and ends with `end`. What lies between is not
// compared, so a test can name the call and its result and leave out the rest.
bool HasCall(const std::string& start, const std::string& end)
{
    const std::vector<std::string> calls = VirtualMidiCalls();
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) {
        // The size is checked first: for a call shorter than `end`, the subtraction below would
        // wrap round.
        return c.rfind(start, 0) == 0 && c.size() >= end.size() &&
               c.compare(c.size() - end.size(), end.size(), end) == 0;
    });
}

DWORD Position()
{
    return GetMidiSync()->GetPosition();
}

class MidiClock : public ::testing::Test {
protected:
    // Declared before `midi`, since members are initialised in that order and GetMidi() is to be
    // asked once the engine is set up.
    MidiEngineScope engine { { "Synth A" }, {} };
    CMidi& midi = *GetMidi();
};

TEST_F(MidiClock, RunsAt480TicksPerQuarterAtThePlayersTempo)
{
    ASSERT_TRUE(midi.StartPlayback());
    // The clock takes microseconds per quarter: 60,000,000 / 120 = 500,000.
    EXPECT_TRUE(HasCall("SetTempo ", " 500000 -> 0")) << "120 beats per minute";
    EXPECT_TRUE(HasCall("StartSync ", " -> 0"));
    EXPECT_TRUE(IsMidiPlaying());
    MidiEngineScope::Advance(1000);
    EXPECT_EQ(Position(), 960u);
    EXPECT_EQ(midi.GetSongTime(), 960);
}

TEST_F(MidiClock, ATempoChangeReachesTheClockAtItsTick)
{
    engine.player.actions[960] = [&] { EXPECT_TRUE(midi.SetTempo(60)); };
    ASSERT_TRUE(midi.StartPlayback());
    MidiEngineScope::Advance(1000); // the engine runs to 960 + 240 and sends the change at 960
    EXPECT_EQ(Position(), 960u);
    // The last three bytes are the tempo, high byte first: 0x0F4240 is 1,000,000 microseconds, or
    // 60 beats per minute.
    EXPECT_EQ(MidiEngineScope::Sends(), (std::vector<Sent> { { 0, 960, { 0x00, 0x0F, 0x42, 0x40 } } }));
    EXPECT_EQ(engine.player.tempo, 60);
    MidiEngineScope::Advance(1000);
    EXPECT_EQ(Position(), 1440u) << "a second at 60 beats per minute is 480 ticks";
}

TEST_F(MidiClock, TempiOutsideTenToFiveHundredAreBroughtIntoRange)
{
    struct Case {
        int bpm;
        int16_t stored;
        std::vector<BYTE> bytes;
    };
    // The tempo is brought into 10 to 500 before 60,000,000 is divided by it, which also keeps 0
    // out of the division. 121 gives 495,867.8, cut to 495,867. At 3 the quotient would be
    // 20,000,000, above the 24-bit limit of 16,777,215.
    const std::vector<Case> cases = {
        { 0, 10, { 0x00, 0x5B, 0x8D, 0x80 } },                                               // 6,000,000
        { 3, 10, { 0x00, 0x5B, 0x8D, 0x80 } },                                               // would not fit 24 bits
        { 1000, 500, { 0x00, 0x01, 0xD4, 0xC0 } },                                           // 120,000
        { -5, 10, { 0x00, 0x5B, 0x8D, 0x80 } },    { 121, 121, { 0x00, 0x07, 0x90, 0xFB } }, // 495,867
    };
    for (const Case& c : cases) {
        // One engine serves all the rows, so the log is emptied to leave just this row's send.
        VirtualMidiClearLog();
        EXPECT_TRUE(midi.SetTempo(c.bpm)) << c.bpm;
        EXPECT_EQ(engine.player.tempo, c.stored) << c.bpm;
        // Tick -1 marks a send that is tied to no tick, as playback has not started.
        EXPECT_EQ(MidiEngineScope::Sends(), (std::vector<Sent> { { 0, -1, c.bytes } })) << c.bpm;
    }
}

TEST_F(MidiClock, AStartAtATempoOfZeroRunsTheClockAtTen)
{
    engine.player.tempo = 0;
    ASSERT_TRUE(midi.StartPlayback());
    EXPECT_TRUE(HasCall("SetTempo ", " 6000000 -> 0"));
    MidiEngineScope::Advance(1000);
    // 10 beats a minute make 10 * 480 / 60 = 80 ticks a second.
    EXPECT_EQ(Position(), 80u);
}

TEST(MidiClockWithoutOutputs, TheTempoIsSetOnTheClock)
{
    MidiEngineScope engine { {}, { "Keys" } };
    CMidi& midi = *GetMidi();
    ASSERT_TRUE(midi.StartPlayback());
    MidiEngineScope::Advance(500);
    ASSERT_EQ(Position(), 480u);
    EXPECT_TRUE(midi.SetTempo(60));
    EXPECT_EQ(engine.player.tempo, 60);
    // With no output to carry a tempo event, the change goes to the clock directly and nothing is
    // sent.
    EXPECT_TRUE(HasCall("SetTempo ", " 1000000 -> 0"));
    MidiEngineScope::Advance(1000);
    EXPECT_EQ(Position(), 960u);
    EXPECT_TRUE(VirtualMidiSends().empty());
}

TEST_F(MidiClock, TheTimerRunsTheEngineAheadOfTheClock)
{
    struct Case {
        int16_t bpm;
        int32_t after100ms;
    };
    // Each end tick is the clock's place after 100 ms plus the look-ahead: 96 + 240 = 336 at 120.
    // At 121 the look-ahead is 480, and the clock's 96.8 is cut to 96.
    for (const Case c : { Case { 120, 96 + 240 }, Case { 121, 96 + 480 }, Case { 60, 48 + 240 } }) {
        engine.player.tempo = c.bpm;
        ASSERT_TRUE(midi.StartPlayback());
        EXPECT_EQ(midi.GetCurrentTick(), CMidi::LookAhead(c.bpm)) << "run once at the start";
        EXPECT_EQ(midi.GetTimerPeriod(), 100u);
        MidiEngineScope::Advance(100);
        EXPECT_EQ(midi.GetCurrentTick(), c.after100ms) << c.bpm;
        midi.StopPlayback();
        EXPECT_EQ(ActiveMultimediaTimers(), 0);
    }
    // A period below 100 is raised to it; 150 stays as it is.
    EXPECT_EQ(CMidi::TimerPeriodFor(1), 100u);
    EXPECT_EQ(CMidi::TimerPeriodFor(100), 100u);
    EXPECT_EQ(CMidi::TimerPeriodFor(150), 150u);
}

TEST_F(MidiClock, ACountInHoldsThePlayerBackAndTheTickLoopRendersOnOddTicks)
{
    midi.SetCountIn(1920);
    EXPECT_TRUE(midi.IsClickOn());
    ASSERT_TRUE(midi.StartPlayback());
    midi.RunTicks(1925);
    ASSERT_FALSE(engine.player.played.empty());
    EXPECT_EQ(engine.player.played.front(), 1920) << "the 1921st tick is the first the player plays";
    // Rendering goes on during the count-in. Tick 1925 itself is not run, so 1923 is the last odd
    // tick.
    EXPECT_EQ(engine.player.rendered.front(), 1);
    EXPECT_EQ(engine.player.rendered.back(), 1923);
}

TEST_F(MidiClock, AFailedSendPlaysTheSameTickAgain)
{
    engine.player.failAt = 250;
    ASSERT_TRUE(midi.StartPlayback());
    midi.RunTicks(300);
    // The failed tick is not passed, so the next run begins with it, and the player's list ends up
    // holding it once.
    EXPECT_EQ(midi.GetCurrentTick(), 250);
    midi.RunTicks(300);
    EXPECT_EQ(midi.GetCurrentTick(), 300);
    EXPECT_EQ(std::count(engine.player.played.begin(), engine.player.played.end(), 250), 1);
}

TEST_F(MidiClock, StoppingDropsWhatIsStillScheduledAndRewindsThePlayer)
{
    engine.player.actions[0] = [&] { midi.SendShort(0, 0x90, 60, 100); };
    engine.player.actions[300] = [&] { midi.SendShort(0, 0x80, 60, 0); };
    ASSERT_TRUE(midi.StartPlayback());
    // The run takes in tick 300, so both notes are handed on. The clock is only at 96 when
    // playback stops, so the first has gone out and the second is still waiting.
    midi.RunTicks(301);
    MidiEngineScope::Advance(100); // the clock reaches 96
    midi.StopPlayback();
    EXPECT_FALSE(IsMidiPlaying());
    EXPECT_EQ(engine.player.rewinds, 1);
    const std::vector<VirtualMidiSend> sends = VirtualMidiSends();
    ASSERT_EQ(sends.size(), 2u) << ::testing::PrintToString(MidiEngineScope::Sends());
    EXPECT_FALSE(sends[0].dropped);
    EXPECT_TRUE(sends[1].dropped);
    EXPECT_EQ(ActiveMultimediaTimers(), 0);
}

} // namespace
