/*
 * Forwards patch naming questions to the installed functions and, where an entry is empty, answers
 * as if no patch had a name.
 */
#include "score/PatchNaming.h"

#include <utility>

namespace {
PatchNamingHook g_patchNamingHook;

// Zeroing the first byte is enough for an empty string; a null or zero-sized buffer is skipped, so
// the number text may be left out.
void Clear(char* text, size_t size)
{
    if (text != nullptr && size > 0) {
        text[0] = 0;
    }
}
} // namespace

void SetPatchNamingHook(PatchNamingHook hook)
{
    g_patchNamingHook = std::move(hook);
}

BOOL FormatVoicePatchName(int16_t port, int16_t channel, int32_t patch, char* name, size_t nameSize, char* number,
                          size_t numberSize)
{
    if (g_patchNamingHook.formatName) {
        return g_patchNamingHook.formatName(port, channel, patch, name, nameSize, number, numberSize);
    }
    // Without an installed function neither text keeps old contents, so both can still be shown.
    Clear(name, nameSize);
    Clear(number, numberSize);
    return FALSE;
}

int BuildPatchRecord(int16_t port, int16_t channel, int32_t patch, BYTE* record)
{
    // The fallback is nonzero, so it reads as failure, and the record is left unwritten.
    return g_patchNamingHook.buildRecord ? g_patchNamingHook.buildRecord(port, channel, patch, record) : 0xFFFF;
}

int32_t FindNamedPatch(int16_t port, int16_t channel, const char* name)
{
    return g_patchNamingHook.findNumber ? g_patchNamingHook.findNumber(port, channel, name) : -1;
}

BOOL LookupDefinedPatchName(int16_t port, int16_t channel, int32_t patch, char* text, size_t size)
{
    if (g_patchNamingHook.lookupName) {
        return g_patchNamingHook.lookupName(port, channel, patch, text, size);
    }
    Clear(text, size);
    return FALSE;
}
