/*
 * Connects lookups by resource name to the data embedded in the program, and loads dialog
 * templates on demand from the same data. The finder is installed before the cursors are
 * registered.
 */
#include "foundation/ProgramResources.h"

#include "foundation/AppCursor.h"
#include "foundation/EmbeddedResources.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/dlg/ResourceFiles.h"

bool InstallProgramResources(std::string* error, bool showsWindows)
{
    const bool ok = SetResourceFileFinder(
        [](const char* name) {
            // An unknown name answers an empty ResourceFile.
            const EmbeddedResource* r = FindEmbeddedResource(name);
            return r ? ResourceFile { r->data, r->size } : ResourceFile {};
        },
        error);
    if (showsWindows)
        RegisterProgramCursors();
    return ok;
}

bool RegisterDialogFile(const char* file, std::initializer_list<unsigned> ids)
{
    // An empty id list counts as not known; otherwise the loop would prove nothing and the file
    // would be skipped.
    bool known = ids.size() > 0;
    for (unsigned id : ids)
        known = known && FindDialogTemplate(id).has_value();
    if (known)
        return true;
    const EmbeddedResource* resource = FindEmbeddedResource(file);
    return resource != nullptr && RegisterDialogResources(reinterpret_cast<const char*>(resource->data));
}
