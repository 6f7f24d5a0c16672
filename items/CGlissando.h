#pragma once
// A glissando is a straight or wavy line from a head of one note to a head of a later note; it has no fields of
// its own. Its style bit makes it wavy.

#include "items/CTieType.h"

class CGlissando : public CTieType {
public:
    // The music-font glyph of the wavy line.
    static constexpr int kWavyGlyph = 162;

    CGlissando();

    /// Operations of the bases
    // Handle 0 moves the start offsets, handle 2 the end offsets, handle 1 (the middle) both.
    void DragMove(CDragState* state) override;
    BOOL CanMoveInTime() override { return FALSE; }
    void Delete() override;
    // The marks are on the heads; only notes carry them. Testing looks at the first head, setting at the given one.
    BOOL HasEndMark(CBarItem* note, int16_t head) override;
    BOOL HasStartMark(CBarItem* note, int16_t head) override;
    void SetEndMark(CBarItem* note, BOOL on, int16_t head) override;
    void SetStartMark(CBarItem* note, BOOL on, int16_t head) override;
    void DrawCurve(const POINT* points, int count) override;
    // Start, the middle of the line, end.
    int GetPoints(POINT* points) override;
};
