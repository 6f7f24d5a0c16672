// The MIDI driver library over the virtual device: descriptions, timed and at-once output, tempo changes at their
// tick, stopping, input stamps, thru and activity; and the system backend where a sequencer does or does not open.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/Kernel.h"
#include "platform/midi/DeviceNames.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiDriver.h"
#include "platform/midi/VirtualMidi.h"

namespace {

using Bytes = std::vector<BYTE>;

// Sends one short event and returns the driver's result, 0 for success. The time is a delta in
// ticks from the port's previous event, or -1 to send at once.
int Put(DWORD output, int32_t time, BYTE status, BYTE data1, BYTE data2 = 0, BYTE data3 = 0)
{
    const MIDIEVENT event { time, status, data1, data2, data3 };
    return _PutMidiOut(output, &event);
}

class VirtualDriver : public ::testing::Test {
protected:
    // The virtual clock and devices must be in place before anything is opened on them. At 480
    // ticks a quarter and the starting tempo of 500 ms a quarter, one millisecond is 0.96 ticks,
    // which the positions in the tests below build on.
    void SetUp() override
    {
        UseVirtualClock(0);
        UseVirtualMidi({ "Out A", "Out B" }, { "Keys" });
        sync = _OpenSync(0, nullptr, 0, 1);
        // Handles are expected above 32; a failed open returns 0, as later tests show.
        ASSERT_GT(sync, 32u);
        ASSERT_EQ(_SetResolution(sync, 480), 0);
        a = _OpenMidiOut(nullptr, 0, sync, 0);
        b = _OpenMidiOut(nullptr, 1, sync, 0);
        keys = _OpenMidiIn(nullptr, 0, sync, 0);
        ASSERT_GT(a, 32u);
        ASSERT_GT(b, 32u);
        ASSERT_GT(keys, 32u);
    }
    void TearDown() override
    {
        // The tests leave most handles open; taking the backend away keeps the next test from
        // meeting these devices.
        SetMidiBackend(nullptr);
        UseRealClock();
    }

