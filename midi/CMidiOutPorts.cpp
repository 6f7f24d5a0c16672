/*
 * Binds the shared port table to the engine's output devices, and keeps the one table the program
 * uses.
 */
#include "midi/CMidiOutPorts.h"

#include <new>

#include "midi/CMidi.h"
#include "midi/CMidiOut.h"

namespace {
constexpr DWORD kOutputOpenFlags = 0x13320;

CDrvMidiDevice* OutputDevice(int index)
{
    return MidiOutDevice(index);
}
} // namespace

CMidiOutPorts::CMidiOutPorts() : CMidiPorts({ PortRecord::kOutput, kOutputOpenFlags, MidiOutDeviceCount, OutputDevice })
{
}

std::unique_ptr<CStdArray> CMidiOutPorts::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CMidiOutPorts);
}

CMidiOutPorts& MidiOutPortTable()
{
    // Built on the first call, so callers don't depend on static initialization order.
    static CMidiOutPorts ports;
    return ports;
}
