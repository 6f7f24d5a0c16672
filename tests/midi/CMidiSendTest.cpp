// The engine's sends as the driver receives them: per-port deltas at the engine's current tick, at-once sends,
// the byte senders and patch selection, and sends from two threads at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "midi/CMidi.h"
#include "midi/MessageRecord.h"
#include "platform/kernel/Kernel.h"
#include "score/CPreferences.h"
#include "score/TransportState.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;
using Sent = MidiEngineScope::Sent;
using Bytes = std::vector<BYTE>;

// Members are initialised in the order they are declared, and that order matters: engine must be
// set up before GetMidi is asked and before Port can look up a name. In the expected sends a is
// output 0 and b is output 1.
class MidiSends : public ::testing::Test {
protected:
    MidiEngineScope engine { { "Synth A", "Synth B" }, { "Keys" } };
    CMidi& midi = *GetMidi();
    const int16_t a = engine.Port("Synth A");
    const int16_t b = engine.Port("Synth B");
};

TEST_F(MidiSends, EachPortGetsTheTicksSinceItsOwnPreviousMessage)
{
    // The player runs the action stored under a tick when playback reaches that tick, so these
    // sends are made from inside the running engine.
    engine.player.actions[0] = [&] {
        midi.SendShort(a, 0x90, 60, 100);
        midi.SendShort(a, 0x90, 64, 100);
    };
    engine.player.actions[7] = [&] { midi.SendShort(b, 0x90, 67, 90); };
    engine.player.actions[480] = [&] { midi.SendShort(a, 0x80, 60, 0); };
    ASSERT_TRUE(midi.StartPlayback());
    // The number is the tick to stop before, so it takes 481 to run the action at 480.
    midi.RunTicks(481);

    const std::vector<VirtualMidiSend> sends = VirtualMidiSends();
    ASSERT_EQ(sends.size(), 4u);
    std::vector<int32_t> deltas;
    for (const VirtualMidiSend& s : sends)
        deltas.push_back(s.delta);
    // In the order sent: two at tick 0 on a, b's first message 7 ticks after the start, then 480
    // on a, counted from its own last message at 0. A count shared by both ports would give 473
    // there.
    EXPECT_EQ(deltas, (std::vector<int32_t> { 0, 0, 7, 480 }));
    EXPECT_EQ(MidiEngineScope::Sends(), (std::vector<Sent> { { 0, 0, { 0x90, 60, 100 } },
                                                             { 0, 0, { 0x90, 64, 100 } },
                                                             { 1, 7, { 0x90, 67, 90 } },
                                                             { 0, 480, { 0x80, 60, 0 } } }));
}

TEST_F(MidiSends, PortsOutsideTheTableAreSkippedAndAStandingClockSendsAtOnce)
{
    EXPECT_TRUE(midi.SendShort(99, 0x90, 60, 100)) << "a port not in the table is nothing to do";
    EXPECT_TRUE(midi.SendShort(-1, 0x90, 60, 100));
    EXPECT_TRUE(VirtualMidiSends().empty());

    ASSERT_TRUE(midi.SendShort(a, 0x90, 60, 100));
    // The pause shows only in the ms of the second send. With the engine's clock standing there
    // are no ticks to count, so its delta stays -1.
    AdvanceVirtualClock(250);
    ASSERT_TRUE(midi.SendShort(a, 0x80, 60, 0));
    // While the clock runs, a negative time still means at once.
    ASSERT_TRUE(midi.StartPlayback());
    ASSERT_TRUE(midi.SendEvent(b, MIDIEVENT { -1, 0xB0, 7, 100, 0 }));

    const std::vector<VirtualMidiSend> sends = VirtualMidiSends();
    ASSERT_EQ(sends.size(), 3u);
    for (const VirtualMidiSend& s : sends) {
        EXPECT_TRUE(s.atOnce);
        EXPECT_EQ(s.delta, -1);
    }
    EXPECT_EQ(sends[0].ms, 0u);
    EXPECT_EQ(sends[1].ms, 250u);
    EXPECT_EQ(sends[2].output, 1);
}

