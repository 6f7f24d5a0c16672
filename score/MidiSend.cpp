#include "score/MidiSend.h"

#include <utility>

namespace {
MidiSendHook g_hook;
} // namespace

void SetMidiSendHook(MidiSendHook hook)
{
    g_hook = std::move(hook);
}

BOOL MidiSendShort(int16_t port, BYTE status, BYTE data1, BYTE data2)
{
    return g_hook.sendShort ? g_hook.sendShort(port, status, data1, data2) : FALSE;
}

BOOL MidiSetTempo(int bpm)
{
    return g_hook.setTempo ? g_hook.setTempo(bpm) : FALSE;
}

BOOL MidiSelectPatch(int16_t port, int channel, int32_t patch, BOOL forceBank)
{
    return g_hook.selectPatch ? g_hook.selectPatch(port, channel, patch, forceBank) : FALSE;
}