    DWORD sync { 0 }, a { 0 }, b { 0 }, keys { 0 };
};

TEST_F(VirtualDriver, DeltasAddToTheirPortsPreviousTickFromEachClockStart)
{
    ASSERT_EQ(_StartSync(sync), 0);
    ASSERT_EQ(Put(a, 0, 0x90, 60, 100), 0);
    ASSERT_EQ(Put(a, 0, 0x90, 64, 100), 0);
    // Each port keeps its own running tick: b goes to 7 and later to 7 + 10 = 17, untouched by the
    // events on a.
    ASSERT_EQ(Put(b, 7, 0x90, 67, 100), 0);
    ASSERT_EQ(Put(a, -1, 0xB0, 7, 90), 0) << "at once, moving nothing";
    ASSERT_EQ(Put(a, 480, 0x80, 60, 0), 0);
    const BYTE sysex[] { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 };
    ASSERT_EQ(_PutMidiOutLong(b, 10, sysex, sizeof sysex), 0);

    const std::vector<VirtualMidiSend> sends = VirtualMidiSends();
    ASSERT_EQ(sends.size(), 6u);
    // Here -1 marks a send made at once. It leaves port a at tick 0, so the following delta of 480
    // lands on 480.
    const std::vector<int64_t> ticks { 0, 0, 7, -1, 480, 17 };
    for (size_t i = 0; i < sends.size(); ++i)
        EXPECT_EQ(sends[i].atOnce ? -1 : sends[i].tick, ticks[i]) << i;
    EXPECT_EQ(sends[5].bytes, Bytes(sysex, sysex + sizeof sysex));
    EXPECT_EQ(sends[1].bytes, (Bytes { 0x90, 64, 100 }));

    // A new start counts from 0 again; a standing clock sends at once.
    ASSERT_EQ(_StopSync(sync), 0);
    // This delta of 5 goes out at once and must not be carried into the next start, where the same
    // delta gives tick 5, not 10 or 485.
    ASSERT_EQ(Put(a, 5, 0xC0, 3), 0);
    ASSERT_EQ(_StartSync(sync), 0);
    ASSERT_EQ(Put(a, 5, 0xC0, 4), 0);
    // The log keeps growing across starts, so the two new sends are at positions 6 and 7.
    const std::vector<VirtualMidiSend> later = VirtualMidiSends();
    EXPECT_TRUE(later[6].atOnce);
    // A program change has a single data byte, so the unused second one is not sent.
    EXPECT_EQ(later[6].bytes, (Bytes { 0xC0, 3 }));
    EXPECT_FALSE(later[7].atOnce);
    EXPECT_EQ(later[7].tick, 5);
}

TEST_F(VirtualDriver, StoppingTheClockDropsWhatIsStillScheduled)
{
    ASSERT_EQ(_StartSync(sync), 0);
    Put(a, 0, 0x90, 60, 100);
    Put(a, 96, 0x90, 62, 100);
    // The three notes fall on ticks 0, 96 and 97. After 100 ms the clock is at 96, so only the
    // last is still pending when it stops.
    Put(a, 1, 0x90, 64, 100);
    AdvanceVirtualClock(100); // the clock stands at 96
    EXPECT_EQ(_GetPosition(sync, 0), 96u);
    ASSERT_EQ(_StopSync(sync), 0);
    const std::vector<VirtualMidiSend> sends = VirtualMidiSends();
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_FALSE(sends[0].dropped);
    EXPECT_FALSE(sends[1].dropped) << "due at 96, reached";
    EXPECT_TRUE(sends[2].dropped);
    AdvanceVirtualClock(1000);
    EXPECT_EQ(_GetPosition(sync, 0), 96u) << "a stopped clock stands";
}

TEST_F(VirtualDriver, ATempoChangeTakesEffectWhenTheClockReachesItsTick)
{
    ASSERT_EQ(_SetTempo(sync, 500000), 0);
    ASSERT_EQ(_StartSync(sync), 0);
    // Status 0x00 marks a tempo event whose three data bytes form one number, high byte first:
    // 0x0F4240 is 1,000,000.
    ASSERT_EQ(Put(a, 960, 0x00, 0x0F, 0x42, 0x40), 0); // a quarter lasts 1,000,000 microseconds from tick 960
    EXPECT_EQ(VirtualMidiSends().back().bytes, (Bytes { 0x00, 0x0F, 0x42, 0x40 }));
    AdvanceVirtualClock(500);
    EXPECT_EQ(_GetPosition(sync, 0), 480u);
    AdvanceVirtualClock(500);
    EXPECT_EQ(_GetPosition(sync, 0), 960u);
    // At the new tempo, 1000 ms is a single quarter, so the position grows by 480 from 960 to
    // 1440.
    AdvanceVirtualClock(1000);
    EXPECT_EQ(_GetPosition(sync, 0), 1440u);
    // Set at once, the tempo goes on from where the clock stands.
    ASSERT_EQ(_SetTempo(sync, 250000), 0);
    // 250 ms is now a full quarter, which adds 480 ticks to the 1440 already counted; the ticks
    // before the change are not recalculated.
    AdvanceVirtualClock(250);
    EXPECT_EQ(_GetPosition(sync, 0), 1920u);
    EXPECT_NE(_SetTempo(sync + 1000, 250000), 0) << "no such clock";
}

TEST_F(VirtualDriver, InputIsStampedWithTheClockAndKeptOnlyWhileStarted)
{
    EXPECT_FALSE(VirtualMidiInject(0, 0x90, 60, 1)) << "not started";
    ASSERT_EQ(_StartMidiIn(keys), 0);
    ASSERT_EQ(_StartSync(sync), 0);
    // 105 ms make 100.8 ticks, rounded down to 100; the total of 261 ms below makes 250.56,
    // rounded down to 250.
    AdvanceVirtualClock(105); // tick 100
    ASSERT_TRUE(VirtualMidiInject(0, 0x90, 60, 90));
    AdvanceVirtualClock(156); // tick 250
    ASSERT_TRUE(VirtualMidiInject(0, 0x80, 60, 0));
    MIDIEVENT event {};
    ASSERT_TRUE(_GetMidiIn(keys, &event));
    EXPECT_EQ(event.time, 100);
    EXPECT_EQ(event.status, 0x90);
    ASSERT_TRUE(_GetMidiIn(keys, &event));
    // Input times are deltas as well: the second event came at tick 250, 150 after the first.
    EXPECT_EQ(event.time, 150);
    EXPECT_FALSE(_GetMidiIn(keys, &event));
    ASSERT_EQ(_StopMidiIn(keys), 0);
    // A stopped input refuses new events, so the queue stays empty as well.
    EXPECT_FALSE(VirtualMidiInject(0, 0x90, 61, 90));
    EXPECT_FALSE(_GetMidiIn(keys, &event));
    ASSERT_EQ(_CloseMidiIn(keys), 0);
    EXPECT_FALSE(VirtualMidiInject(0, 0x90, 61, 90));
}

TEST_F(VirtualDriver, ThruEchoesChannelMessagesTransposedOnItsChannel)
{
    // The echo goes to channel nibble 4, five semitones lower: note 60 on status 0x90 becomes 55
    // on 0x94. The input has not been started, so thru works without recording.
    ASSERT_EQ(_UpdateMidiThru(keys, b, MIDI_THRU_ON | MIDI_THRU_FOLLOW, 4, -5), 0);
    VirtualMidiInject(0, 0x90, 60, 90);
    VirtualMidiInject(0, 0x90, 3, 90); // -2: no note, dropped
    // A program number is no pitch: 7 keeps its value and only the channel changes, from 0xC1 to
    // 0xC4.
    VirtualMidiInject(0, 0xC1, 7, 0);
    VirtualMidiInject(0, 0xF8, 0, 0); // system messages are not echoed
    const std::vector<VirtualMidiSend> sends = VirtualMidiSends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].output, 1);
    EXPECT_TRUE(sends[0].atOnce);
    EXPECT_EQ(sends[0].bytes, (Bytes { 0x94, 55, 90 }));
    EXPECT_EQ(sends[1].bytes, (Bytes { 0xC4, 7 }));

    VirtualMidiClearLog();
    // Without MIDI_THRU_ON the other flag echoes nothing.
    ASSERT_EQ(_UpdateMidiThru(keys, b, MIDI_THRU_FOLLOW, 4, 0), 0);
    VirtualMidiInject(0, 0x90, 60, 90);
    EXPECT_TRUE(VirtualMidiSends().empty()) << "thru off";
}

