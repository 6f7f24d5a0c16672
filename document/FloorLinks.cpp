#include "document/FloorLinks.h"

#include "app/ShellLinks.h"
#include "document/CScoreWindowDoc.h"
#include "score/CVesDoc.h"
#include "views/ToolWindowParts.h"

namespace {

// What only the document's own floor can give the floors below: a new editor's document (its code stands here) and
// the views' tool windows among the shell's parts.
void ConnectDocument()
{
    CVesDoc::SetMaker([]() -> CVesDoc* { return new CScoreWindowDoc; });
    CVesDoc::SetToolWindowPartsMaker(&::AddToolWindowParts);
}

} // namespace

void ConnectFloors()
{
    ConnectShellFloors();
    ConnectDocument();
}