TEST_F(MidiSends, ByteSendersAndPatchesSendExactlyTheseMessages)
{
    Bytes sysex { 0xF0, 0x43 };
    // The mask keeps the filler bytes below 0x80, so none of them is a status byte. With the
    // closing 0xF7 the message has 249 bytes, and 249 + 6 = 255 is the most the record's length
    // byte can hold.
    while (sysex.size() < 248)
        sysex.push_back(static_cast<BYTE>(sysex.size() & 0x7F));
    sysex.push_back(0xF7);
    // SendCurrentPatch takes its port, channel and patch from here: b, 5 and 9 become 0xC5, 9 on
    // output 1.
    GetPreferences().SetThru(CPreferences::Thru { true, true, b, 5, 9, 0 });

    struct Case {
        const char* name;
        std::function<BOOL()> send;
        std::vector<Sent> expected;
    };
    // A patch holds the bank's MSB in its top byte, the LSB in the next and the program in the
    // lowest: 16908293 is 0x01020005, so bank 1/2 and program 5. An MSB over 127 is left out by
    // itself, while a program over 127 stops the whole selection. Song position 1000 is 7 * 128 +
    // 104 and goes out low part first, as 0x68, 0x07.
    const std::vector<Case> cases = {
        { "reset channel",
          [&] { return midi.ResetChannel(a, 3); },
          { { 0, -1, { 0xB3, 123, 0 } }, { 0, -1, { 0xE3, 0, 64 } }, { 0, -1, { 0xB3, 64, 0 } } } },
        { "patch 5 with bank",
          [&] { return midi.SelectPatch(a, 2, 5, TRUE); },
          { { 0, -1, { 0xB2, 0, 0 } }, { 0, -1, { 0xB2, 32, 0 } }, { 0, -1, { 0xC2, 5 } } } },
        { "patch 5", [&] { return midi.SelectPatch(a, 2, 5, FALSE); }, { { 0, -1, { 0xC2, 5 } } } },
        { "bank 1/2 program 5",
          [&] { return midi.SelectPatch(a, 2, 16908293, FALSE); },
          { { 0, -1, { 0xB2, 0, 1 } }, { 0, -1, { 0xB2, 32, 2 } }, { 0, -1, { 0xC2, 5 } } } },
        { "bits 8-15 ignored",
          [&] { return midi.SelectPatch(a, 2, 16908293 + 0x1200, FALSE); },
          { { 0, -1, { 0xB2, 0, 1 } }, { 0, -1, { 0xB2, 32, 2 } }, { 0, -1, { 0xC2, 5 } } } },
        { "bank MSB 128 not sent",
          [&] { return midi.SelectPatch(a, 2, static_cast<int32_t>(0x80020005u), FALSE); },
          { { 0, -1, { 0xB2, 32, 2 } }, { 0, -1, { 0xC2, 5 } } } },
        { "patch 200 sends nothing", [&] { return midi.SelectPatch(a, 2, 200, FALSE); }, {} },
        { "patch -2 sends nothing", [&] { return midi.SelectPatch(a, 2, -2, TRUE); }, {} },
        { "no patch", [&] { return midi.SelectPatch(a, 2, -1, TRUE); }, {} },
        { "current patch", [&] { return midi.SendCurrentPatch(); }, { { 1, -1, { 0xC5, 9 } } } },
        { "clock alone", [&] { return midi.SendClock(a); }, { { 0, -1, { 0xF8 } } } },
        { "song position 1000", [&] { return midi.SendSongPosition(a, 1000); }, { { 0, -1, { 0xF2, 0x68, 0x07 } } } },
        { "real time", [&] { return midi.SendRealTime(b, 0xFC); }, { { 1, -1, { 0xFC } } } },
        { "system exclusive whole",
          [&] { return midi.SendBytes(a, sysex.data(), static_cast<int>(sysex.size())); },
          { { 0, -1, sysex } } },
    };
    for (const Case& c : cases) {
        // Clearing the log leaves each case with its own sends only. The cases that send nothing
        // must still return TRUE: no usable patch is not a failure to send.
        VirtualMidiClearLog();
        EXPECT_TRUE(c.send()) << c.name;
        EXPECT_EQ(MidiEngineScope::Sends(), c.expected) << c.name;
    }
}

TEST_F(MidiSends, MessagesTooLongForTheRecordAreRefusedWhole)
{
    const Bytes longer(300, 0x11);
    EXPECT_FALSE(midi.SendBytes(a, longer.data(), 300));
    EXPECT_FALSE(midi.SendBytes(a, longer.data(), 250)) << "250 + 6 does not fit the length byte";
    EXPECT_FALSE(midi.SendBytes(a, longer.data(), 0));
    BYTE empty[MessageRecord::kHeaderSize] {};
    // The length in a record counts its header too, so this record has no data at all and is
    // refused like SendBytes with 0 bytes.
    empty[MessageRecord::kLength] = MessageRecord::kHeaderSize;
    EXPECT_FALSE(midi.SendSysEx(a, empty));
    EXPECT_TRUE(VirtualMidiSends().empty());
}

TEST_F(MidiSends, TwoThreadsSendingToOnePortKeepEverySendAtItsTick)
{
    // A key and a velocity together carry 14 bits, up to 16383, so 10000 sends can each carry
    // their own number and be recognised in the log.
    constexpr int kSends = 10000;
    ASSERT_TRUE(midi.StartPlayback());
    const int32_t first = midi.GetCurrentTick();
    // One thread steps the engine as the timer would, sending at each tick; the other sends as the GUI would.
    std::thread ticking([&] {
        for (int i = 0; i < kSends; ++i) {
            // The send comes before the step to the next tick, so send i belongs to tick first + i
            // whatever the other thread does.
            midi.SendShort(a, 0x90, static_cast<BYTE>(i & 0x7F), static_cast<BYTE>((i >> 7) & 0x7F));
            midi.RunTicks(midi.GetCurrentTick() + 1);
        }
    });
    std::thread gui([&] {
        for (int i = 0; i < kSends; ++i)
            midi.SendShort(a, 0xA0, 60, static_cast<BYTE>(i & 0x7F));
    });
    ticking.join();
    gui.join();

    const std::vector<VirtualMidiSend> sends = VirtualMidiSends();
    ASSERT_EQ(sends.size(), 2u * kSends);
    int64_t previous = 0;
    int timed = 0;
    for (const VirtualMidiSend& s : sends) {
        ASSERT_FALSE(s.atOnce);
        ASSERT_GE(s.delta, 0);
        // Reading the tick, working out the delta and handing the message to the driver have to be
        // one step for a port. A thread overtaken between them could deliver an older tick after a
        // newer one, with a negative delta.
        ASSERT_GE(s.tick, previous) << "the port's messages reach the driver in tick order";
        previous = s.tick;
        if (s.bytes[0] == 0x90) {
            const int i = s.bytes[1] | (s.bytes[2] << 7);
            ASSERT_EQ(s.tick, first + i) << "send " << i;
            ++timed;
        } else {
            ASSERT_GE(s.tick, first);
            // The other thread may still be sending after the last step, so the tick first +
            // kSends is allowed as well.
            ASSERT_LE(s.tick, first + kSends);
        }
    }
    EXPECT_EQ(timed, kSends);
}

} // namespace
