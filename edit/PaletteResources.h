#pragma once
// The resources of the palettes and bars: the tool-bar table (resources/toolbars.txt, each bar's commands with
// its picture strip) and the templates of the pop-up grid and the bank chooser (resources/palette-dialogs.txt).
// Registered the first time a palette, bar, pop-up or menu box is made.

#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

struct ToolBarDefinition {
    UINT id { 0 };
    int imageWidth { 16 };
    int imageHeight { 16 };
    std::vector<UINT> buttons; // 0 for a gap
};

// Reads a tool-bar table; false with the line and fault in error when the text has a fault (nothing is read then).
bool ParseToolBarTable(const char* text, std::vector<ToolBarDefinition>& out, std::string* error = nullptr);

// Registers the tool bars (each with its picture strip, which must exist) and the two templates, once; answers
// whether everything is in place.
bool EnsurePaletteResources(std::string* error = nullptr);
