// The settings the MIDI Devices dialog and the MIDI options keep in the user's settings, as the program loads them
// at start: the chosen input and output ports (a count and the names), and the preferences block that holds the
// metronome clicks, the keyboard thru and the remapping. The input gives the values the store holds: byte 0 the
// stored size of the block (0: its own size, else that many bytes fewer), bytes 1-2 and 3-4 the input and output
// counts, then the block's bytes, then port names one a line (even lines inputs, odd lines outputs). Whatever they
// hold, loading opens only ports the devices have, each once, the thru settings apply, and what the program saves
// of them loads again to the same ports and the same block.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/Profile.h"
#include "midi/CMidi.h"
#include "midi/CMidiInPorts.h"
#include "midi/CMidiOutPorts.h"
#include "midi/PortLists.h"
#include "platform/app/PlatformInfo.h"
#include "platform/core/LittleEndian.h"
#include "platform/kernel/Kernel.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/registry/Registry.h"
#include "score/CDevices.h"
#include "score/CPreferences.h"
#include "score/PortRecord.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

const std::vector<std::string> kOutputs = { "Synth A", "Synth B", "Drums" };
const std::vector<std::string> kInputs = { "Keys", "Pads" };

// The MIDI engine on virtual devices and a virtual clock, opened once for the process as at start.
void OpenEngine()
{
    static const bool opened = [] {
        UseVirtualClock(0);
        UseVirtualMidi(kOutputs, kInputs);
        if (!OpenMidiEngine()) {
            fuzz::Fail("the MIDI engine did not open");
        }
        GetMidi()->OpenDevices();
        // At exit the engine closes first, then the window system (registered in the other order).
        std::atexit(StopPlatformGui);
        std::atexit(CloseMidiEngine);
        return true;
    }();
    (void)opened;
}

std::vector<std::string> Names(const CDevices& table)
{
    std::vector<std::string> names;
    for (int i = 0; i < table.GetCount(); ++i) {
        char name[PortRecord::kNameSize + 1] = "";
        table.GetPortName(table.GetPortId(i), name, sizeof name);
        names.push_back(name);
    }
    return names;
}

void CheckPorts(const std::vector<std::string>& names, const std::vector<std::string>& devices)
{
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        fuzz::Fail("a port was opened twice");
    }
    for (const std::string& name : names) {
        if (std::find(devices.begin(), devices.end(), name) == devices.end()) {
            fuzz::Fail("a port was opened that no device has");
        }
    }
}

struct Loaded {
    std::vector<std::string> in;
    std::vector<std::string> out;
    std::vector<BYTE> block;
    bool operator==(const Loaded&) const = default;
};

Loaded Load()
{
    LoadInPorts();
    LoadOutPorts();
    GetPreferences().Load();
    GetMidi()->ApplyMidiThruSettings();
    const BYTE* block = GetPreferences().GetBlock();
    return Loaded { Names(MidiInPorts()), Names(MidiOutPorts()),
                    std::vector<BYTE>(block, block + CPreferences::kBlockSize) };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    // The text styles' faces are kept by name and found among the program's fonts, as at start.
    fuzz::StartDrawing();
    OpenEngine();
    if (size < 5) {
        return 0;
    }
    // An empty store, then the values the input gives.
    {
        std::ofstream(GetRegistryStoreFolder() + "/HKEY_CURRENT_USER.txt", std::ios::binary | std::ios::trunc);
    }
    ReloadRegistryStore();
    GetPreferences().SetDefaults();
    const size_t shorter = data[0];
    WriteProfileDword("MIDI Input Devices", "MaxInPort", LoadU16(data + 1));
    WriteProfileDword("MIDI Output Devices", "MaxOutPort", LoadU16(data + 3));
    size_t at = 5;
    const size_t blockSize = std::min<size_t>(CPreferences::kBlockSize - std::min<size_t>(shorter, 255), size - at);
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, (std::string(g_pszRegistryRoot) + "\\Preferences").c_str(), 0, nullptr, 0,
                       KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        RegSetValueEx(key, "General", 0, REG_BINARY, data + at, static_cast<DWORD>(blockSize));
        RegCloseKey(key);
    }
    at += blockSize;
    int line = 0;
    while (at < size) {
        const auto* start = data + at;
        const auto* end = std::find(start, data + size, static_cast<uint8_t>('\n'));
        const std::string name(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
        WriteProfileText(line % 2 == 0 ? "MIDI Input Devices" : "MIDI Output Devices",
                         std::to_string(line / 2).c_str(), name.c_str());
        ++line;
        at += name.size() + 1;
    }

    const Loaded loaded = Load();
    CheckPorts(loaded.in, kInputs);
    CheckPorts(loaded.out, kOutputs);
    SaveInPorts();
    SaveOutPorts();
    GetPreferences().Save();
    const Loaded again = Load();
    if (again.in != loaded.in || again.out != loaded.out) {
        fuzz::Fail("the ports the program saved loaded again to other ports");
    }
    if (again.block != loaded.block) {
        const auto differ = std::mismatch(again.block.begin(), again.block.end(), loaded.block.begin());
        std::fprintf(stderr, "preferences block differs at offset %ld\n",
                     static_cast<long>(differ.first - again.block.begin()));
        fuzz::Fail("the preferences the program saved loaded again to another block");
    }
    return 0;
}
