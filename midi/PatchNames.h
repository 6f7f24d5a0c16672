#pragma once
// Naming patches: the text of a patch value on a port and channel, and the patch record the score keeps for a
// patch. Names come from the instrument definitions; until those are loaded a patch has no name of its own.

#include <cstddef>
#include <cstdint>

#include "platform/core/WinTypes.h"

// Fills a 140-byte patch record with the patch number, its name, the port and the channel; 0 on success.
int BuildPatchInfo(int16_t port, int16_t channel, int32_t patch, BYTE* record);
// The patch number whose name is `name` on the port and channel, -1 when none: patches are never renumbered by a
// stored name.
int32_t FindPatchNumber(int16_t port, int16_t channel, const char* name);
// The patch's display text (empty while the instrument definitions name nothing); TRUE when a name was found.
BOOL LookupPatchName(int16_t port, int16_t channel, int32_t patch, char* text, size_t size);
