#pragma once
// The one place where a page-pane click turns into an object: a method per task or tool class a click can make.
// Each answers the new object, or null when the class cannot be made (not built yet, or no memory); the click
// then does nothing. The program's factory makes the classes that exist; tests put a recording one in its place.

#include <cstdint>
#include <memory>

#include "platform/core/CRect.h"

class CMouseTask;
class CScoreItem;
class CVesDoc;

class CToolFactory {
public:
    CToolFactory() = default;
    virtual ~CToolFactory() = default;
    CToolFactory(const CToolFactory&) = delete;
    CToolFactory& operator=(const CToolFactory&) = delete;

    using Task = std::unique_ptr<CMouseTask>;

    /// Insertion tools, begun with (document, item or record, command id).
    virtual Task NewNoteTool(CVesDoc* doc, CScoreItem* item, uint32_t command);
    virtual Task NewDynamicTool(CVesDoc* doc, uint32_t command);
    virtual Task NewCrescTool(CVesDoc* doc, uint32_t command);
    virtual Task NewGraphicTool(CVesDoc* doc, CScoreItem* item, uint32_t command);
    virtual Task NewClefTool(CVesDoc* doc, uint32_t command);
    virtual Task NewBracketTool(CVesDoc* doc, uint32_t command);
    virtual Task NewBarlineTool(CVesDoc* doc, uint32_t command);
    virtual Task NewSymbolTool(CVesDoc* doc, uint32_t command);
    virtual Task NewBendTool(CVesDoc* doc, CScoreItem* note, uint32_t command);
    // record: the 128-byte expression record the tool places.
    virtual Task NewExprTool(CVesDoc* doc, const uint8_t* record, uint32_t command);
    virtual Task NewChordTool(CVesDoc* doc, uint32_t command);
    virtual Task NewHarpTool(CVesDoc* doc, CScoreItem* item, uint32_t command);
    virtual Task NewGroupTool(CVesDoc* doc, uint32_t command);
    virtual Task NewMarkTool(CVesDoc* doc, CScoreItem* item, uint32_t command);

    /// Drag tasks, begun with (document, item, command id).
    virtual Task NewDragTask(CVesDoc* doc, CScoreItem* item, uint32_t command);
    virtual Task NewDragGroup(CVesDoc* doc, CScoreItem* item, uint32_t command);
    virtual Task NewDragTitleItem(CVesDoc* doc, int titleBlock, uint32_t command);
    virtual Task NewDragBracket(CVesDoc* doc, CScoreItem* item, uint32_t command);
    virtual Task NewDragIndicator(CVesDoc* doc, CScoreItem* item, uint32_t command);
    virtual Task NewDragEnding(CVesDoc* doc, CScoreItem* item, uint32_t command);
    // The item's own drag task for the hit part.
    virtual Task NewItemDragTask(CScoreItem* item, int16_t hitPart);

    /// Work done within the click.
    // Quick note entry at the point from the current note settings; false when it could not be made.
    virtual bool EnterQuickNote(CVesDoc* doc, POINT point);
    // The in-place text task started at the point for the item; the pane keeps it until the edit ends.
    virtual Task NewTextTask(CVesDoc* doc, CScoreItem* item, POINT point);
};

// The factory the page panes use; SetToolFactory(nullptr) puts the program's own back.
CToolFactory& GetToolFactory();
void SetToolFactory(CToolFactory* factory);