TEST_F(VirtualDriver, ActivityTellsOfInputAndOutputSinceItWasLastAsked)
{
    EXPECT_EQ(_GetActivity(200), 0u);
    Put(a, -1, 0x90, 60, 1);
    EXPECT_EQ(_GetActivity(200), MIDI_ACTIVITY_OUT);
    // Asking clears what was noted, so a second call with nothing in between answers 0.
    EXPECT_EQ(_GetActivity(200), 0u);
    // The input is not started and keeps no event, yet what arrives still counts as activity.
    VirtualMidiInject(0, 0x90, 60, 1);
    EXPECT_EQ(_GetActivity(200), MIDI_ACTIVITY_IN);
}

TEST_F(VirtualDriver, OpensAndSendsThatCannotBeDoneFail)
{
    EXPECT_EQ(_OpenMidiOut(nullptr, 0, sync, 0), 0u) << "open already";
    EXPECT_EQ(_OpenMidiOut(nullptr, 2, sync, 0), 0u) << "no such device";
    EXPECT_EQ(_OpenMidiIn(nullptr, 1, sync, 0), 0u);
    EXPECT_NE(Put(0, -1, 0x90, 60, 1), 0) << "no handle";
    // 0x40 lies below 0x80, where MIDI status bytes begin, and is not the tempo marker 0x00
    // either.
    EXPECT_NE(Put(a, -1, 0x40, 60, 1), 0) << "no status";
    ASSERT_EQ(_CloseMidiOut(a), 0);
    EXPECT_NE(Put(a, -1, 0x90, 60, 1), 0) << "closed";
    EXPECT_NE(_CloseMidiOut(a), 0);
    char text[MIDI_DESCRIPTION_SIZE];
    EXPECT_FALSE(_GetMidiOutDescription(2, text));
    EXPECT_TRUE(_GetMidiInDescription(0, text));
    EXPECT_STREQ(text, "Keys");
}

