#include "items/RepeatDialogs.h"

#include "foundation/EmbeddedResources.h"
#include "platform/dlg/DialogTemplate.h"

bool RegisterRepeatDialogs()
{
    constexpr unsigned kRepeats = 264;
    constexpr unsigned kSetEnding = 215;
    if (FindDialogTemplate(kRepeats) && FindDialogTemplate(kSetEnding)) {
        return true;
    }
    const EmbeddedResource* resource = FindEmbeddedResource("repeat-dialogs.txt");
    return resource != nullptr && RegisterDialogResources(reinterpret_cast<const char*>(resource->data));
}
