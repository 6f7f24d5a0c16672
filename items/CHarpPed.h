#pragma once
// A harp pedal diagram (type 38): a line with a bar after the third of seven pedal marks, each above, across or
// below the line for a pedal up, in the middle or down.

#include "foundation/CommandIds.h"
#include "items/HarpPedalRecord.h"
#include "score/CBarItem.h"

class CHarpPed : public CBarItem {
public:
    // The document command that edits a diagram.
    static constexpr UINT kEditCommand = Cmd::kEditHarpPedals;

    CHarpPed();

    // The state of pedal i (0-6): -1 up, 0 middle, 1 down; a stored value outside those reads as middle.
    int GetState(int i) const;
    void SetState(int i, int state);
    const BYTE* GetStates() const { return Rec() + HarpPedalRecord::kStates; }
    BYTE* GetStates() { return Rec() + HarpPedalRecord::kStates; }

    // The diagram's measures in the current context: space s and stroke width w scaled by the size percent (w at
    // least one pixel), and the start point.
    struct Geometry {
        int32_t s { 0 }, h { 0 }, w { 1 };
        int32_t x { 0 }, y { 0 };
        bool valid { false };
    };
    Geometry GetGeometry();
    // The x where pedal i's strokes start.
    static int32_t PedalX(const Geometry& g, int i);

    /// Operations of the bases
    void DrawShape() override;
    void Edit() override;
    void GetRect(CRect* rect) override;
    // Moves the diagram; with Alt held, sets the pedal under the pointer by its height against the line.
    void DragMove(CDragState* state) override;
    void GetEndPoints(CPoint* start, CPoint* end) override;
    int16_t GetXOffset() override { return LoadI16(Rec() + HarpPedalRecord::kXOffset); }
    int16_t GetYOffset() override { return LoadI16(Rec() + HarpPedalRecord::kYOffset); }
    void SetXOffset(int16_t v) override { StoreI16(Rec() + HarpPedalRecord::kXOffset, v); }
    void SetYOffset(int16_t v) override { StoreI16(Rec() + HarpPedalRecord::kYOffset, v); }
};
