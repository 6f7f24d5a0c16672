#include "app/VoicePickersLink.h"

#include "app/MidiPickers.h"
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
