/*
 * Installs the MIDI picker functions as the score's voice pickers in one call, each function bound
 * to its field by name.
 */
#include "app/VoicePickersLink.h"

#include "InstrMgr/MidiPickers.h"
#include "score/VoicePickers.h"

void ConnectVoicePickers()
{
    SetVoicePickersHook({
        .port = ChoosePort,
        .numberedPortText = NumberedPortText,
        .bank = ChooseInstrument,
        .patch = ChoosePatch,
        .channel = ChooseChannel,
        .signedValue = ChooseSignedValue,
        .value = ChooseValue,
    });
}