TEST(MidiDeviceNames, DescriptionsAreShortUniqueAndTheSameEachRun)
{
    // The first two names are the same text, since adjacent literals are joined, and are too long
    // as well. They test shortening and numbering together.
    const std::vector<std::string> names { "A synthesizer with a very long name indeed",
                                           "A synthesizer with a very long "
                                           "name indeed",
                                           "Piano", "Piano", "Piano 2" };
    const std::vector<std::string> first = MakeDeviceDescriptions(names);
    EXPECT_EQ(first, MakeDeviceDescriptions(names));
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), names.size());
    for (const std::string& d : first)
        EXPECT_LE(d.size(), 31u) << d;
    EXPECT_EQ(first[0], "A synthesizer with a very long ");
    // The number has to fit within the 31 characters, so the name is cut to 29 to make room for "
    // 2".
    EXPECT_EQ(first[1], "A synthesizer with a very lon 2");
    EXPECT_EQ(first[2], "Piano");
    EXPECT_EQ(first[3], "Piano 2");
    // The device really named "Piano 2" finds that text already given to the second "Piano", so it
    // gets a number of its own.
    EXPECT_EQ(first[4], "Piano 2 2");
}

TEST(MidiBackendSetting, TheEnvironmentNamesTheVirtualDevicesPorts)
{
    struct Case {
        const char* setting;
        bool made;
        DWORD outputs, inputs;
    };
    // Outputs follow the colon, inputs follow the slash, and commas separate the names:
    // "virtual:A/K,L,M" has one output and three inputs. "virtually" shows that a matching
    // beginning is not enough.
    for (const Case& c :
         { Case { "virtual", true, 0, 0 }, Case { "virtual:A,B", true, 2, 0 }, Case { "virtual:A/K,L,M", true, 1, 3 },
           Case { "alsa", false, 0, 0 }, Case { "virtually", false, 0, 0 } }) {
        std::shared_ptr<MidiBackend> backend = MakeVirtualMidiFromSetting(c.setting);
        ASSERT_EQ(backend != nullptr, c.made) << c.setting;
        if (!backend)
            continue;
        EXPECT_EQ(backend->OutputCount(), c.outputs) << c.setting;
        EXPECT_EQ(backend->InputCount(), c.inputs) << c.setting;
    }
}

