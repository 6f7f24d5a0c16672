// The document's commands: each creates and runs the task that carries it out.

#include "score/CVesDoc.h"

BOOL CVesDoc::DoCommand(int command)
{
    switch (command) {
    default:
        // Every command's task comes with the editing subsystem; until it is there a command does nothing.
        return FALSE;
    }
}
