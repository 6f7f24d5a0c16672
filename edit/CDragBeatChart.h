#pragma once
// Dragging one beat of a measure's beat chart: the beat's place in the measure moves (never nearer than 8 pixels
// to its neighbours, nor past 8 pixels before the measure's end), and at the drop the notes of every track of
// the measure are placed again by the chart. A press without movement is no undo step.

#include "edit/CDragTask.h"

class CBeatChart;

class CDragBeatChart : public CDragTask {
public:
    static constexpr int kNeighbourGap = 8;

    void BeginItemDrag(CDragState* state) override;
    void DragItem(CDragState* state) override;
    void DropItem(CDragState* state) override;
    void DrawDragImage(CDragState* state) override;

    // The beat the press is on (the shared hit part).
    static int Beat();

protected:
    CBeatChart* Chart() const;
};
