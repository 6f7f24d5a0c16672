#pragma once
// A patch's name on a port and channel as the MIDI engine's instrument definitions give it. The MIDI engine's
// pieces install the lookup; without it no patch has a name.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/core/WinTypes.h"

using PatchNameLookup = std::function<BOOL(int16_t port, int16_t channel, int32_t patch, char* text, size_t size)>;
// Installs the lookup (empty to remove it) and answers the one it replaces.
PatchNameLookup SetPatchNameLookup(PatchNameLookup lookup);
// The patch's name through the installed lookup; TRUE when it answered with a name, else FALSE and empty text.
BOOL LookUpPatchNameText(int16_t port, int16_t channel, int32_t patch, char* text, size_t size);
