#pragma once
// What the MIDI engine asks of the instrument manager: the user's instrument definitions (loaded while the engine
// lives) and the names they give patches, notes and controllers, the Assign Instruments dialog and the instrument
// library's short names. The instrument manager installs it; until then no definitions are loaded, the dialog is
// never accepted and the library names nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/WinTypes.h"

struct InstrumentManager {
    std::function<void()> loadDefinitions;
    std::function<void()> freeDefinitions;
    std::function<bool()> definitionsLoaded;
    // Names on an output port id and channel; the patch value in the manager's form (a plain program's bank bits
    // all ones).
    std::function<BOOL(int16_t port, int16_t channel, int32_t patch, std::string* name)> patchName;
    std::function<void(int16_t port, int16_t channel, int32_t patch, int note, std::string* name)> noteName;
    std::function<void(int16_t port, int16_t channel, int controller, std::string* name)> controllerName;
    // The patch value whose name is `name` on the port and channel, -1 when none.
    std::function<int32_t(int16_t port, int16_t channel, const char* name)> findPatch;
    // Runs the Assign Instruments dialog; TRUE when it was accepted.
    std::function<BOOL()> assignInstruments;
    // The short name of the library's instrument named `name`; false without the library or such an instrument.
    std::function<bool(const char* name, std::string* shortName)> libraryShortName;
};

// Installs the manager (empty entries to remove it) and answers the one it replaces.
InstrumentManager SetInstrumentManager(InstrumentManager manager);
const InstrumentManager& GetInstrumentManager();
