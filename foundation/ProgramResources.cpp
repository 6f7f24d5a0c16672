#include "foundation/ProgramResources.h"

#include "foundation/AppCursor.h"
#include "foundation/EmbeddedResources.h"
#include "platform/dlg/ResourceFiles.h"

bool InstallProgramResources(std::string* error)
{
    const bool ok = SetResourceFileFinder(
        [](const char* name) {
            const EmbeddedResource* r = FindEmbeddedResource(name);
            return r ? ResourceFile { r->data, r->size } : ResourceFile {};
        },
        error);
    RegisterProgramCursors();
    return ok;
}
