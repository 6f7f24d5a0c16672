/*
 * Registers a callback that copies a library entry's device, channel and patch into an
 * InstrumentOutput.
 */
#include "InstrMgr/InstrumentOutputLink.h"

#include "InstrMgr/CInstLib.h"
#include "score/InstrumentLookup.h"

void ConnectInstrumentOutput()
{
    SetInstrumentOutputLookup([](int index, InstrumentOutput* output) {
        InstrumentChoice choice;
        const CInstLib* library = GetInstrumentLibrary();
        if (library == nullptr || !library->GetChoice(index, &choice))
            return false;
        output->port = choice.device;
        output->channel = choice.channel;
        // With a program of -1 the patch value is used in its place.
        output->patch = choice.program != -1 ? choice.program : choice.patch;
        return true;
    });
}
