#pragma once
// What the model sends to the MIDI engine: a note as it is entered, a voice's controllers and patch, a data,
// expression or tempo item as it plays. The engine's side installs the entries; until it does, or while no engine
// is there, nothing is sent.

#include <cstdint>
#include <functional>

#include "platform/core/WinTypes.h"

struct MidiSendHook {
    std::function<BOOL(int16_t port, BYTE status, BYTE data1, BYTE data2)> sendShort;
    std::function<BOOL(int bpm)> setTempo;
    std::function<BOOL(int16_t port, int channel, int32_t patch, BOOL forceBank)> selectPatch;
};
void SetMidiSendHook(MidiSendHook hook);

// Each answers FALSE, sending nothing, without an engine.
BOOL MidiSendShort(int16_t port, BYTE status, BYTE data1, BYTE data2);
BOOL MidiSetTempo(int bpm);
BOOL MidiSelectPatch(int16_t port, int channel, int32_t patch, BOOL forceBank);
