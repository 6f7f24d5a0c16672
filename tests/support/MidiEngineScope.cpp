/*
 * Runs the MIDI engine against virtual devices and a scripted player. The scope's constructor
 * saves the preferences and the thread count, puts the virtual clock and devices in place, and
 * only then opens the engine and its ports. The destructor closes the engine first, while the
 * player and virtual devices it uses still exist, then waits for its threads and restores the
 * rest.
 */
#include "tests/support/MidiEngineScope.h"

#include <cstring>
#include <ostream>

#include "midi/CMidi.h"
#include "midi/CMidiInPorts.h"
#include "midi/CMidiOutPorts.h"
#include "platform/core/LittleEndian.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/MultimediaTimer.h"
#include "platform/midi/MidiBackend.h"
#include "score/CDevices.h"
#include "score/CPreferences.h"
#include "score/TransportState.h"

namespace fixture {

BOOL ScriptedPlayer::PlayTick()
{
    const int32_t tick = GetMidi()->GetCurrentTick();
    if (tick == failAt) {
        // Cleared before failing, so the same tick plays when asked for again. The failed call is
        // neither recorded nor runs an action.
        failAt = -1;
        return FALSE;
    }
    played.push_back(tick);
    auto action = actions.find(tick);
    if (action != actions.end())
        action->second();
    return TRUE;
}

void ScriptedPlayer::RenderAhead(int32_t time)
{
    rendered.push_back(time);
}

void ScriptedPlayer::GetPlayPosition(int16_t* measure, int32_t* time)
{
    *measure = playBar;
    *time = barTime;
}

MidiEngineScope::MidiEngineScope(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs)
{
    m_savedPrefs.assign(GetPreferences().GetBlock(), GetPreferences().GetBlock() + CPreferences::kBlockSize);
    // Counted before the engine opens; the destructor waits against this number.
    m_threadsBefore = RunningThreads();
    UseVirtualClock(0);
    UseVirtualMidi(outputs, inputs);
    SetScorePlayer(&player);
    OpenMidiEngine();
    GetMidi()->OpenDevices();
    // The ports chosen: every device, opened.
    MidiOutPorts().RemoveAll();
    MidiInPorts().RemoveAll();
    for (const std::string& name : outputs)
        MidiOutPortTable().OpenByName(name.c_str());
    for (const std::string& name : inputs)
        MidiInPorts().OpenByName(name.c_str());
    GetMidi()->SetInputCapture(TRUE);
    // Done last, so Sends starts without anything sent while opening.
    VirtualMidiClearLog();
}

MidiEngineScope::~MidiEngineScope()
{
    CloseMidiEngine();
    SetScorePlayer(nullptr);
    SetTransportState(kTransportStopped);
    WaitForRunningThreads(m_threadsBefore);
    UseRealClock();
    SetMidiBackend(nullptr);
    std::memcpy(GetPreferences().GetBlock(), m_savedPrefs.data(), m_savedPrefs.size());
}

// Outputs are searched first, so a name shared by an output and an input gives the output's id. An
// unknown name gives -1.
int16_t MidiEngineScope::Port(const char* name) const
{
    for (uint16_t kind : { PortRecord::kOutput, PortRecord::kInput }) {
        if (const BYTE* record = MidiDevices().FindKindByName(name, kind))
            return LoadI16(record + PortRecord::kId);
    }
    return -1;
}

std::vector<MidiEngineScope::Sent> MidiEngineScope::Sends()
{
    std::vector<Sent> sent;
    for (const VirtualMidiSend& s : VirtualMidiSends())
        sent.push_back(Sent { s.output, s.atOnce ? -1 : s.tick, s.bytes });
    return sent;
}

void MidiEngineScope::Advance(DWORD ms)
{
    AdvanceVirtualClock(ms);
    WaitForMultimediaTimersIdle();
}

// Writes the bytes as two hex digits each, for example "{out 0 at 480: 90 3C 40}".
std::ostream& operator<<(std::ostream& out, const MidiEngineScope::Sent& sent)
{
    out << "{out " << sent.output << " at " << sent.tick << ":";
    static const char* digits = "0123456789ABCDEF";
    for (BYTE b : sent.bytes)
        out << ' ' << digits[b >> 4] << digits[b & 15];
    return out << "}";
}

} // namespace fixture
