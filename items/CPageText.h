#pragma once
// A text placed on the page rather than in a measure (type 12): titles, headers, footers. It lives in the
// score's page-text array, is placed from the page's margins and may repeat on several pages.

#include "items/CText.h"

class CPageText : public CText {
public:
    CPageText();

    // Page mode: 0 its own page, 1 every page, 2 odd page indexes, 3 even ones, 4 its own page and every later one.
    BYTE GetPageMode() const;
    int16_t GetPageIndex() const { return LoadI16(Rec() + TextRecord::kPageIndex); }
    // Horizontal anchor: 0 the left margin edge, 2 the right one, 1 and 3 centred between them.
    int GetAnchor() const { return LoadU8(Rec() + TextRecord::kPagePlacement) >> TextRecord::kAnchorShift; }
    // True when the text shows on the page of index i (counted from 0).
    bool IsOnPage(int16_t i) const;

    /// Operations of the item base, on the current page
    // The text only: no frame, no selection box.
    void DrawShape() override;
    // The box from the page's margin edges: anchored left, right or centred; kind 2 counts down from the bottom
    // margin edge, every other kind from the top one.
    void GetRect(CRect* rect) override;
    // Only on the pages the text shows on: part 2 in the resize corner, else 0.
    BOOL HitTest(int32_t x, int32_t y) override;
    // Each non-zero delta moves the text by at least one pixel.
    void MoveBy(int16_t dx, int16_t dy) override;
    BOOL IsBarItem() override { return FALSE; }
    // Removes the record from the score's page-text array.
    void Delete() override;
    // The page's conversions instead of a staff's.
    int32_t ScaleToView(int32_t value) const override;
    int32_t ScaleFromView(int32_t value) const override;
    int32_t UnitsToPixels(int32_t units) const override;
    int32_t PixelsToUnits(int32_t pixels) const override;
};
