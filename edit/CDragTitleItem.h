#pragma once
// Dragging a title-page text block (title, instructions, composer, copyright, header or footer) on the page. The
// block moves while the mouse moves; Undo exchanges it with the copy taken at the start, and the same exchange
// serves Redo.

#include <cstdint>

#include "edit/CDragTask.h"
#include "foundation/CommandIds.h"
#include "score/CTitleBlock.h"

class CDragTitleItem : public CDragTask {
public:
    // The task's name in the Undo menu: "Title Page Text".
    static constexpr uint32_t kCommand = Cmd::kDragTitleItem;

    // Begins the drag of a block of the document; a block index outside the document's blocks drags nothing.
    void BeginTitleDrag(CVesDoc* doc, int block);
    void Undo() override;
    void DragItem(CDragState* state) override;
    void DrawDragImage(CDragState* state) override;

    int GetBlock() const { return m_block; }

protected:
    int32_t m_block { -1 };
    CTitleBlock m_saved;
};
