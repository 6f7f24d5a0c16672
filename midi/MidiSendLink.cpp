#include "midi/MidiSendLink.h"

#include "midi/CMidi.h"
#include "score/MidiSend.h"

void ConnectMidiSend()
{
    // The engine is looked up at each send: tests and the shell put another one in place at any time.
    SetMidiSendHook({
        .sendShort =
            [](int16_t port, BYTE status, BYTE data1, BYTE data2) {
                CMidi* midi = GetMidi();
                return midi != nullptr ? midi->SendShort(port, status, data1, data2) : FALSE;
            },
        .setTempo =
            [](int bpm) {
                CMidi* midi = GetMidi();
                return midi != nullptr ? midi->SetTempo(bpm) : FALSE;
            },
        .selectPatch =
            [](int16_t port, int channel, int32_t patch, BOOL forceBank) {
                CMidi* midi = GetMidi();
                return midi != nullptr ? midi->SelectPatch(port, channel, patch, forceBank) : FALSE;
            },
    });
}
