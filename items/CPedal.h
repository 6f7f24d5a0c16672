#pragma once
// The piano pedal line: end ticks, and in the half-pedal form a notch at every pedal change. Its changes are kept
// as the points of the bend layout.

#include "items/CBend.h"

class CPedal : public CBend {
public:
    CPedal();

    // Removes pedal change i (1..n; the later ones move down); with none left, or for an i outside 1..n, the pedal
    // is marked removed. The record size stays for CalcSize to shorten.
    void RemovePoint(int i);

    /// Operations of the bases
    // Needs room for one change on the half pedal. The kind byte is the tool's, written before the call.
    void InitAtLocation(const CClickLocation* location) override;
    // 38 stored bytes and 10 per change.
    int16_t CalcSize() override;
    // Inverts the upward flag.
    void Flip(int16_t) override;
    // A press drags the pedal's points (with Alt a doubled point).
    std::unique_ptr<CMouseTask> NewDragTask(int16_t part) override;
    void DragMove(CDragState* state) override;
    void DrawCurve(const POINT* points, int count) override;
};
