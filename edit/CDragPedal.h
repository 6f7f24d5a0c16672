#pragma once
// Dragging a pedal line's points. With Alt on a point of a half pedal the point is doubled first and the drag
// moves the new one; at the release the points are put in position order.

#include "edit/CDragTask.h"

class CDragPedal : public CDragTask {
public:
    // The half pedal, whose changes are points.
    static constexpr BYTE kHalfPedal = 1;

    void Begin(CVesDoc* doc, CScoreItem* item, uint32_t commandId) override;
    void OnButtonUp(CPoint current, CPoint previous, CPoint down) override;
    void ClickItem() override;

private:
    bool m_pointAdded { false };
};
