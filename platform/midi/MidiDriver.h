#pragma once
// The MIDI driver library: output and input devices, one sync clock that times scheduled output, MIDI thru and an
// activity word, as plain calls over a backend (the system's sequencer, or the deterministic virtual device of
// VirtualMidi.h). Handles are numbers above 32; an open that fails answers 0.
//
// Timing: the sync clock counts ticks at the set resolution and tempo from 0 at each start. A send carries a delta
// that adds to its output's previous tick (from 0 at each clock start); a time of -1 sends at once and moves
// nothing; a send while the clock stands goes out at once. Status 0 carries a tempo change (microseconds per
// quarter in the three data bytes, high byte first) that takes effect when the clock reaches its tick. Stopping the
// clock drops what is still scheduled.

#include "platform/core/WinTypes.h"

// A short message with its time, as sent and as received. Received: time is the ticks since the input's previous
// event (since its start for the first one). Only a tempo change (status 0) uses data3.
struct MIDIEVENT {
    int32_t time;
    BYTE status;
    BYTE data1;
    BYTE data2;
    BYTE data3;
};

// Device descriptions fill buffers of this size: at most 31 characters, unique among the devices of a kind, and
// the same from run to run while the same devices are present (port lists are saved by name).
constexpr int MIDI_DESCRIPTION_SIZE = 32;

// Activity bits of _GetActivity: input arrived or output was sent since the last call.
constexpr DWORD MIDI_ACTIVITY_IN = 1;
constexpr DWORD MIDI_ACTIVITY_OUT = 2;

// What _GetMidiSystemState answers: a MIDI system offers the devices, none was found, or the person chose to run
// without MIDI (BREVANO_MIDI=none).
constexpr DWORD MIDI_SYSTEM_PRESENT = 0;
constexpr DWORD MIDI_SYSTEM_MISSING = 1;
constexpr DWORD MIDI_SYSTEM_OFF = 2;

// Thru modes of _UpdateMidiThru.
constexpr DWORD MIDI_THRU_ON = 1;
constexpr DWORD MIDI_THRU_FOLLOW = 2;

DWORD _GetNumOutDevices();
DWORD _GetNumInDevices();
// Fill the device's description (a buffer of MIDI_DESCRIPTION_SIZE); FALSE when no such device.
BOOL _GetMidiOutDescription(DWORD index, char* text);
BOOL _GetMidiInDescription(DWORD index, char* text);

// Open a device, timed by a sync clock (or 0). The window and flags are accepted for the callers' shape.
DWORD _OpenMidiOut(HWND window, DWORD index, DWORD sync, DWORD flags);
DWORD _OpenMidiIn(HWND window, DWORD index, DWORD sync, DWORD flags);

// Input. Events are kept only while the input is started; stopping comes before closing. 0 means success.
int _StartMidiIn(DWORD input);
int _StopMidiIn(DWORD input);
int _CloseMidiIn(DWORD input);
// The next received event; FALSE when none is waiting.
BOOL _GetMidiIn(DWORD input, MIDIEVENT* event);

// Output; 0 means success. A short message: its length follows from the status (0 a tempo change).
int _PutMidiOut(DWORD output, const MIDIEVENT* event);
// A message of any length (system exclusive, real time, song position), timed like a short one.
int _PutMidiOutLong(DWORD output, int32_t time, const BYTE* bytes, DWORD count);
int _ResetMidiOut(DWORD output);
int _CloseMidiOut(DWORD output);

// The sync clock. The arguments of _OpenSync are accepted for the callers' shape.
DWORD _OpenSync(DWORD reserved, HWND window, DWORD reserved2, DWORD mode);
int _SetResolution(DWORD sync, DWORD ticksPerQuarter);
int _SetTempo(DWORD sync, DWORD microsecondsPerQuarter);
int _StartSync(DWORD sync);
int _StopSync(DWORD sync);
int _CloseSync(DWORD sync);
// Ticks since the clock started (where it stopped while it stands).
DWORD _GetPosition(DWORD sync, DWORD reserved);

// The activity bits since the last call; the argument is accepted for the callers' shape.
DWORD _GetActivity(DWORD reserved);
// MIDI thru for one input: with MIDI_THRU_ON in the mode and an open output, channel messages arriving there are
// echoed at once to that output on the given channel, notes transposed (a note moved out of 0..127 is dropped).
int _UpdateMidiThru(DWORD input, DWORD output, DWORD mode, int channel, int transposition);
DWORD _GetDrvMidiVersion();
DWORD _GetMidiSystemState();
// Whether messages sent to the output device reach something that can sound; FALSE for no such device and for
// the program's own output port while no other program is connected to it.
BOOL _MidiOutSounds(DWORD index);

// The number of bytes of a message with this status byte (status 0, a tempo change, counts 4); 0 for a byte that
// starts no message.
int MidiMessageLength(BYTE status);
