/*
 * Answers requests for tools and drag tasks with a log entry and, at most, a plain CMouseTask.
 * Requests that return a task all pass through Record, so the entry and the makeTasks switch work
 * alike for them. Two macros define the overrides that differ only in name and in whether an
 * object is handed over.
 */
#include "tests/support/RecordingToolFactory.h"

#include "score/CMouseTask.h"

CToolFactory::Task RecordingToolFactory::Record(const char* className, uint32_t command, bool withItem)
{
    // Logged before makeTasks is checked, so a refused request still shows up in calls.
    calls.push_back(Call { className, command, withItem });
    if (!makeTasks)
        return nullptr;
    auto task = std::make_unique<CMouseTask>();
    // The task carries the requested command, so a test can tell which request it came from.
    task->SetCommandID(command);
    return task;
}

// Arg is the type of the object handed over. Only whether it is null is logged, not which object
// it was.
#define RECORD_WITH(method, name, Arg)                                                                                 \
    CToolFactory::Task RecordingToolFactory::method(CVesDoc*, Arg value, uint32_t command)                             \
    {                                                                                                                  \
        return Record(name, command, value != nullptr);                                                                \
    }
// For methods that receive no object, so withItem is always false.
#define RECORD_PLAIN(method, name)                                                                                     \
    CToolFactory::Task RecordingToolFactory::method(CVesDoc*, uint32_t command)                                        \
    {                                                                                                                  \
        return Record(name, command, false);                                                                           \
    }

RECORD_WITH(NewNoteTool, "CNoteTool", CScoreItem*)
RECORD_PLAIN(NewDynamicTool, "CDynamicTool")
RECORD_PLAIN(NewCrescTool, "CCrescTool")
RECORD_WITH(NewGraphicTool, "CGraphicTool", CScoreItem*)
RECORD_PLAIN(NewClefTool, "CClefTool")
RECORD_PLAIN(NewBracketTool, "CBracketTool")
RECORD_PLAIN(NewBarlineTool, "CBarlineTool")
RECORD_PLAIN(NewSymbolTool, "CSymbolTool")
RECORD_WITH(NewBendTool, "CBendTool", CScoreItem*)
RECORD_WITH(NewExprTool, "CExprTool", const uint8_t*)
RECORD_PLAIN(NewChordTool, "CChordTool")
RECORD_WITH(NewHarpTool, "CHarpTool", CScoreItem*)
RECORD_PLAIN(NewGroupTool, "CGroupTool")
RECORD_WITH(NewMarkTool, "CMarkTool", CScoreItem*)
RECORD_WITH(NewDragTask, "CDragTask", CScoreItem*)
RECORD_WITH(NewDragGroup, "CDragGroup", CScoreItem*)
RECORD_WITH(NewDragBracket, "CDragBracket", CScoreItem*)
RECORD_WITH(NewDragIndicator, "CDragIndicator", CScoreItem*)
RECORD_WITH(NewDragEnding, "CDragEnding", CScoreItem*)

#undef RECORD_WITH
#undef RECORD_PLAIN

CToolFactory::Task RecordingToolFactory::NewDragTitleItem(CVesDoc*, int titleBlock, uint32_t command)
{
    // Call has no field for the block, so it goes into the name: block 2 logs "CDragTitleItem#2".
    // The temporary string lives until Record returns, and Record copies it.
    return Record(("CDragTitleItem#" + std::to_string(titleBlock)).c_str(), command, false);
}

CToolFactory::Task RecordingToolFactory::NewItemDragTask(CScoreItem* item, int16_t hitPart)
{
    // Overwritten on every request, also with null; the item isn't owned here.
    dragObject = item;
    return Record(("NewDragTask#" + std::to_string(hitPart)).c_str(), 0, item != nullptr);
}

bool RecordingToolFactory::EnterQuickNote(CVesDoc*, POINT)
{
    // Bypasses Record because the answer is a bool, not a task.
    calls.push_back(Call { "CQuickNote", 0, false });
    return makeTasks;
}

CToolFactory::Task RecordingToolFactory::NewTextTask(CVesDoc*, CScoreItem* item, POINT)
{
    return Record("CTextTask", 0, item != nullptr);
}
