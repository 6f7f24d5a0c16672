#include "score/CVesDoc.h"

// The program's tool windows that the views make join the shell's parts from here, the floor above the views.

#include "views/ToolWindowParts.h"

void CVesDoc::AddToolWindowParts(CShellParts& parts)
{
    ::AddToolWindowParts(parts);
}
