#include "midi/CMidiInPorts.h"

#include <cstring>
#include <new>

#include "midi/CMidi.h"
#include "midi/CMidiIn.h"
#include "platform/core/LittleEndian.h"

namespace {
constexpr DWORD kInputOpenFlags = 0xFFFEFFFF;
}

void CMidiInPorts::RemoveAll()
{
    for (int i = 0; i < MidiInDeviceCount(); ++i)
        MidiInDevice(i)->Close();
    CDevices::RemoveAll();
}

BOOL CMidiInPorts::OpenByName(const char* name)
{
    const BYTE* master = MidiDevices().FindKindByName(name, PortRecord::kInput);
    if (!master)
        return FALSE;
    for (int i = 0; i < MidiInDeviceCount(); ++i) {
        CMidiIn* device = MidiInDevice(i);
        if (std::strcmp(device->GetDescriptionText(), name) != 0)
            continue;
        if (!device->Open(static_cast<WORD>(i), kInputOpenFlags))
            return FALSE;
        BYTE* record = AddPort(LoadI16(master + PortRecord::kId), PortRecord::kInput,
                               LoadU16(master + PortRecord::kChannelMask), name);
        if (!record)
            return FALSE;
        StoreU32(record + PortRecord::kHandle, device->GetHandle());
        return TRUE;
    }
    return FALSE;
}

std::unique_ptr<CStdArray> CMidiInPorts::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CMidiInPorts);
}

CMidiInPorts& MidiInPorts()
{
    static CMidiInPorts ports;
    return ports;
}
