#pragma once
// Reshaping a beam with the mouse: the beam's own drag operations work on a copy of its record, held in the task,
// so the beam itself changes only at the drop; a press without movement selects the beam. A beam whose side
// changed sends the tuplets under it to the other side, unless a tuplet keeps its side.

#include <cstdint>
#include <vector>

#include "edit/CDragTask.h"

class CBarItem;

class CDragBeam : public CDragTask {
public:
    // The working copy's room: the largest beam record.
    static int Capacity();

    void BeginItemDrag(CDragState* state) override;
    void DropItem(CDragState* state) override;
    void DrawDragImage(CDragState* state) override;

    // Whether the beam was too large for the working copy (the press then changes nothing).
    bool IsRefused() const { return m_refused; }

protected:
    CBarItem* m_beam { nullptr };
    CBarItem* m_work { nullptr };
    std::vector<uint64_t> m_buffer;
    BYTE m_side { 0 };
    bool m_refused { false };

private:
    void RefitTuplets(bool sideChanged);
};
