#pragma once
// The eraser's tasks: each removes what the page pane's last hit found (GetHitState) as one undo step; with no
// hit item nothing happens. Erase Item removes an item, or one head or mark of a note or one change of a pedal;
// Delete Bracket removes the hit bracket slot from every system; Delete Page Text removes the hit page text.

#include "edit/CCruise.h"

class CEraseTask : public CCruise {
public:
    static constexpr UINT kCommand = 4207;
    void Execute() override;

private:
    // Finds the hit item at the cursor's measure: the track measure holding it (null for a measure's own item).
    bool FindHit(CBarItem* hit, int* track, CTrkBar** trkBar) const;
    void EraseMeasureItem(CBarItem* hit);
};

class CEraseBracketTask : public CCruise {
public:
    static constexpr UINT kCommand = 4202;
    void Execute() override;
};

class CErasePageTextTask : public CCruise {
public:
    static constexpr UINT kCommand = 4205;
    void Execute() override;
};
