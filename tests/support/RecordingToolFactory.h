#pragma once
// A tool factory that writes down every object a page click asks for (class, command id, whether an item or
// record went along) and answers a plain task, so that tests see the click's decision and can track the task.

#include <string>
#include <vector>

#include "app/CToolFactory.h"

class RecordingToolFactory : public CToolFactory {
public:
    struct Call {
        std::string className;
        uint32_t command { 0 };
        bool withItem { false };
    };
    std::vector<Call> calls;
    // When false every call answers null, as a factory that cannot allocate.
    bool makeTasks { true };
    // The object whose own drag task was asked for last.
    const CScoreItem* dragObject { nullptr };

    Task NewNoteTool(CVesDoc*, CScoreItem* item, uint32_t command) override;
    Task NewDynamicTool(CVesDoc*, uint32_t command) override;
    Task NewCrescTool(CVesDoc*, uint32_t command) override;
    Task NewGraphicTool(CVesDoc*, CScoreItem* item, uint32_t command) override;
    Task NewClefTool(CVesDoc*, uint32_t command) override;
    Task NewBracketTool(CVesDoc*, uint32_t command) override;
    Task NewBarlineTool(CVesDoc*, uint32_t command) override;
    Task NewSymbolTool(CVesDoc*, uint32_t command) override;
    Task NewBendTool(CVesDoc*, CScoreItem* note, uint32_t command) override;
    Task NewExprTool(CVesDoc*, const uint8_t* record, uint32_t command) override;
    Task NewChordTool(CVesDoc*, uint32_t command) override;
    Task NewHarpTool(CVesDoc*, CScoreItem* item, uint32_t command) override;
    Task NewGroupTool(CVesDoc*, uint32_t command) override;
    Task NewMarkTool(CVesDoc*, CScoreItem* item, uint32_t command) override;
    Task NewDragTask(CVesDoc*, CScoreItem* item, uint32_t command) override;
    Task NewDragGroup(CVesDoc*, CScoreItem* item, uint32_t command) override;
    Task NewDragTitleItem(CVesDoc*, int titleBlock, uint32_t command) override;
    Task NewDragBracket(CVesDoc*, CScoreItem* item, uint32_t command) override;
    Task NewDragIndicator(CVesDoc*, CScoreItem* item, uint32_t command) override;
    Task NewDragEnding(CVesDoc*, CScoreItem* item, uint32_t command) override;
    Task NewItemDragTask(CScoreItem* item, int16_t hitPart) override;
    bool EnterQuickNote(CVesDoc*, POINT point) override;
    Task NewTextTask(CVesDoc*, CScoreItem* item, POINT point) override;

private:
    Task Record(const char* className, uint32_t command, bool withItem);
};
