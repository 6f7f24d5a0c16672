// The chosen port lists in the settings store: saved in table order, loaded by name with the master table's ids,
// a missing or repeated name skipped, a damaged count bounded, and the inputs restarted after loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Profile.h"
#include "midi/CMidi.h"
#include "midi/CMidiIn.h"
#include "midi/CMidiInPorts.h"
#include "midi/CMidiOut.h"
#include "midi/CMidiOutPorts.h"
#include "midi/PortLists.h"
#include "platform/midi/VirtualMidi.h"
#include "score/CDevices.h"
#include "tests/foundation/RegistryScratch.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;

// Checks the round trip between the open port tables and the saved lists, where a section holds a
// count and the names under the keys "0", "1" and so on. Saving is tested by opening ports and
// reading the settings back, loading by writing settings with SaveList and inspecting the tables
// and virtual devices. Loading by names alone is tested apart, since it must leave the outputs
// unopened.
class PortLists : public RegistryScratch {};

// Lists the port names in table order, so that one comparison covers both content and order.
std::vector<std::string> Names(const CDevices& table)
{
    std::vector<std::string> names;
    for (int i = 0; i < table.GetCount(); ++i) {
        char name[64];
        table.GetPortName(table.GetPortId(i), name, sizeof name);
        names.push_back(name);
    }
    return names;
}

std::string SavedText(const char* section, const char* key)
{
    char text[64] = "";
    ReadProfileText(section, key, text, sizeof text);
    return text;
}

// The count is passed separately from the names so that a test can save one that does not match
// them.
void SaveList(const char* section, const char* countName, const std::vector<std::string>& names, DWORD count)
{
    WriteProfileDword(section, countName, count);
    for (size_t i = 0; i < names.size(); ++i)
        WriteProfileText(section, std::to_string(i).c_str(), names[i].c_str());
}

} // namespace

TEST_F(PortLists, SavingWritesTheCountAndTheNamesInTableOrder)
{
    MidiEngineScope engine { { "A", "B", "C" }, { "Keys", "Pads" } };
    // Emptied first, so that the two opens below alone decide the saved count and order; B before
    // A differs from the device order.
    MidiOutPorts().RemoveAll();
    ASSERT_TRUE(MidiOutPortTable().OpenByName("B"));
    ASSERT_TRUE(MidiOutPortTable().OpenByName("A"));
    SaveOutPorts();
    SaveInPorts();
    // The fallback 99 tells a missing count from a saved one.
    EXPECT_EQ(ReadProfileDword("MIDI Output Devices", "MaxOutPort", 99), 2u);
    EXPECT_EQ(SavedText("MIDI Output Devices", "0"), "B");
    EXPECT_EQ(SavedText("MIDI Output Devices", "1"), "A");
    EXPECT_EQ(ReadProfileDword("MIDI Input Devices", "MaxInPort", 99), 2u);
    EXPECT_EQ(SavedText("MIDI Input Devices", "0"), "Keys");
    EXPECT_EQ(SavedText("MIDI Input Devices", "1"), "Pads");
}

TEST_F(PortLists, LoadingOpensEachSavedNameOnceAndSkipsMissingOnes)
{
    MidiEngineScope engine { { "A", "B", "C" }, { "Keys", "Pads" } };
    // Of these four entries "Missing" has no device and the second "B" is already open, which
    // leaves B and A.
    SaveList("MIDI Output Devices", "MaxOutPort", { "B", "Missing", "A", "B" }, 4);
    SaveList("MIDI Input Devices", "MaxInPort", { "Pads", "", "Pads" }, 3);
    LoadOutPorts();
    LoadInPorts();
    EXPECT_EQ(Names(MidiOutPorts()), (std::vector<std::string> { "B", "A" }));
    EXPECT_EQ(MidiOutPorts().GetPortId(0), engine.Port("B"));
    EXPECT_EQ(MidiOutPorts().GetPortId(1), engine.Port("A"));
    EXPECT_TRUE(MidiOutDevice(0)->IsOpen());
    EXPECT_TRUE(MidiOutDevice(1)->IsOpen());
    EXPECT_FALSE(MidiOutDevice(2)->IsOpen()) << "C was not saved";
    // Table position and device index differ: B is entry 0 in the table but output device 1.
    EXPECT_EQ(MidiOutPorts().GetPortHandle(engine.Port("B")), MidiOutDevice(1)->GetHandle());

    EXPECT_EQ(Names(MidiInPorts()), (std::vector<std::string> { "Pads" }));
    EXPECT_EQ(MidiInPorts().GetPortId(0), engine.Port("Pads"));
    EXPECT_TRUE(MidiInDevice(1)->IsPolling()) << "the loaded input was restarted";
    EXPECT_FALSE(MidiInDevice(0)->IsOpen());
}

TEST_F(PortLists, ADamagedCountIsBoundedAndAMissingListLoadsNothing)
{
    MidiEngineScope engine { { "A", "B" }, { "Keys" } };
    // The count is far above the single saved name and does not fit a signed 32-bit integer;
    // loading must still end with just A.
    SaveList("MIDI Output Devices", "MaxOutPort", { "A" }, 4000000000u);
    LoadOutPorts();
    EXPECT_EQ(Names(MidiOutPorts()), (std::vector<std::string> { "A" }));
    LoadInPorts(); // nothing saved
    EXPECT_EQ(MidiInPorts().GetCount(), 0);
    EXPECT_FALSE(MidiInDevice(0)->IsOpen());
}

// A print enters the saved outputs by name without opening them; the devices are named only when one is saved.
TEST_F(PortLists, NamesOnlyLoadingNamesTheDevicesOnlyForASavedOutput)
{
    // No engine scope is used here, so the test empties the device and port tables itself, before
    // and after.
    UseVirtualMidi({ "A", "B" }, { "Keys" });
    MidiDevices().RemoveAll();
    LoadOutPortNames(); // nothing saved
    EXPECT_EQ(MidiOutPortTable().GetCount(), 0);
    EXPECT_EQ(MidiDevices().GetCount(), 0) << "no device was asked for";

    SaveList("MIDI Output Devices", "MaxOutPort", { "B", "Missing" }, 2);
    LoadOutPortNames();
    EXPECT_EQ(Names(MidiOutPortTable()), (std::vector<std::string> { "B" }));
    // Two outputs and one input make three devices, although only B enters the port table.
    EXPECT_EQ(MidiDevices().GetCount(), 3);
    EXPECT_EQ(MidiOutPortTable().GetPortId(0), 1) << "B's id among the devices named";
    MidiOutPortTable().RemoveAll();
    MidiDevices().RemoveAll();
}
