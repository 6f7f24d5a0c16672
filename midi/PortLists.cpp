/*
 * Keeps the chosen ports in the profile as a count plus one name per numbered key, and rebuilds
 * the port tables from them. Inputs and outputs share one save and one load helper, told apart by
 * section and count name. Loading empties the table, then either opens a device for each name or,
 * for names only, copies id and channel mask from the master table, which must be filled first.
 */
#include "midi/PortLists.h"

#include <cstdio>

#include "foundation/Profile.h"
#include "midi/CMidi.h"
#include "midi/CMidiInPorts.h"
#include "midi/CMidiOutPorts.h"
#include "platform/core/LittleEndian.h"
#include "platform/midi/MidiDriver.h"
#include "score/CDevices.h"
#include "score/PortRecord.h"

namespace {

constexpr const char* kInSection = "MIDI Input Devices";
constexpr const char* kOutSection = "MIDI Output Devices";

// Keys of a longer earlier list are not erased here; the count hides them. After saving 2 ports
// over 3, key "2" may remain, but loading stops after key "1".
void SavePorts(const CDevices& table, const char* section, const char* countName)
{
    const int count = table.GetCount();
    WriteProfileDword(section, countName, static_cast<DWORD>(count));
    for (int i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", i);
        char name[PortRecord::kNameSize + 1];
        table.GetPortName(table.GetPortId(i), name, sizeof name);
        WriteProfileText(section, key, name);
    }
}

// Opens each saved name (open) or enters it with its master record's id and channels (names only).
void LoadPorts(CMidiPorts& table, const char* section, const char* countName, bool open = true)
{
    table.RemoveAll();
    // A missing count reads as 0 and leaves the table empty. The value stays unsigned, so a stored
    // -1 is seen as huge and cut to the limit.
    DWORD count = ReadProfileDword(section, countName, 0);
    if (count > static_cast<DWORD>(kMaxSavedPorts))
        count = kMaxSavedPorts;
    for (DWORD i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%lu", static_cast<unsigned long>(i));
        // Cleared for each key, so a read that leaves the buffer untouched is skipped below
        // instead of repeating the previous name.
        char name[PortRecord::kNameSize + 1] = "";
        ReadProfileText(section, key, name, sizeof name);
        // A name saved twice names one port.
        if (name[0] == '\0' || table.FindPortByName(name) != -1)
            continue;
        // In the names-only form a name without an output record in the master table is dropped.
        // The kind is fixed to output, so that form suits the output table only.
        if (open) {
            table.OpenByName(name);
        } else if (const BYTE* master = MidiDevices().FindKindByName(name, PortRecord::kOutput)) {
            table.AddPort(LoadI16(master + PortRecord::kId), PortRecord::kOutput,
                          LoadU16(master + PortRecord::kChannelMask), name);
        }
    }
}

} // namespace

void SaveInPorts()
{
    SavePorts(MidiInPorts(), kInSection, "MaxInPort");
}

void SaveOutPorts()
{
    SavePorts(MidiOutPortTable(), kOutSection, "MaxOutPort");
}

void LoadInPorts()
{
    LoadPorts(MidiInPorts(), kInSection, "MaxInPort");
    if (CMidi* midi = GetMidi())
        midi->ResetDevices(FALSE);
}

void LoadOutPorts()
{
    LoadPorts(MidiOutPortTable(), kOutSection, "MaxOutPort");
}

int NameMidiDevices()
{
    CDevices& master = MidiDevices();
    master.RemoveAll();
    // One id counter runs through outputs and then inputs, and a device without a description uses
    // up no id. With two outputs and one input the ids are 0, 1 and 2; if the second output has no
    // description, the input gets 1 and the result is 2.
    int16_t id = 0;
    char text[MIDI_DESCRIPTION_SIZE] {};
    const DWORD outputCount = _GetNumOutDevices();
    for (DWORD i = 0; i < outputCount; ++i)
        if (_GetMidiOutDescription(i, text))
            master.AddPort(id++, PortRecord::kOutput, PortRecord::kAllChannels, text);
    const DWORD inputCount = _GetNumInDevices();
    for (DWORD i = 0; i < inputCount; ++i)
        if (_GetMidiInDescription(i, text))
            master.AddPort(id++, PortRecord::kInput, PortRecord::kAllChannels, text);
    return id;
}

void LoadOutPortNames()
{
    // A saved name is entered with its master record, so the devices are named first; with none saved the
    // sequencer is not opened at all (opening it reads the sound library's whole configuration).
    if (ReadProfileDword(kOutSection, "MaxOutPort", 0) > 0)
        NameMidiDevices();
    LoadPorts(MidiOutPortTable(), kOutSection, "MaxOutPort", false);
}
