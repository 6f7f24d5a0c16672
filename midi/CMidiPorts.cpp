/*
 * Opens a device by its description and records its handle as a port, and closes the devices again
 * when the table empties.
 */
#include "midi/CMidiPorts.h"

#include <cstring>

#include "platform/core/LittleEndian.h"

void CMidiPorts::RemoveAll()
{
    // Goes by the engine's devices, not the table's records, so a device without a record is
    // closed too.
    for (int i = 0; i < m_kind.deviceCount(); ++i)
        m_kind.device(i)->Close();
    CDevices::RemoveAll();
}

BOOL CMidiPorts::OpenByName(const char* name)
{
    const BYTE* master = MidiDevices().FindKindByName(name, m_kind.kind);
    if (!master)
        return FALSE;
    for (int i = 0; i < m_kind.deviceCount(); ++i) {
        CDrvMidiDevice* device = m_kind.device(i);
        if (std::strcmp(device->GetDescriptionText(), name) != 0)
            continue;
        // A failed open ends the search; later devices of the same name aren't tried.
        if (!device->Open(static_cast<WORD>(i), m_kind.openFlags))
            return FALSE;
        BYTE* record =
            AddPort(LoadI16(master + PortRecord::kId), m_kind.kind, LoadU16(master + PortRecord::kChannelMask), name);
        if (!record)
            return FALSE;
        StoreU32(record + PortRecord::kHandle, device->GetHandle());
        return TRUE;
    }
    return FALSE;
}
