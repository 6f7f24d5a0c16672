#pragma once
// Items with an area of their own, for tests of what the item base does with an item's area (repainting,
// selection records) before the notation kinds give theirs.
//
// SpanningTie: a tie whose area on each system it is drawn on runs from the current measure's left edge to the
// system's right edge over the current staff. BoxPageText: a page text whose area is the rectangle set for the
// class.

#include "items/CPageText.h"
#include "items/CTie.h"
#include "platform/core/CRect.h"

class SpanningTie : public CTie {
public:
    void GetRect(CRect* rect) override;
};

class BoxPageText : public CPageText {
public:
    void GetRect(CRect* rect) override { *rect = s_box; }
    static CRect s_box;
};
