#include "app/CToolFactory.h"

#include "edit/CDragBracket.h"
#include "edit/CDragGroup.h"
#include "edit/CDragIndicator.h"
#include "edit/CDragTask.h"
#include "edit/CDragTitleItem.h"
#include "edit/CMouseTask.h"
#include "score/CScoreItem.h"

// Classes that are not part of the program yet answer null, which makes the click do nothing.
CToolFactory::Task CToolFactory::NewNoteTool(CVesDoc*, CScoreItem*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewDynamicTool(CVesDoc*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewCrescTool(CVesDoc*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewGraphicTool(CVesDoc*, CScoreItem*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewClefTool(CVesDoc*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewBracketTool(CVesDoc*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewBarlineTool(CVesDoc*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewSymbolTool(CVesDoc*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewBendTool(CVesDoc*, CScoreItem*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewExprTool(CVesDoc*, const uint8_t*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewChordTool(CVesDoc*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewHarpTool(CVesDoc*, CScoreItem*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewGroupTool(CVesDoc*, uint32_t)
{
    return nullptr;
}
CToolFactory::Task CToolFactory::NewMarkTool(CVesDoc*, CScoreItem*, uint32_t)
{
    return nullptr;
}
namespace {

// A drag task of a class, begun on the document and item.
template <class T> CToolFactory::Task Begun(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    auto task = std::make_unique<T>();
    task->Begin(doc, item, command);
    return task;
}

} // namespace

CToolFactory::Task CToolFactory::NewDragTask(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    return Begun<CDragTask>(doc, item, command);
}
CToolFactory::Task CToolFactory::NewDragGroup(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    return Begun<CDragGroup>(doc, item, command);
}
CToolFactory::Task CToolFactory::NewDragTitleItem(CVesDoc* doc, int titleBlock, uint32_t)
{
    auto task = std::make_unique<CDragTitleItem>();
    task->BeginTitleDrag(doc, titleBlock);
    return task;
}
CToolFactory::Task CToolFactory::NewDragBracket(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    return Begun<CDragBracket>(doc, item, command);
}
CToolFactory::Task CToolFactory::NewDragIndicator(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    return Begun<CDragIndicator>(doc, item, command);
}
CToolFactory::Task CToolFactory::NewDragEnding(CVesDoc*, CScoreItem*, uint32_t)
{
    return nullptr;
}
bool CToolFactory::EnterQuickNote(CVesDoc*, POINT)
{
    return false;
}
CToolFactory::Task CToolFactory::NewTextTask(CVesDoc*, CScoreItem*, POINT)
{
    return nullptr;
}

CToolFactory::Task CToolFactory::NewItemDragTask(CScoreItem* item, int16_t hitPart)
{
    return item != nullptr ? item->NewDragTask(hitPart) : nullptr;
}

namespace {
CToolFactory* g_installed = nullptr;
} // namespace

CToolFactory& GetToolFactory()
{
    static CToolFactory program;
    return g_installed != nullptr ? *g_installed : program;
}

void SetToolFactory(CToolFactory* factory)
{
    g_installed = factory;
}
