#include "score/PatchNaming.h"

#include <utility>

namespace {
PatchNamingHook g_hook;

void Clear(char* text, size_t size)
{
    if (text != nullptr && size > 0) {
        text[0] = 0;
    }
}
} // namespace

void SetPatchNamingHook(PatchNamingHook hook)
{
    g_hook = std::move(hook);
}

BOOL FormatVoicePatchName(int16_t port, int16_t channel, int32_t patch, char* name, size_t nameSize, char* number,
                          size_t numberSize)
{
    if (g_hook.formatName) {
        return g_hook.formatName(port, channel, patch, name, nameSize, number, numberSize);
    }
    Clear(name, nameSize);
    Clear(number, numberSize);
    return FALSE;
}

int BuildPatchRecord(int16_t port, int16_t channel, int32_t patch, BYTE* record)
{
    return g_hook.buildRecord ? g_hook.buildRecord(port, channel, patch, record) : 0xFFFF;
}

int32_t FindNamedPatch(int16_t port, int16_t channel, const char* name)
{
    return g_hook.findNumber ? g_hook.findNumber(port, channel, name) : -1;
}

BOOL LookupDefinedPatchName(int16_t port, int16_t channel, int32_t patch, char* text, size_t size)
{
    if (g_hook.lookupName) {
        return g_hook.lookupName(port, channel, patch, text, size);
    }
    Clear(text, size);
    return FALSE;
}
