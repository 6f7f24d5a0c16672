/*
 * Passes each send on to the function installed for it, or answers FALSE when that entry is empty.
 */
#include "score/MidiSend.h"

#include <utility>

namespace {
MidiSendHook g_midiSendHook;
} // namespace

void SetMidiSendHook(MidiSendHook hook)
{
    g_midiSendHook = std::move(hook);
}

BOOL MidiSendShort(int16_t port, BYTE status, BYTE data1, BYTE data2)
{
    // Calling an empty std::function throws, so each entry is tested by itself and a hook may fill
    // only some.
    return g_midiSendHook.sendShort ? g_midiSendHook.sendShort(port, status, data1, data2) : FALSE;
}

BOOL MidiSetTempo(int bpm)
{
    return g_midiSendHook.setTempo ? g_midiSendHook.setTempo(bpm) : FALSE;
}

BOOL MidiSelectPatch(int16_t port, int channel, int32_t patch, BOOL forceBank)
{
    return g_midiSendHook.selectPatch ? g_midiSendHook.selectPatch(port, channel, patch, forceBank) : FALSE;
}
