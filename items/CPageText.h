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
    // True when the text shows on the page of index i (counted from 0).
    bool IsOnPage(int16_t i) const;
};
