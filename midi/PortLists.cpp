#include "midi/PortLists.h"

#include <cstdio>

#include "foundation/Profile.h"
#include "midi/CMidi.h"
#include "midi/CMidiInPorts.h"
#include "midi/CMidiOutPorts.h"
#include "midi/PortRecord.h"

namespace {

constexpr const char* kInSection = "MIDI Input Devices";
constexpr const char* kOutSection = "MIDI Output Devices";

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

void LoadPorts(CMidiPorts& table, const char* section, const char* countName)
{
    table.RemoveAll();
    DWORD count = ReadProfileDword(section, countName, 0);
    if (count > static_cast<DWORD>(kMaxSavedPorts))
        count = kMaxSavedPorts;
    for (DWORD i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%lu", static_cast<unsigned long>(i));
        char name[PortRecord::kNameSize + 1] = "";
        ReadProfileText(section, key, name, sizeof name);
        // A name saved twice names one port.
        if (name[0] == '\0' || table.FindPortByName(name) != -1)
            continue;
        table.OpenByName(name);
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
