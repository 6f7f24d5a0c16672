#pragma once
// What stands behind the MIDI driver calls: the system's sequencer or the virtual device. One backend is current;
// the calls of MidiDriver.h go to it. Each backend guards its own state: calls come from several threads.

#include <memory>

#include "platform/midi/MidiDriver.h"

class MidiBackend {
public:
    virtual ~MidiBackend() = default;

    virtual DWORD OutputCount() = 0;
    virtual DWORD InputCount() = 0;
    virtual bool OutputDescription(DWORD index, char* text) = 0;
    virtual bool InputDescription(DWORD index, char* text) = 0;

    virtual DWORD OpenOutput(DWORD index, DWORD sync) = 0;
    virtual DWORD OpenInput(DWORD index, DWORD sync) = 0;
    virtual int StartInput(DWORD input) = 0;
    virtual int StopInput(DWORD input) = 0;
    virtual int CloseInput(DWORD input) = 0;
    virtual bool ReadInput(DWORD input, MIDIEVENT* event) = 0;
    // A whole message (a tempo change is 00 and three bytes) at the time given as in _PutMidiOut.
    virtual int Put(DWORD output, int32_t time, const BYTE* bytes, DWORD count) = 0;
    virtual int ResetOutput(DWORD output) = 0;
    virtual int CloseOutput(DWORD output) = 0;

    virtual DWORD OpenSync() = 0;
    virtual int SetResolution(DWORD sync, DWORD ticksPerQuarter) = 0;
    virtual int SetTempo(DWORD sync, DWORD microsecondsPerQuarter) = 0;
    virtual int StartSync(DWORD sync) = 0;
    virtual int StopSync(DWORD sync) = 0;
    virtual int CloseSync(DWORD sync) = 0;
    virtual DWORD Position(DWORD sync) = 0;

    virtual DWORD TakeActivity() = 0;
    // Whether a MIDI system stands behind the devices (MIDI_SYSTEM_*), and whether what goes to an output reaches
    // something that sounds (the program's own port only when another program listens to it).
    virtual DWORD SystemState() { return MIDI_SYSTEM_PRESENT; }
    virtual bool OutputSounds(DWORD index) { return index < OutputCount(); }
    virtual int UpdateThru(DWORD input, DWORD output, DWORD mode, int channel, int transposition) = 0;
};

// Makes the backend current; the previous one is ended once no call uses it any more.
void SetMidiBackend(std::shared_ptr<MidiBackend> backend);
// The system's sequencer backend; without a sequencer it offers no devices and its clock runs on system time.
std::shared_ptr<MidiBackend> MakeSystemMidiBackend();
// No MIDI at all, as chosen by the person: no devices, no sequencer looked for, and nothing to say about it.
std::shared_ptr<MidiBackend> MakeNoMidiBackend();
// True when the system's sequencer could be opened.
bool IsSystemMidiAvailable();
// Makes the system's sequencer backend current.
void UseSystemMidi();
