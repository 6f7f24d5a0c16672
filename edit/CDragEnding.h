#pragma once
// Dragging an ending's hooks, corners or label. The ending's own move rules apply; its horizontal offsets are page
// units, so the pointer's horizontal movement reaches it converted through the page rather than the measure.

#include <cstdint>

#include "edit/CDragTask.h"

class CDragEnding : public CDragTask {
public:
    void BeginItemDrag(CDragState* state) override;
    void DragItem(CDragState* state) override;

    // The ending's first measure and its last one when the drag began (-1 before a drag).
    int GetStartBar() const { return m_startBar; }
    int GetOldLastBar() const { return m_oldLastBar; }

private:
    int m_startBar { -1 };
    int m_oldLastBar { -1 };
    // The pointer's x at the last move, in page units.
    int32_t m_pageX { 0 };
};
