/*
 * Makes the object that a click in a page leads to, already begun on the document, and hands it
 * over in a unique pointer. Most methods go through one of two templates: BeginNew allocates
 * without throwing and answers null when memory runs out, while Begun uses make_unique. Quick note
 * entry and text editing do more: they first check that there is a score and a place or pane to
 * work in, and drop their task again when it fails to start. GetToolFactory chooses between a
 * factory installed from outside and a built-in one.
 */
#include "app/CToolFactory.h"

#include <new>

#include "app/CPagePane.h"
#include "draw/CurrentContext.h"
#include "edit/CBarlineTool.h"
#include "edit/CBendTool.h"
#include "edit/CBracketTool.h"
#include "edit/CChordTool.h"
#include "edit/CClefTool.h"
#include "edit/CDragBracket.h"
#include "edit/CDragEnding.h"
#include "edit/CDragGroup.h"
#include "edit/CDragIndicator.h"
#include "edit/CDragTask.h"
#include "edit/CDragTitleItem.h"
#include "edit/CDynamicTool.h"
#include "edit/CExprTool.h"
#include "edit/CGraphicTool.h"
#include "edit/CGroupTool.h"
#include "edit/CHarpTool.h"
#include "edit/CMarkTool.h"
#include "edit/CNoteTool.h"
#include "edit/CQuickNote.h"
#include "edit/CSymbolTool.h"
#include "edit/CTextTask.h"
#include "foundation/CurrentTool.h"
#include "foundation/InputState.h"
#include "items/CEnding.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CClickLocation.h"
#include "score/CMouseTask.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreItem.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"

namespace {

// A new tool begun at the document's insertion cursor; null when memory runs out.
template <class Tool> CToolFactory::Task BeginNew(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    // The nothrow form is what makes the null test work; plain new would throw instead of giving
    // null.
    auto tool = std::unique_ptr<Tool>(new (std::nothrow) Tool);
    if (!tool) {
        return nullptr;
    }
    tool->BeginTool(doc, item, command);
    // The pointer is converted to one to CMouseTask, so a Tool has to derive from that class, and
    // the caller deletes it through that base.
    return tool;
}

} // namespace

