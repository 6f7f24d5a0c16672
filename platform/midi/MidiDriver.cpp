/*
 * Turns the driver's plain calls into calls on one shared backend, which the first call picks from
 * the environment unless SetMidiBackend installed one before. Each call that needs a device takes
 * its own reference through Backend(), so the lock is held just for the look-up and a replaced
 * backend lives until the calls already using it return. A switch carries no open handles over to
 * the new backend.
 */
#include "platform/midi/MidiDriver.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/midi/MidiBackend.h"
#include "platform/midi/VirtualMidi.h"

namespace {

constexpr DWORD kDriverVersion = 0x0100;
constexpr int kNoBackend = -1;

struct Current {
    std::mutex lock;
    std::shared_ptr<MidiBackend> backend;
};

Current& TheCurrent()
{
    // Allocated once and never deleted, so calls made while static objects are being destroyed at
    // exit still find the lock and the backend.
    static Current* current = new Current;
    return *current;
}

// The backend for one call. The first call picks one: BREVANO_MIDI=virtual[:outputs[/inputs]] the virtual device,
// BREVANO_MIDI=none no MIDI at all, otherwise the system's sequencer.
std::shared_ptr<MidiBackend> Backend()
{
    Current& c = TheCurrent();
    std::lock_guard<std::mutex> guard(c.lock);
    // Picking under the lock keeps two first calls from making two backends. A setting that is
    // neither a virtual device nor "none" falls through to the system's sequencer, like no
    // setting.
    if (!c.backend) {
        const char* choice = std::getenv("BREVANO_MIDI");
        c.backend = choice ? MakeVirtualMidiFromSetting(choice) : nullptr;
        if (!c.backend && choice && std::string_view(choice) == "none")
            c.backend = MakeNoMidiBackend();
        if (!c.backend)
            c.backend = MakeSystemMidiBackend();
    }
    return c.backend;
}

} // namespace

void SetMidiBackend(std::shared_ptr<MidiBackend> backend)
{
    Current& c = TheCurrent();
    // Declared before the guard so that it is destroyed after it: the last reference to the old
    // backend is then let go with the lock released. A null argument makes the next call pick
    // again from the environment.
    std::shared_ptr<MidiBackend> previous;
    std::lock_guard<std::mutex> guard(c.lock);
    previous = std::move(c.backend);
    c.backend = std::move(backend);
}

void UseSystemMidi()
{
    SetMidiBackend(MakeSystemMidiBackend());
}

int MidiMessageLength(BYTE status)
{
    if (status == 0)
        return 4;
    if (status < 0x80)
        return 0;
    // Channel messages are decided by the high half alone: 0x93 gives 0x90 and 3 bytes, 0xC5 gives
    // 0xC0 and 2. From 0xF0 up the whole byte counts, so 0xF2 answers 3 and 0xF8 answers 1.
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        break;
    default:
        return 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

DWORD _GetNumOutDevices()
{
    return Backend()->OutputCount();
}

DWORD _GetNumInDevices()
{
    return Backend()->InputCount();
}

BOOL _GetMidiOutDescription(DWORD index, char* text)
{
    return text && Backend()->OutputDescription(index, text) ? TRUE : FALSE;
}

BOOL _GetMidiInDescription(DWORD index, char* text)
{
    return text && Backend()->InputDescription(index, text) ? TRUE : FALSE;
}

DWORD _OpenMidiOut(HWND, DWORD index, DWORD sync, DWORD)
{
    return Backend()->OpenOutput(index, sync);
}

DWORD _OpenMidiIn(HWND, DWORD index, DWORD sync, DWORD)
{
    return Backend()->OpenInput(index, sync);
}

int _StartMidiIn(DWORD input)
{
    return Backend()->StartInput(input);
}

int _StopMidiIn(DWORD input)
{
    return Backend()->StopInput(input);
}

int _CloseMidiIn(DWORD input)
{
    return Backend()->CloseInput(input);
}

BOOL _GetMidiIn(DWORD input, MIDIEVENT* event)
{
    return event && Backend()->ReadInput(input, event) ? TRUE : FALSE;
}

int _PutMidiOut(DWORD output, const MIDIEVENT* event)
{
    if (!event)
        return kNoBackend;
    const int length = MidiMessageLength(event->status);
    if (length == 0)
        return kNoBackend;
    // All four bytes are filled in, and the length tells the backend how many count: a note on
    // passes 3, a tempo change passes 4 with its status 0 in front.
    const BYTE message[4] = { event->status, event->data1, event->data2, event->data3 };
    return Backend()->Put(output, event->time, message, static_cast<DWORD>(length));
}

int _PutMidiOutLong(DWORD output, int32_t time, const BYTE* bytes, DWORD count)
{
    if (!bytes || count == 0)
        return kNoBackend;
    return Backend()->Put(output, time, bytes, count);
}

int _ResetMidiOut(DWORD output)
{
    return Backend()->ResetOutput(output);
}

int _CloseMidiOut(DWORD output)
{
    return Backend()->CloseOutput(output);
}

DWORD _OpenSync(DWORD, HWND, DWORD, DWORD)
{
    return Backend()->OpenSync();
}

int _SetResolution(DWORD sync, DWORD ticksPerQuarter)
{
    return Backend()->SetResolution(sync, ticksPerQuarter);
}

int _SetTempo(DWORD sync, DWORD microsecondsPerQuarter)
{
    return Backend()->SetTempo(sync, microsecondsPerQuarter);
}

int _StartSync(DWORD sync)
{
    return Backend()->StartSync(sync);
}

int _StopSync(DWORD sync)
{
    return Backend()->StopSync(sync);
}

int _CloseSync(DWORD sync)
{
    return Backend()->CloseSync(sync);
}

DWORD _GetPosition(DWORD sync, DWORD)
{
    return Backend()->Position(sync);
}

DWORD _GetActivity(DWORD)
{
    return Backend()->TakeActivity() & (MIDI_ACTIVITY_IN | MIDI_ACTIVITY_OUT);
}

int _UpdateMidiThru(DWORD input, DWORD output, DWORD mode, int channel, int transposition)
{
    return Backend()->UpdateThru(input, output, mode, channel, transposition);
}

DWORD _GetDrvMidiVersion()
{
    return kDriverVersion;
}

DWORD _GetMidiSystemState()
{
    return Backend()->SystemState();
}

BOOL _MidiOutSounds(DWORD index)
{
    return Backend()->OutputSounds(index) ? TRUE : FALSE;
}
