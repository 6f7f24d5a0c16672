/*
 * Keeps one replaceable lookup in a function-local static, which is constructed on first use and
 * so is ready even for a call made during start-up.
 */
#include "edit/PatchNameLookup.h"

#include <utility>

namespace {

PatchNameLookup& Lookup()
{
    static PatchNameLookup lookup;
    return lookup;
}

} // namespace

PatchNameLookup SetPatchNameLookup(PatchNameLookup lookup)
{
    return std::exchange(Lookup(), std::move(lookup));
}

BOOL LookUpPatchNameText(int16_t port, int16_t channel, int32_t patch, char* text, size_t size)
{
    if (Lookup())
        return Lookup()(port, channel, patch, text, size);
    // A size of zero leaves no room even for the terminator.
    if (text != nullptr && size > 0)
        text[0] = '\0';
    return FALSE;
}