// A tool that cannot be allocated answers null, which makes the click do nothing.
CToolFactory::Task CToolFactory::NewNoteTool(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    return BeginNew<CNoteTool>(doc, item, command);
}
CToolFactory::Task CToolFactory::NewDynamicTool(CVesDoc* doc, uint32_t command)
{
    // The caller supplies no item here, so the tool is begun with null; a tool class started this
    // way must accept a null item in BeginTool.
    return BeginNew<CDynamicTool>(doc, nullptr, command);
}
CToolFactory::Task CToolFactory::NewCrescTool(CVesDoc* doc, uint32_t command)
{
    return BeginNew<CCrescTool>(doc, nullptr, command);
}
CToolFactory::Task CToolFactory::NewGraphicTool(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    return BeginNew<CGraphicTool>(doc, item, command);
}
CToolFactory::Task CToolFactory::NewClefTool(CVesDoc* doc, uint32_t command)
{
    return BeginNew<CClefTool>(doc, nullptr, command);
}
CToolFactory::Task CToolFactory::NewBracketTool(CVesDoc* doc, uint32_t command)
{
    return BeginNew<CBracketTool>(doc, nullptr, command);
}
CToolFactory::Task CToolFactory::NewBarlineTool(CVesDoc* doc, uint32_t command)
{
    return BeginNew<CBarlineTool>(doc, nullptr, command);
}
CToolFactory::Task CToolFactory::NewSymbolTool(CVesDoc* doc, uint32_t command)
{
    return BeginNew<CSymbolTool>(doc, nullptr, command);
}
CToolFactory::Task CToolFactory::NewBendTool(CVesDoc* doc, CScoreItem* note, uint32_t command)
{
    return BeginNew<CBendTool>(doc, note, command);
}
CToolFactory::Task CToolFactory::NewExprTool(CVesDoc* doc, const uint8_t* record, uint32_t command)
{
    // Written out because this BeginTool takes the record as a fourth argument, which BeginNew
    // does not pass.
    auto tool = std::unique_ptr<CExprTool>(new (std::nothrow) CExprTool);
    if (!tool) {
        return nullptr;
    }
    tool->BeginTool(doc, nullptr, command, record);
    return tool;
}
CToolFactory::Task CToolFactory::NewChordTool(CVesDoc* doc, uint32_t command)
{
    return BeginNew<CChordTool>(doc, nullptr, command);
}
CToolFactory::Task CToolFactory::NewHarpTool(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    return BeginNew<CHarpTool>(doc, item, command);
}
CToolFactory::Task CToolFactory::NewGroupTool(CVesDoc* doc, uint32_t command)
{
    return BeginNew<CGroupTool>(doc, nullptr, command);
}
CToolFactory::Task CToolFactory::NewMarkTool(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    return BeginNew<CMarkTool>(doc, item, command);
}
namespace {

// A drag task of a class, begun on the document and item.
template <class T> CToolFactory::Task Begun(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    // make_unique throws when memory runs out, so no null test follows as in BeginNew.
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
    // A title block is known by its number and not by a score item, so the drag has its own begin
    // call; the command id is not used.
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
// An ending is dragged; over anything else the ending tool draws a new one.
CToolFactory::Task CToolFactory::NewDragEnding(CVesDoc* doc, CScoreItem* item, uint32_t command)
{
    // The cast gives null for an item of another class as well as for a null item, and the task is
    // then begun without an ending.
    return Begun<CDragEnding>(doc, dynamic_cast<CEnding*>(item), command);
}
bool CToolFactory::EnterQuickNote(CVesDoc* doc, POINT point)
{
    if (doc == nullptr || doc->GetScore() == nullptr) {
        return false;
    }
    // This is a copy: FindStaffAt fills it in from the point, and the document's own cursor keeps
    // its place. A point on no staff ends the entry with false.
    CScoreCursor place = doc->GetCursor();
    if (!doc->GetScore()->FindStaffAt(point.x, point.y, &place)) {
        return false;
    }
    CClickLocation location;
    // Only the low three bits are kept, so the voice lies in 0 to 7; 10 would become 2.
    location.voice = static_cast<uint16_t>(place.voice & 7);
    location.position = place.position;
    location.time = place.time;
    location.line = place.lineOnStaff;
    location.flags = CQuickNote::kLineChosen;
    location.velocity = CQuickNote::kEntryVelocity;
    // A click on an item selects it instead: quick entry lands between items.
    location.item = nullptr;
    auto task = std::unique_ptr<CQuickNote>(new (std::nothrow) CQuickNote);
    // The order matters: the task is entered only if it was allocated. When the entry fails, the
    // unique pointer deletes the task and no undo step is added.
    if (!task || !task->EnterFromSettings(doc, place, &location)) {
        return false;
    }
    // The document takes over the task only after the entry has succeeded, which is why the caller
    // gets a bool and not a task.
    doc->AddUndoTask(std::move(task));
    return true;
}
CToolFactory::Task CToolFactory::NewTextTask(CVesDoc* doc, CScoreItem* item, POINT point)
{
    // A null document leaves both pointers null, so the one test below covers it too.
    CPagePane* pane = doc != nullptr ? doc->GetCurrentPane() : nullptr;
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    if (pane == nullptr || pane->m_hWnd == nullptr || score == nullptr) {
        return nullptr;
    }
    auto task = std::unique_ptr<CTextTask>(new (std::nothrow) CTextTask);
    if (!task) {
        return nullptr;
    }
    // The text takes the measure, track measure and staff of the insertion cursor (the click placed it on the
    // text, or where a new one goes) and the pane's page; the context the click had comes back afterwards.
    const CContextScope keep;
    const CScoreCursor& cursor = doc->GetCursor();
    // A cursor outside 0 to count - 1 leaves the measure context as it was. The track measure is
    // looked up inside this test because it uses the same measure number, and it may be null.
    if (cursor.bar >= 0 && cursor.bar < score->GetBarCount()) {
        score->GetBar(cursor.bar)->SetContext();
        if (CTrkBar* trkBar = score->GetTrackBar(cursor.track, cursor.bar)) {
            trkBar->SetContext();
        }
    }
    const int pageNumber = pane->GetPageNumber();
    // The page number is checked in the same way: with three pages, 0 to 2 are accepted, and -1 or
    // 3 leave the page context alone.
    if (pageNumber >= 0 && pageNumber < score->GetPageCount()) {
        CPage* page = score->GetPage(pageNumber);
        page->SetContext();
        page->SetCurrentRect();
    }
    // The static cast relies on IsText being true only for a CText. Any other item gives null, as
    // does no item, and a new text is begun.
    auto* text = item != nullptr && item->IsText() ? static_cast<CText*>(item) : nullptr;
    // A new text is of the kind chosen in the text tool's palette.
    const int kind = CurrentTool().paletteCell;
    // Begin must run while the context set above is in force. If it refuses, the task is deleted
    // on return; on both ways out the scope object restores the earlier context.
    if (!task->Begin(doc, pane, text, kind, CPoint(point.x, point.y), IsMouseButtonDown() != FALSE)) {
        return nullptr;
    }
    return task;
}

CToolFactory::Task CToolFactory::NewItemDragTask(CScoreItem* item, int16_t hitPart)
{
    // The item picks the class of its drag task from the hit part; without an item there is
    // nothing to drag.
    return item != nullptr ? item->NewDragTask(hitPart) : nullptr;
}

namespace {
// Not owned: whoever installs a factory must keep it alive until another one, or null, is set.
// Null selects the built-in factory.
CToolFactory* g_installed = nullptr;
} // namespace

CToolFactory& GetToolFactory()
{
    // Built on the first call and kept until the program ends. The choice is made anew on each
    // call, so a reference held by a caller does not follow a later SetToolFactory.
    static CToolFactory program;
    return g_installed != nullptr ? *g_installed : program;
}

void SetToolFactory(CToolFactory* factory)
{
    g_installed = factory;
}
