/*
 * Registers the MIDI dialog templates from an embedded text on demand.
 */
#include "app/MidiDialogResources.h"

#include <string>

#include "foundation/EmbeddedResources.h"
#include "platform/dlg/DialogTemplate.h"

bool RegisterMidiDialogTemplates()
{
    // A single missing template is enough to register the whole text again.
    if (FindDialogTemplate(kMetronomeDialog) && FindDialogTemplate(kMidiPortsDialog) &&
        FindDialogTemplate(kNoMidiOutputsDialog) && FindDialogTemplate(kNoMidiInputsDialog) &&
        FindDialogTemplate(kRecordOptionsDialog) && FindDialogTemplate(kImportFileDialog))
        return true;
    const EmbeddedResource* resource = FindEmbeddedResource("midi-dialogs.txt");
    if (resource == nullptr)
        return false;
    // The copy supplies the terminating null that c_str() promises, since the resource is given by
    // pointer and size.
    const std::string text(reinterpret_cast<const char*>(resource->data), resource->size);
    return RegisterDialogResources(text.c_str());
}
