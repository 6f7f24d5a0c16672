#pragma once
// Moving a system bracket sideways. The bracket never comes closer to the staff than its own width; at the drop
// its new place goes to the same bracket of the same staff on later systems too: with Ctrl to the end of the
// score, with Alt to the end of the page. A press without movement is no undo step.

#include "edit/CDragTask.h"

class CStaff;

class CDragBracket : public CDragTask {
public:
    void BeginItemDrag(CDragState* state) override;
    void DragItem(CDragState* state) override;
    void DropItem(CDragState* state) override;
    void DrawDragImage(CDragState* state) override;

protected:
    // The bracket slot the press is on (the shared hit part) and the staff of the task's system.
    int Slot() const;
    CStaff* Staff() const;
};
