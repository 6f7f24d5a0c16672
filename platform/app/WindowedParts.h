#pragma once
// The windowed parts of the platform layer (controls, menus, the window screen, message and file boxes, the tray
// icon, the widget application, the system printers, the sound backend) and the widget, print-service and sound
// libraries they need. The program links them as a module beside it, loaded at a windowed start or at the first
// call that reaches one of them, so that a print from the command line never loads those libraries; test programs
// link them in.

#include <string>

// Loads the module if the program has its parts outside (true at once when they are linked in or loaded already).
// On failure `error` says which module and why.
bool LoadWindowedParts(std::string* error);

// The same, saying on the error stream why the module is missing when it cannot be loaded.
bool LoadWindowedPartsOrReport();

// Whether the windowed parts are in the process (linked in or loaded).
bool WindowedPartsPresent();
