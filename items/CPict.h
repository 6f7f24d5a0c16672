#pragma once
// A picture placeholder (type 26) anchored in a track measure: a time, a position and a vertical offset, and no
// picture data of its own. It shows as a dotted frame while selected, and is dragged and moved like other items.

#include "score/CBarItem.h"

namespace PictRecord {
constexpr int kYOffset = 10; // i16: from the staff's reference line, 1/120 staff space
constexpr int kStoredSize = 16;
// The placeholder's box, in 1/120 staff space from its anchor (position, vertical offset) as its top left.
constexpr int kWidth = 480;
constexpr int kHeight = 360;
} // namespace PictRecord

class CPict : public CBarItem {
public:
    CPict();

    // The dotted frame while selected (not while dragged or printed); nothing else.
    void Draw() override;
    void DrawShape() override { Draw(); }
    // Four staff spaces wide and three high, its top left at the position and vertical offset.
    void GetRect(CRect* rect) override;
    // Vertical offset by the drag's vertical change, position by its position change.
    void DragMove(CDragState* state) override;
    // The area repainted, then the dotted frame.
    void DrawDragImage() override;
    int16_t GetYOffset() override { return LoadI16(Rec() + PictRecord::kYOffset); }
    void SetYOffset(int16_t offset) override { StoreI16(Rec() + PictRecord::kYOffset, offset); }
    // Moves like any bar item; at its new place it takes the drop's vertical offset.
    CBarItem* Relocate(const CScoreCursor& from, const CScoreCursor& to) override;
};
