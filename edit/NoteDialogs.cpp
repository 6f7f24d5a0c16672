#include "edit/NoteDialogs.h"

#include "foundation/ProgramResources.h"

bool RegisterNoteDialogs()
{
    // Dialog 250 stands for the whole file: all of its templates are registered together or none is.
    return RegisterDialogFile("note-dialogs.txt", { 250 });
}
