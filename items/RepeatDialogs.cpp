/*
 * Hands one template file and its two dialog numbers to the registrar.
 */
#include "items/RepeatDialogs.h"

#include "foundation/ProgramResources.h"

bool RegisterRepeatDialogs()
{
    constexpr unsigned kRepeats = 264;
    constexpr unsigned kSetEnding = 215;
    return RegisterDialogFile("repeat-dialogs.txt", { kRepeats, kSetEnding });
}
