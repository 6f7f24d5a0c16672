/*
 * Fills one InstrumentLinks table with small adapters and installs it, so that the editing dialogs
 * reach the pickers, drum map, instrument library and name manager through it. The adapters turn
 * BOOL answers into bool and look up the libraries on each call, so a library that is absent or
 * replaced later is handled at the time of use.
 */
#include "InstrMgr/ConnectInstrumentLinks.h"

#include <cstdio>
#include <string>
#include <utility>

#include "InstrMgr/CDrumLib.h"
#include "InstrMgr/CInstLib.h"
#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/MidiPickers.h"
#include "edit/InstrumentLinks.h"
#include "midi/CMidi.h"
#include "midi/PatchNames.h"

void ConnectInstrumentLinks()
{
    InstrumentLinks links;
    links.chooseGMProgram = [](int x, int y, int16_t& program) { return ChooseGMPatch(x, y, program, TRUE) != FALSE; };
    links.chooseDrumHead = [](int x, int y, int& head) { return ChooseDrumHead(x, y, head) != FALSE; };
    links.chooseStaffPosition = [](int x, int y, int& position) {
        return ChooseStaffPosition(x, y, position) != FALSE;
    };
    links.chooseDrum = [](int x, int y, int16_t port, int16_t channel, int32_t patch, int& head, int& key,
                          int& position, int& voice) {
        const CDrumLib* drums = GetDrumLibrary();
        // Without a drum library nothing is chosen, the same answer as a cancelled picker.
        return drums != nullptr && drums->ChooseDrum(x, y, port, channel, patch, head, key, position, voice) != FALSE;
    };
    links.drawDrumHead = [](const RECT& cell, int head) { DrawDrumCell(cell, DrumCell::kHead, head); };
    links.drawDrumPosition = [](const RECT& cell, int position) { DrawDrumCell(cell, DrumCell::kPosition, position); };
    links.drumName = [](int key, char* text, size_t size) {
        const CDrumLib* drums = GetDrumLibrary();
        const DrumInfo drum = drums != nullptr ? drums->GetDrumInfo(key) : DrumInfo {};
        // A drum without a name answers false and leaves text untouched.
        if (drum.name[0] == '\0')
            return false;
        // Cuts the name to size - 1 characters and ends it with a zero.
        std::snprintf(text, size, "%s", drum.name);
        return true;
    };
    links.isLibraryInstrument = [](const char* name) {
        const CInstLib* library = GetInstrumentLibrary();
        // FindByName answers an index, so 0 is a match and a negative number means none.
        return library != nullptr && library->FindByName(name) >= 0;
    };
    links.captureChord = [](BYTE chord[16][4]) { return CaptureActiveChord(chord); };
    links.gmProgramName = [](int program, char* text, size_t size) { GetGMPatchName(program, text, size); };
    links.noteName = [](int16_t port, int16_t channel, int32_t patch, int note, char* text, size_t size) {
        GetNoteName(port, channel, patch, note, text, size);
    };
    links.controllerName = [](int16_t portId, int channel, int controller, std::string* name) {
        // The dialogs pass a port id, but the name manager wants the port's index, hence the
        // conversion.
        NameMgr().GetControllerName(CNameMgr::OutputPortIndex(portId), channel, controller, name);
    };
    SetInstrumentLinks(std::move(links));
}
