#pragma once
// Dragging the accidental of a note head sideways: dragging left moves it away from the head, never to the right
// of its default place.

#include "edit/CDragTask.h"

class CDragAcc : public CDragTask {
public:
    void DragItem(CDragState* state) override;
    // The grabbed head's accidental alone.
    void DrawDragImage(CDragState* state) override;
};
