/*
 * Binds the shared port table to the engine's input devices through a record kind, open flags and
 * two device functions.
 */
#include "midi/CMidiInPorts.h"

#include <new>

#include "midi/CMidi.h"
#include "midi/CMidiIn.h"

namespace {
constexpr DWORD kInputOpenFlags = 0xFFFEFFFF;

CDrvMidiDevice* InputDevice(int index)
{
    return MidiInDevice(index);
}
} // namespace

CMidiInPorts::CMidiInPorts() : CMidiPorts({ PortRecord::kInput, kInputOpenFlags, MidiInDeviceCount, InputDevice }) {}

std::unique_ptr<CStdArray> CMidiInPorts::NewEmpty() const
{
    // Null, not an exception, when memory runs out.
    return std::unique_ptr<CStdArray>(new (std::nothrow) CMidiInPorts);
}

CMidiInPorts& MidiInPorts()
{
    static CMidiInPorts ports;
    return ports;
}
