// The engine's devices and port tables: numbering, the master table, opening a port by name, emptying a table
// closing its devices, and which inputs a reset restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "midi/CMidi.h"
#include "midi/CMidiIn.h"
#include "midi/CMidiInPorts.h"
#include "midi/CMidiOut.h"
#include "midi/CMidiOutPorts.h"
#include "platform/core/LittleEndian.h"
#include "score/CDevices.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;

TEST(MidiPorts, DevicesAreNumberedOutputsFirstAndOpenedByName)
{
    MidiEngineScope engine { { "Synth", "Piano" }, { "Keys", "Pads" } };
    CMidi& midi = *GetMidi();
    // The outputs take ports 0 and 1 and the inputs 2 and 3. A number past the four devices, such
    // as 300, is answered as no input.
    ASSERT_EQ(midi.OpenDevices(), 4);
    ASSERT_EQ(MidiDevices().GetCount(), 4);
    EXPECT_EQ(engine.Port("Synth"), 0);
    EXPECT_EQ(engine.Port("Piano"), 1);
    EXPECT_EQ(engine.Port("Keys"), 2);
    EXPECT_EQ(engine.Port("Pads"), 3);
    EXPECT_FALSE(midi.IsInputPort(1));
    EXPECT_TRUE(midi.IsInputPort(3));
    EXPECT_FALSE(midi.IsInputPort(300));
    // Every table answers from the master table: the output table holds no input, yet knows one.
    EXPECT_TRUE(MidiOutPorts().IsInputPort(3));
    EXPECT_FALSE(MidiInPorts().IsInputPort(0));
    EXPECT_EQ(MidiOutPorts().GetCount(), 2) << "every device, not yet opened";
    EXPECT_EQ(MidiOutPorts().GetPortHandle(0), 0u);

    // Opening by name adds to the table, so it is emptied first and the count of 1 below comes
    // from Piano alone.
    MidiOutPorts().RemoveAll();
    EXPECT_FALSE(MidiOutPortTable().OpenByName("Nothing"));
    ASSERT_TRUE(MidiOutPortTable().OpenByName("Piano"));
    ASSERT_EQ(MidiOutPorts().GetCount(), 1);
    EXPECT_EQ(MidiOutPorts().GetPortId(0), 1);
    // GetPortId takes a place in the table, GetPortHandle a port number: the single entry at place
    // 0 is port 1.
    EXPECT_EQ(MidiOutPorts().GetPortHandle(1), MidiOutDevice(1)->GetHandle());
    EXPECT_TRUE(MidiOutDevice(1)->IsOpen());
    EXPECT_FALSE(MidiOutDevice(0)->IsOpen());
    EXPECT_FALSE(MidiInPorts().OpenByName("Piano")) << "no input of that name";
}

TEST(MidiPorts, ProgramOfAPatchIsItsLowByteOrNone)
{
    // The program is the low byte of the patch in two's complement: -2 is 0xFFFFFFFE and gives
    // 0xFE. So 0xFF results both from -1 and from 0xFF0102FF.
    const struct {
        int32_t patch;
        BYTE program;
    } cases[] = { { -1, 0xFF }, { 0, 0 }, { 127, 127 }, { static_cast<int32_t>(0xFF00107Fu), 0x7F },
                  { static_cast<int32_t>(0xFF0102FFu), 0xFF }, { -2, 0xFE } };
    for (const auto& c : cases)
        EXPECT_EQ(CDevices::ProgramOf(c.patch), c.program) << std::hex << c.patch;
}

TEST(MidiPorts, EmptyingATableClosesItsDevicesAndAnInputStopsPollingFirst)
{
    MidiEngineScope engine { { "Synth" }, { "Keys", "Pads" } };
    CMidi& midi = *GetMidi();
    midi.ResetDevices(FALSE);
    ASSERT_TRUE(MidiInDevice(0)->IsPolling());
    // Open now are one output, two inputs and the clock. Emptying the input table takes off two,
    // emptying the output table one more.
    ASSERT_EQ(VirtualMidiOpenCount(), 4);

    MidiInPorts().RemoveAll();
    EXPECT_FALSE(MidiInDevice(0)->IsPolling());
    EXPECT_FALSE(MidiInDevice(0)->IsOpen());
    EXPECT_EQ(VirtualMidiOpenCount(), 2);
    MidiEngineScope::Advance(300); // polls due now find nothing to read
    MidiOutPorts().RemoveAll();
    EXPECT_EQ(VirtualMidiOpenCount(), 1) << "the clock";
    const std::vector<std::string> calls = VirtualMidiCalls();
    // Gives the place in the log of the first call that begins with this text, or the log's size
    // if there is none. The last check below, that CloseMidiOut lies before the end, therefore
    // also proves through the chain of comparisons that the other two calls were made.
    auto at = [&](const char* start) {
        return std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; }) -
               calls.begin();
    };
    EXPECT_LT(at("CloseMidiIn"), at("ResetMidiOut"));
    EXPECT_LT(at("ResetMidiOut"), at("CloseMidiOut")) << "an output is reset before it closes";
    EXPECT_LT(at("CloseMidiOut"), static_cast<long>(calls.size()));
}

TEST(MidiPorts, AResetRestartsOnlyTheChosenInputs)
{
    MidiEngineScope engine { { "Synth" }, { "Keys", "Pads" } };
    CMidi& midi = *GetMidi();
    // Only Pads is left chosen. MidiInDevice counts the inputs alone, so Keys is 0 and Pads is 1,
    // although in the common numbering port 0 is the output.
    MidiInPorts().RemoveAll();
    ASSERT_TRUE(MidiInPorts().OpenByName("Pads"));
    midi.ResetDevices(FALSE);
    EXPECT_FALSE(MidiInDevice(0)->IsStarted());
    EXPECT_TRUE(MidiInDevice(1)->IsStarted());
    EXPECT_TRUE(MidiInDevice(1)->IsPolling());
    midi.ResetDevices(TRUE); // asking the user needs the ports dialog: nothing changes
    EXPECT_TRUE(MidiInDevice(1)->IsPolling());
}

} // namespace
