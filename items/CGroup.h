#pragma once
// Parentheses, a brace or a bracket drawn around the notes of a chord. Its start point is the top of the sign, its
// end point the bottom; the right parenthesis stands at the end point.

#include "items/CBend.h"

class CGroup : public CBend {
public:
    static constexpr int kParenGlyphs[2] = { 254, 255 };
    static constexpr int kBraceGlyph = 250;
    static constexpr int kBracketGlyph = 251;

    CGroup();

    int GetHeight() const { return static_cast<int8_t>(LoadU8(Rec() + GroupRecord::kHeight)); }
    void SetHeight(int height);

    /// Operations of the bases
    // From the start x to the glyph's right edge, from 3/2 of a space character above the start to as much below
    // the end, in the music font at the group's size.
    void GetRect(CRect* rect) override;
    void DragMove(CDragState* state) override;
    void InitAtLocation(const CClickLocation* location) override;
    // Inside the rectangle: handle 1 in its lowest third, else 0; a parenthesis pair adds 2 near the right edge and
    // is not hit between its two signs.
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    void DrawCurve(const POINT* points, int count) override;
    int PointCapacity() override { return kMaxPoints; }

private:
    // Selects the music font at the group's size (doubled for a brace, by the size percent, for the view).
    void SelectGroupFont();
};
