/*
 * Fills a table of callbacks through which the MIDI engine reaches the name manager, the
 * instrument library and the assignment dialog. The name callbacks turn the engine's port number
 * into an output port index before they ask NameMgr(). The manager and the library are fetched at
 * each call, so no pointer to them is kept between calls.
 */
#include "InstrMgr/InstrumentManagerLinks.h"

#include <cstdint>
#include <string>
#include <utility>

#include "InstrMgr/CAssignInstrumentsDlg.h"
#include "InstrMgr/CInstLib.h"
#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CNameList.h"
#include "InstrMgr/CNameMgr.h"
#include "midi/InstrumentManager.h"

namespace {

// Takes the first match with a program of 0 to 127, or -1 when no instrument is assigned or no
// list has the name.
int32_t FindPatch(int16_t port, int16_t channel, const char* name)
{
    const int index = CNameMgr::OutputPortIndex(port);
    const CInstrument* instrument = NameMgr().GetAssignedInstrument(index, channel);
    if (instrument == nullptr)
        return -1;
    // The list for any bank gives a plain program; a bank's own list the program with that bank selected.
    int program = -1;
    if (instrument->GetPatchNames(-1)->FindName(name, &program) && program >= 0 && program < 128)
        return program;
    const CDict<int32_t, CNameList*>& banks = instrument->GetPatchNameMap();
    for (int i = 0; i < banks.GetCount(); ++i) {
        int32_t key = 0;
        CNameList* list = nullptr;
        banks.GetAssocAt(i, &key, &list);
        const int bank = CInstrument::KeyBank(key);
        // Bank -1 is the list for any bank, already searched above. The first bank in map order
        // that has the name wins.
        if (bank != -1 && list->FindName(name, &program) && program >= 0 && program < 128)
            return NameMgr().MakePatchValue(index, channel, bank, program);
    }
    return -1;
}

// On failure *shortName keeps its old value.
bool LibraryShortName(const char* name, std::string* shortName)
{
    const CInstLib* library = GetInstrumentLibrary();
    if (library == nullptr)
        return false;
    const int entry = library->FindByName(name);
    if (entry < 0)
        return false;
    *shortName = library->GetShortName(entry);
    return true;
}

} // namespace

void ConnectInstrumentManager()
{
    InstrumentManager manager;
    manager.loadDefinitions = [] { NameMgr().LoadDefinitions(); };
    manager.freeDefinitions = [] { NameMgr().FreeDefinitions(); };
    manager.definitionsLoaded = [] { return NameMgr().IsLoaded() != FALSE; };
    manager.patchName = [](int16_t port, int16_t channel, int32_t patch, std::string* name) {
        return NameMgr().GetPatchName(CNameMgr::OutputPortIndex(port), channel, patch, name);
    };
    manager.noteName = [](int16_t port, int16_t channel, int32_t patch, int note, std::string* name) {
        NameMgr().GetNoteName(CNameMgr::OutputPortIndex(port), channel, patch, note, name);
    };
    manager.controllerName = [](int16_t port, int16_t channel, int controller, std::string* name) {
        NameMgr().GetControllerName(CNameMgr::OutputPortIndex(port), channel, controller, name);
    };
    manager.findPatch = FindPatch;
    manager.assignInstruments = [] { return RunAssignInstrumentsDlg(0, 0, nullptr); };
    manager.libraryShortName = LibraryShortName;
    SetInstrumentManager(std::move(manager));
}
