// The document's members the model itself needs defined on its floor: the update hints it passes to the tool
// windows. Everything else of the document is defined in document/.
#include "score/CVesDoc.h"

#include <utility>

namespace {

CVesDoc::ToolWindowNotifier& Notifier()
{
    static CVesDoc::ToolWindowNotifier notifier;
    return notifier;
}

} // namespace

void CVesDoc::SetToolWindowNotifier(ToolWindowNotifier notifier)
{
    Notifier() = std::move(notifier);
}

void CVesDoc::NotifyToolWindow(int kind, int hint)
{
    if (Notifier()) {
        Notifier()(kind, hint);
    }
}
