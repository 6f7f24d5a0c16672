#pragma once
// What the track and MIDI data dialogs take from the instrument definitions, the drum map and instrument
// libraries and the MIDI engine: pickers, names and the chord last played. Installed at start-up by the pieces
// that own them; an entry left empty reads as that piece being absent (nothing picked, no name, no chord).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

struct InstrumentLinks {
    // The General MIDI programs with "None" first; true with the chosen program (-1 none) written.
    std::function<bool(int x, int y, int16_t& program)> chooseGMProgram;
    // The drum head palette with the head passed in preselected; true with the chosen head written.
    std::function<bool(int x, int y, int& head)> chooseDrumHead;
    // The staff-position chooser, run while the press that opened it is held; true with the new position.
    std::function<bool(int x, int y, int& position)> chooseStaffPosition;
    // The drum map's chooser of a key for a port, channel and patch; true with the key and its head, staff
    // position and voice written (false as well when there is no drum map).
    std::function<bool(int x, int y, int16_t port, int16_t channel, int32_t patch, int& head, int& key, int& position,
                       int& voice)>
        chooseDrum;
    // A drum grid's head or staff-position cell, in the current drawing context.
    std::function<void(const RECT& cell, int head)> drawDrumHead;
    std::function<void(const RECT& cell, int position)> drawDrumPosition;
    // The drum map's name of a key into `text`; false (the text untouched) when it names none.
    std::function<bool(int key, char* text, size_t size)> drumName;
    // Whether the instrument library has an entry of that name.
    std::function<bool(const char* name)> isLibraryInstrument;
    // The chord being played on the MIDI input (note records of four bytes); the number of notes.
    std::function<int(BYTE chord[16][4])> captureChord;
    // The General MIDI name of a program 0-127 into `text`.
    std::function<void(int program, char* text, size_t size)> gmProgramName;
    // A note's name on a port and channel with a patch.
    std::function<void(int16_t port, int16_t channel, int32_t patch, int note, char* text, size_t size)> noteName;
    // A controller's name as the instrument on an output port and channel names it; `name` untouched when the
    // definitions name none.
    std::function<void(int16_t portId, int channel, int controller, std::string* name)> controllerName;
};

// Installs the links and answers the ones they replace.
InstrumentLinks SetInstrumentLinks(InstrumentLinks links);
const InstrumentLinks& GetInstrumentLinks();
