#pragma once
// Dragging a note's stem: its length follows the pointer from the highest head, in quarter spaces over the
// 3.5-space default, and a stem dragged across its head turns to the other side.

#include "edit/CDragTask.h"

class CDragStem : public CDragTask {
public:
    // The stored adjustment's range (7 signed bits) and how far below the default a stem turns over.
    static constexpr int kMinAdjust = -64;
    static constexpr int kMaxAdjust = 63;
    static constexpr int kDefaultQuarters = 14;

    void DragItem(CDragState* state) override;
    // The note drawn as if not beamed, so the stem shows at its own length.
    void DrawDragImage(CDragState* state) override;
};
