#pragma once
// The eraser's tasks: each removes what the page pane's last hit found (GetHitState) as one undo step; with no
// hit item nothing happens. Erase Item removes an item, or one head or mark of a note or one change of a pedal;
// Delete Bracket removes the hit bracket slot from every system; Delete Page Text removes the hit page text.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CEraseTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kEraseItem;
    void Execute() override;

private:
    // Finds the hit item at the cursor's measure: the track measure holding it (null for a measure's own item).
    bool FindHit(CBarItem* hit, int* track, CTrkBar** trkBar) const;
    void EraseMeasureItem(CBarItem* hit);
};

// Delete Measure Part and Delete Ending: what the eraser hit on the cursor's measure goes. The hit item tells the
// part: one of the measure's jumpers (a repeat, text jump or ending) or its bar number; without an item of the
// measure's own the hit was its barline. A barline hit on a measure that carries a repeat removes the repeat; an
// ending takes its closing repeat with it; a plain barline is stepped back one style. Delete Ending acts on an
// ending only.
class CEraseBarTask : public CCruise {
public:
    static constexpr UINT kMeasurePartCommand = Cmd::kDeleteMeasurePart;
    static constexpr UINT kEndingCommand = Cmd::kDeleteEnding;
    // Hit parts of a measure.
    static constexpr int16_t kBarlinePart = 0;
    static constexpr int16_t kJumperPart = 2;
    static constexpr int16_t kBarNumberPart = 3;
    static constexpr int16_t kEndingPart = 4;
    // The end barline style a measure at the end of its system steps back to.
    static constexpr BYTE kSystemEndBarline = 6;
    void Execute() override;

private:
    // The hit item when it is one of the measure's own live items, else null.
    CBarItem* FindOwnItem(CBar* bar, CBarItem* hit) const;
    void RemoveJumper(int barIndex, CBarItem* jumper);
    // False, nothing changed, on the score's last measure without a barline style to remove.
    bool StepBarlineBack(int barIndex);
};

class CEraseBracketTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kDeleteBracket;
    void Execute() override;
};

class CErasePageTextTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kDeletePageText;
    void Execute() override;
};
