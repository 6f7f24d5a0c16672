/*
 * Keeps MIDI ports as fixed-size byte records in an array and reads their fields at stored
 * offsets. Lookups go through the records in order and the first match wins, so among duplicate
 * ids or names the earliest record answers. Most other queries start from FindPort. Two tables are
 * shared by the whole program: the one MidiDevices builds on its first call, and the output table
 * that SetMidiOutPortTable installs.
 */
#include "score/CDevices.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/core/LittleEndian.h"

namespace {

// The source may fill its field with no terminator, so its length is bounded by the field's size.
// The result is cut to fit and ended with a zero: a buffer of 4 given "Piano" gets "Pia".
void DevicesCopyBounded(const char* source, size_t sourceSize, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return;
    }
    const size_t length = strnlen(source, sourceSize);
    const size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, source, n);
    buffer[n] = '\0';
}

} // namespace

void CopyPortName(const BYTE* record, char* buffer, size_t size)
{
    DevicesCopyBounded(reinterpret_cast<const char*>(record + PortRecord::kName), PortRecord::kNameSize, buffer, size);
}

CDevices::CDevices()
{
    SetRecordSize(PortRecord::kSize);
}

BYTE* CDevices::AddPort(int16_t id, uint16_t kind, uint16_t channelMask, const char* name)
{
    BYTE record[PortRecord::kSize] {};
    StoreI16(record + PortRecord::kId, id);
    StoreU16(record + PortRecord::kKind, kind);
    StoreU16(record + PortRecord::kChannelMask, channelMask);
    if (name != nullptr) {
        // The record starts zeroed and the copy stops one byte short, so the stored name still
        // ends in a zero.
        std::strncpy(reinterpret_cast<char*>(record + PortRecord::kName), name, PortRecord::kNameSize - 1);
    }
    return static_cast<BYTE*>(Add(record));
}

int16_t CDevices::GetPortId(int index) const
{
    if (index < 0 || index >= GetCount()) {
        return 0;
    }
    return LoadI16(static_cast<BYTE*>(GetAt(index)) + PortRecord::kId);
}

BYTE* CDevices::FindPort(int16_t id) const
{
    for (int i = 0; i < GetCount(); ++i) {
        auto* record = static_cast<BYTE*>(GetAt(i));
        if (LoadI16(record + PortRecord::kId) == id) {
            return record;
        }
    }
    return nullptr;
}

// A missing id gives 0, the same as a match on the first record; FindPort tells the two apart.
int CDevices::FindPortIndex(int16_t id) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (LoadI16(static_cast<BYTE*>(GetAt(i)) + PortRecord::kId) == id) {
            return i;
        }
    }
    return 0;
}

void CDevices::GetPortName(int16_t id, char* buffer, size_t size) const
{
    const BYTE* record = FindPort(id);
    if (record == nullptr) {
        DevicesCopyBounded("None", 5, buffer, size);
        return;
    }
    CopyPortName(record, buffer, size);
}

void CDevices::GetPortChannelName(int16_t id, int16_t channel, char* buffer, size_t size) const
{
    char name[PortRecord::kNameSize + 1];
    GetPortName(id, name, sizeof name);
    // Channels count from 0 and are shown from 1: channel 9 of a port named "Synth" reads
    // "Synth-10". The value -1 asks for the name alone.
    if (channel == -1) {
        DevicesCopyBounded(name, sizeof name, buffer, size);
        return;
    }
    if (buffer != nullptr && size > 0) {
        std::snprintf(buffer, size, "%s-%d", name, channel + 1);
    }
}

BOOL CDevices::IsChannelEnabled(int16_t id, int16_t channel) const
{
    const BYTE* record = FindPort(id);
    if (record == nullptr || channel < 0 || channel > 15) {
        return FALSE;
    }
    // Channel 0 is the top bit of the mask and channel 15 the lowest; channel 9 tests 0x8000 >> 9,
    // which is 0x0040.
    return (LoadU16(record + PortRecord::kChannelMask) & (0x8000u >> channel)) != 0 ? TRUE : FALSE;
}

int16_t CDevices::FindPortForChannel(int16_t channel) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const int16_t id = LoadI16(static_cast<const BYTE*>(GetAt(i)) + PortRecord::kId);
        if (IsChannelEnabled(id, channel)) {
            return id;
        }
    }
    return -1;
}

BOOL CDevices::IsInputPort(int16_t id) const
{
    // Looks in the shared table of MidiDevices, not in this one, so the answer is the same
    // whichever table is asked.
    const BYTE* record = MidiDevices().FindPort(id);
    return record != nullptr && LoadU16(record + PortRecord::kKind) == PortRecord::kInput ? TRUE : FALSE;
}

int16_t CDevices::FindPortByName(const char* name) const
{
    if (name == nullptr) {
        return -1;
    }
    for (int i = 0; i < GetCount(); ++i) {
        const auto* record = static_cast<const BYTE*>(GetAt(i));
        const char* portName = reinterpret_cast<const char*>(record + PortRecord::kName);
        const size_t length = strnlen(portName, PortRecord::kNameSize);
        if (std::strlen(name) == length && std::memcmp(portName, name, length) == 0) {
            return LoadI16(record + PortRecord::kId);
        }
    }
    return -1;
}

DWORD CDevices::GetPortHandle(int16_t id) const
{
    const BYTE* record = FindPort(id);
    return record != nullptr ? LoadU32(record + PortRecord::kHandle) : 0;
}

BYTE* CDevices::FindKindByName(const char* name, uint16_t kind) const
{
    if (name == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < GetCount(); ++i) {
        auto* record = static_cast<BYTE*>(GetAt(i));
        const char* portName = reinterpret_cast<const char*>(record + PortRecord::kName);
        const size_t length = strnlen(portName, PortRecord::kNameSize);
        if (LoadU16(record + PortRecord::kKind) == kind && std::strlen(name) == length &&
            std::memcmp(portName, name, length) == 0) {
            return record;
        }
    }
    return nullptr;
}

BOOL CDevices::UsesInstrumentNames(int16_t, int16_t, int32_t) const
{
    return TRUE;
}

BOOL CDevices::ValidateHeader(SHORT recordSize, SHORT count, LONG length) const
{
    return recordSize == PortRecord::kSize && count >= 0 && length == static_cast<LONG>(count) * PortRecord::kSize
               ? TRUE
               : FALSE;
}

std::unique_ptr<CStdArray> CDevices::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CDevices);
}

namespace {
CDevices* g_outputTable = nullptr;
} // namespace

CDevices& MidiOutPorts()
{
    // While no table is set, callers get a shared one that starts empty, so they need no null
    // test.
    if (g_outputTable != nullptr)
        return *g_outputTable;
    static CDevices none;
    return none;
}

void SetMidiOutPortTable(CDevices* table)
{
    // Only the pointer is kept, so the table has to stay alive until another table or null is set.
    g_outputTable = table;
}

CDevices& MidiDevices()
{
    static CDevices devices;
    return devices;
}
