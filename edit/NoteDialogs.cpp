#include "edit/NoteDialogs.h"

#include "foundation/EmbeddedResources.h"
#include "platform/dlg/DialogTemplate.h"

bool RegisterNoteDialogs()
{
    // Dialog 250 stands for the whole file: all of its templates are registered together or none is.
    if (FindDialogTemplate(250)) {
        return true;
    }
    const EmbeddedResource* resource = FindEmbeddedResource("note-dialogs.txt");
    return resource != nullptr && RegisterDialogResources(reinterpret_cast<const char*>(resource->data));
}
