#pragma once
// A crescendo or decrescendo (type 19): a hairpin, single or double, or the word "cresc." / "decresc." followed by
// dashes, from a place in one measure to a place in the same or a later measure.

#include "items/DynamicRecord.h"
#include "score/CBarItem.h"

class CPoint;

class CCresc : public CBarItem {
public:
    // Handles of the hairpin: its start point, the upper and the lower end of its open side.
    static constexpr int16_t kStartHandle = 0;
    static constexpr int16_t kUpperHandle = 1;
    static constexpr int16_t kLowerHandle = 2;
    // The strings of the text form and the point size and style of its face.
    static constexpr UINT kCrescString = 6630;
    static constexpr UINT kDecrescString = 6631;
    static constexpr int kTextSize = 12;

    CCresc();

    BYTE GetCrescFlags() const { return LoadU8(Rec() + CrescRecord::kFlags); }
    void SetCrescFlags(BYTE flags) { StoreU8(Rec() + CrescRecord::kFlags, flags); }
    int GetKind() const { return GetCrescFlags() & CrescRecord::kKindMask; }
    bool IsTextForm() const { return (GetCrescFlags() & CrescRecord::kTextForm) != 0; }
    bool IsDouble() const { return (GetCrescFlags() & CrescRecord::kDouble) != 0; }
    int16_t GetCentre() const { return LoadI16(Rec() + CrescRecord::kCentre); }
    int16_t GetAbove() const { return LoadI16(Rec() + CrescRecord::kAbove); }
    int16_t GetBelow() const { return LoadI16(Rec() + CrescRecord::kBelow); }
    void SetCentre(int16_t v) { StoreI16(Rec() + CrescRecord::kCentre, v); }
    void SetAbove(int16_t v) { StoreI16(Rec() + CrescRecord::kAbove, v); }
    void SetBelow(int16_t v) { StoreI16(Rec() + CrescRecord::kBelow, v); }
    int16_t GetEndXOffset() const { return LoadI16(Rec() + CrescRecord::kEndXOffset); }

    // The start (x0, centre y) and end (x1, centre y) in the current context; an end at or past the score's last
    // measure is cut back to position 1023 of the last measure first.
    void GetEndPoints(CPoint* start, CPoint* end) override;
    // The text-form width of the word in its face, in the current context's view.
    int GetTextWidth();

    /// Operations of the bases
    void GetRect(CRect* rect) override;
    void DragMove(CDragState* state) override;
    void MoveBy(int16_t dx, int16_t dy) override;
    void DrawShape() override;
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    uint16_t GetEndPos() override { return LoadU16(Rec() + CrescRecord::kEndPos); }
    int16_t GetEndBar() override { return LoadI16(Rec() + CrescRecord::kEndBar); }
    int16_t GetXOffset() override { return LoadI16(Rec() + CrescRecord::kXOffset); }
    int16_t GetYOffset() override { return GetCentre(); }
    void SetEndPos(uint16_t pos) override { StoreU16(Rec() + CrescRecord::kEndPos, pos); }
    void SetXOffset(int16_t v) override { StoreI16(Rec() + CrescRecord::kXOffset, v); }
    void SetYOffset(int16_t v) override { SetCentre(v); }
    void SetEndXOffset(int16_t v) override { StoreI16(Rec() + CrescRecord::kEndXOffset, v); }
    void SetEnd(int16_t endBar, uint16_t endPos) override;
    // A crescendo becomes a decrescendo, anything else a crescendo.
    void Flip(int16_t) override;
    // A hairpin whose start lies after its end turns round (Flip) before it moves.
    CBarItem* Relocate(const CScoreCursor& from, const CScoreCursor& to) override;

private:
    // Selects the text form's face (the program's text face, 12 points, bold italic) on the current artist.
    void SelectTextFont();
    int32_t CentreY();
};
