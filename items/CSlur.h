#pragma once
// A slur arcs over or under a run of notes: a cubic curve from its start to its end point whose two inner control
// points are kept relative to the start.

#include "items/CTieType.h"

class CSlur : public CTieType {
public:
    // The handle word of a hit on the curve itself.
    static constexpr int16_t kCurveHandle = 4;

    CSlur();

    int16_t GetControlX(int i) const
    {
        return LoadI16(Rec() + (i == 0 ? SlurRecord::kControl1X : SlurRecord::kControl2X));
    }
    int16_t GetControlY(int i) const
    {
        return LoadI16(Rec() + (i == 0 ? SlurRecord::kControl1Y : SlurRecord::kControl2Y));
    }
    void SetControl(int i, int16_t x, int16_t y);

    /// Operations of the bases
    void DragMove(CDragState* state) override;
    // The four points as handles 0-3, then the curve (handle 4).
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    BOOL HasEndMark(CBarItem* note, int16_t head) override;
    BOOL HasStartMark(CBarItem* note, int16_t head) override;
    void SetEndMark(CBarItem* note, BOOL on, int16_t head) override;
    void SetStartMark(CBarItem* note, BOOL on, int16_t head) override;
    // Turns the slur to the other side of its notes and gives it the depth that clears them.
    void Flip(int16_t) override;
    // Whether the slur lies above its notes now: its start stands above its first note's head.
    bool LiesAbove();
    // Lays the slur on one side of its notes, its ends at the notes' attach lines (which follow their stems) and
    // its depth clearing the notes between.
    void PlaceOnSide(bool above);
    void DrawCurve(const POINT* points, int count) override;
    // Start, the two control points, end.
    int GetPoints(POINT* points) override;
};
