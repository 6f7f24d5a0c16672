#pragma once
// The virtual MIDI device: a deterministic backend of the driver calls for tests and for running without hardware.
// It offers named outputs and inputs, takes input injected by the caller, runs its clock on the kernel's tick count
// (so on the virtual clock it moves only as the test advances time) at the set tempo, and keeps a log of every
// message sent and of every other call. Input is stamped with the clock's position; MIDI thru echoes at once.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

class MidiBackend;

// One message given to an output.
struct VirtualMidiSend {
    int output { 0 };      // index of the output device
    bool atOnce { false }; // sent at once: `ms` holds the tick count then; otherwise `tick` is the clock tick it is due
    int64_t tick { 0 };
    DWORD ms { 0 };
    int32_t delta { 0 }; // the time the send carried
    std::vector<BYTE> bytes;
    bool dropped { false }; // still scheduled when the clock stopped, so never played
};

// Makes a fresh virtual device with these outputs and inputs the current backend.
void UseVirtualMidi(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);
// The device a setting names: "virtual", "virtual:Out A,Out B" or "virtual:Out A/In A,In B"; null for any other text.
std::shared_ptr<MidiBackend> MakeVirtualMidiFromSetting(const char* setting);

// The following act on the virtual device made last.
// Plays a message into an input as a keyboard would; true when the input is started and keeps it.
bool VirtualMidiInject(int input, BYTE status, BYTE data1, BYTE data2);
std::vector<VirtualMidiSend> VirtualMidiSends();
// Every call other than a send, in order, as text ("OpenMidiOut 0 -> 4096", "StopSync 4097", ...).
std::vector<std::string> VirtualMidiCalls();
void VirtualMidiClearLog();
// Devices and clocks now open.
int VirtualMidiOpenCount();
