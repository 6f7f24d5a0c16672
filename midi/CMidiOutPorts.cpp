#include "midi/CMidiOutPorts.h"

#include <cstring>
#include <new>

#include "midi/CMidi.h"
#include "midi/CMidiOut.h"
#include "platform/core/LittleEndian.h"

namespace {
constexpr DWORD kOutputOpenFlags = 0x13320;
}

void CMidiOutPorts::RemoveAll()
{
    for (int i = 0; i < MidiOutDeviceCount(); ++i)
        MidiOutDevice(i)->Close();
    CDevices::RemoveAll();
}

BOOL CMidiOutPorts::OpenByName(const char* name)
{
    const BYTE* master = MidiDevices().FindKindByName(name, PortRecord::kOutput);
    if (!master)
        return FALSE;
    for (int i = 0; i < MidiOutDeviceCount(); ++i) {
        CMidiOut* device = MidiOutDevice(i);
        if (std::strcmp(device->GetDescriptionText(), name) != 0)
            continue;
        if (!device->Open(static_cast<WORD>(i), kOutputOpenFlags))
            return FALSE;
        BYTE* record = AddPort(LoadI16(master + PortRecord::kId), PortRecord::kOutput,
                               LoadU16(master + PortRecord::kChannelMask), name);
        if (!record)
            return FALSE;
        StoreU32(record + PortRecord::kHandle, device->GetHandle());
        return TRUE;
    }
    return FALSE;
}

std::unique_ptr<CStdArray> CMidiOutPorts::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CMidiOutPorts);
}

CMidiOutPorts& MidiOutPortTable()
{
    static CMidiOutPorts ports;
    return ports;
}

CDevices& MidiOutPorts()
{
    return MidiOutPortTable();
}
