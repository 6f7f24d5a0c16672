/*
 * Installs the four patch-name functions as the score side's naming hook, assigned by field name.
 */
#include "midi/PatchNamingLink.h"

#include "midi/PatchNames.h"
#include "score/PatchNaming.h"

void ConnectPatchNaming()
{
    SetPatchNamingHook({
        .formatName = FormatPatchName,
        .buildRecord = BuildPatchInfo,
        .findNumber = FindPatchNumber,
        .lookupName = LookupPatchName,
    });
}
