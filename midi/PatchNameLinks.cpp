/*
 * Registers LookupPatchName as the function behind the editors' patch name lookup.
 */
#include "midi/PatchNameLinks.h"

#include "edit/PatchNameLookup.h"
#include "midi/PatchNames.h"

void ConnectPatchNames()
{
    SetPatchNameLookup(LookupPatchName);
}
