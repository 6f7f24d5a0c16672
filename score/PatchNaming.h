#pragma once
// The patch names the model shows and keeps: a voice's patch text, the patch record a score stores for a patch, and
// the way back from a stored name to the patch it stands for. The MIDI side installs them from the instrument
// definitions; until it does there are no names.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/core/WinTypes.h"

struct PatchNamingHook {
    std::function<BOOL(int16_t port, int16_t channel, int32_t patch, char* name, size_t nameSize, char* number,
                       size_t numberSize)>
        formatName;
    std::function<int(int16_t port, int16_t channel, int32_t patch, BYTE* record)> buildRecord;
    std::function<int32_t(int16_t port, int16_t channel, const char* name)> findNumber;
    std::function<BOOL(int16_t port, int16_t channel, int32_t patch, char* text, size_t size)> lookupName;
};
void SetPatchNamingHook(PatchNamingHook hook);

// The patch's display name and, when `number` is given, its number text; TRUE when it has a name. Without names
// both texts are empty.
BOOL FormatVoicePatchName(int16_t port, int16_t channel, int32_t patch, char* name, size_t nameSize, char* number,
                          size_t numberSize);
// Fills a patch record for the patch; 0 on success (0xFFFF without names).
int BuildPatchRecord(int16_t port, int16_t channel, int32_t patch, BYTE* record);
// The patch a name stands for on the port and channel, -1 when none.
int32_t FindNamedPatch(int16_t port, int16_t channel, const char* name);
// The patch's name in the definitions; TRUE when they answered (without names: empty text, FALSE).
BOOL LookupDefinedPatchName(int16_t port, int16_t channel, int32_t patch, char* text, size_t size);
