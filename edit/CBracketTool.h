#pragma once
// The staff bracket tool: a dotted rectangle dragged over staves brackets them, with the palette cell's kind, on
// every system of the score. A click without movement changes nothing and leaves no Undo step.

#include "edit/CEditTool.h"

class CBracketTool : public CEditTool {
public:
    // The bracket kind of a palette cell.
    static int KindOfCell(int cell);

    // Only the layout is saved.
    BOOL BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar) override;
    void BeginItemDrag(CDragState* state) override;
    void DragItem(CDragState* state) override;
    void DropItem(CDragState* state) override;
    void DrawDragImage(CDragState* state) override;

    const RECT& GetFrame() const { return m_frame; }

private:
    RECT m_frame {};
};