TEST(SystemMidiWithoutSequencer, NoDevicesAndAClockOnSystemTime)
{
    // With a sequencer present there could be devices, and the zero counts below would not hold.
    if (IsSystemMidiAvailable())
        GTEST_SKIP() << "this machine has a sequencer";
    UseVirtualClock(0);
    UseSystemMidi();
    EXPECT_EQ(_GetNumOutDevices(), 0u);
    EXPECT_EQ(_GetNumInDevices(), 0u);
    EXPECT_EQ(_OpenMidiOut(nullptr, 0, 0, 0x13320), 0u);
    EXPECT_EQ(_OpenMidiIn(nullptr, 0, 0, 0xFFFEFFFF), 0u);
    const DWORD sync = _OpenSync(0, nullptr, 0, 1);
    ASSERT_GT(sync, 32u);
    ASSERT_EQ(_SetResolution(sync, 480), 0);
    ASSERT_EQ(_StartSync(sync), 0);
    // Even with no devices the clock runs: 1000 ms give 960 ticks, and after the change to one
    // second a quarter the next 1000 ms add 480.
    AdvanceVirtualClock(1000);
    EXPECT_EQ(_GetPosition(sync, 0), 960u);
    ASSERT_EQ(_SetTempo(sync, 1000000), 0);
    AdvanceVirtualClock(1000);
    EXPECT_EQ(_GetPosition(sync, 0), 1440u);
    EXPECT_EQ(_CloseSync(sync), 0);
    // This test has no fixture, so it puts the backend and the clock back itself.
    SetMidiBackend(nullptr);
    UseRealClock();
}

// Where a sequencer opens: our client's ports are offered, and a note sent to the through port comes back.
TEST(SystemMidiWithSequencer, OurPortsAreListedAndANoteComesBackThroughTheThroughPort)
{
    if (!IsSystemMidiAvailable())
        GTEST_SKIP() << "no sequencer on this machine";
    UseSystemMidi();
    // Returns the first device whose description begins with the given text, or -1. Searching
    // backwards from position 0 can only match at the very start.
    auto find = [](DWORD count, BOOL (*describe)(DWORD, char*), const std::string& start) -> int {
        char text[MIDI_DESCRIPTION_SIZE];
        for (DWORD i = 0; i < count; ++i) {
            if (describe(i, text) && std::string(text).rfind(start, 0) == 0)
                return static_cast<int>(i);
        }
        return -1;
    };
    EXPECT_GE(find(_GetNumOutDevices(), &_GetMidiOutDescription, "Brevano Out"), 0);
    EXPECT_GE(find(_GetNumInDevices(), &_GetMidiInDescription, "Brevano In"), 0);
    const int out = find(_GetNumOutDevices(), &_GetMidiOutDescription, "Midi Through");
    const int in = find(_GetNumInDevices(), &_GetMidiInDescription, "Midi Through");
    if (out < 0 || in < 0) {
        // Skipping returns from the test, so the backend has to be reset before it.
        SetMidiBackend(nullptr);
        GTEST_SKIP() << "no through port";
    }
    const DWORD sync = _OpenSync(0, nullptr, 0, 1);
    const DWORD output = _OpenMidiOut(nullptr, static_cast<DWORD>(out), sync, 0x13320);
    const DWORD input = _OpenMidiIn(nullptr, static_cast<DWORD>(in), sync, 0xFFFEFFFF);
    ASSERT_GT(output, 32u);
    ASSERT_GT(input, 32u);
    // The input must be started before the note is sent, or the returning event would not be kept.
    ASSERT_EQ(_StartMidiIn(input), 0);
    ASSERT_EQ(Put(output, -1, 0x90, 60, 100), 0);
    // The sequencer delivers on its own thread: wait for the event itself (bounded only as a safety net).
    MIDIEVENT event {};
    bool received = false;
    // The real clock is in use here, so the 2000 rounds of 1 ms allow the note roughly two seconds
    // or more to come back.
    for (int i = 0; i < 2000 && !received; ++i) {
        received = _GetMidiIn(input, &event);
        if (!received)
            Sleep(1);
    }
    ASSERT_TRUE(received);
    EXPECT_EQ(event.status, 0x90);
    EXPECT_EQ(event.data1, 60);
    EXPECT_EQ(event.data2, 100);
    // The ports were opened on this clock, so they are closed before it.
    _CloseMidiIn(input);
    _CloseMidiOut(output);
    _CloseSync(sync);
    SetMidiBackend(nullptr);
}

} // namespace
