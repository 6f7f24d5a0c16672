// The document's members the floors below its code need defined on the model's floor: the update hints it passes
// to the tool windows, the piano-roll panes' repaint, the command line's import mode, the runtime class and the
// ways a lower floor makes a document or adds the views' tool windows. The native file is read and written in
// score/CVesDocFile.cpp; everything else of the document is defined in document/. The class's virtual table stays
// there with the code it points at (its first virtual function, GetRuntimeClass, is defined there), so nothing here
// names that code.
#include "score/CVesDoc.h"

#include <utility>

namespace {

CVesDoc::ToolWindowNotifier& Notifier()
{
    static CVesDoc::ToolWindowNotifier notifier;
    return notifier;
}

CVesDoc::PaneInvalidator& PaneInvalidatorSlot()
{
    static CVesDoc::PaneInvalidator invalidator;
    return invalidator;
}

CVesDoc::Maker g_maker = nullptr;
CVesDoc::ToolWindowPartsMaker g_toolWindowParts = nullptr;

} // namespace

bool CVesDoc::s_commandLineImport = false;
bool CVesDoc::s_lastImportCutShort = false;

CObject* CVesDoc::CreateObject()
{
    return g_maker != nullptr ? g_maker() : nullptr;
}

const CRuntimeClass CVesDoc::classCVesDoc = { "CVesDoc", static_cast<int>(sizeof(CVesDoc)), RUNTIME_CLASS(CDocument),
                                              &CVesDoc::CreateObject };

std::unique_ptr<CVesDoc> CVesDoc::Make()
{
    return std::unique_ptr<CVesDoc>(g_maker != nullptr ? g_maker() : nullptr);
}

void CVesDoc::SetMaker(Maker maker)
{
    g_maker = maker;
}

CVesDoc* CVesDoc::From(CDocument* doc)
{
    return doc != nullptr && doc->IsKindOf(RUNTIME_CLASS(CVesDoc)) ? static_cast<CVesDoc*>(doc) : nullptr;
}

void CVesDoc::AddToolWindowParts(CShellParts& parts)
{
    if (g_toolWindowParts != nullptr) {
        g_toolWindowParts(parts);
    }
}

void CVesDoc::SetToolWindowPartsMaker(ToolWindowPartsMaker maker)
{
    g_toolWindowParts = maker;
}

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

void CVesDoc::InvalidateGraphicPanes(CView* except)
{
    if (PaneInvalidatorSlot()) {
        PaneInvalidatorSlot()(except);
    }
}

void CVesDoc::SetPaneInvalidator(PaneInvalidator invalidator)
{
    PaneInvalidatorSlot() = std::move(invalidator);
}

void CVesDoc::SetCommandLineImport(bool on)
{
    s_commandLineImport = on;
}

bool CVesDoc::WasLastImportCutShort()
{
    return s_lastImportCutShort;
}
