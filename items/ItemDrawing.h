#pragma once
// What the measure items share when they draw: the selection colour and when it is shown, and the music font of
// the current staff.

#include "draw/CArtist.h"
#include "draw/DrawSettings.h"

class CBarItem;

// Colour index of selected items.
constexpr int kSelectedColor = 2;

// Selection colours and handles are not drawn while printing or while a drag draws its feedback.
inline bool IsHighlightSuppressed()
{
    return GetDrawFlags().printing || GetDrawFlags().dragFeedback;
}

// Selects the music font at the current staff's size, scaled by the item's size percent; false when no artist or
// staff is current.
bool SelectStaffMusicFont(const CBarItem* item);

// While it lives, the artist draws in the selection colour when the item is selected and highlighting is shown.
class CSelectionColor {
public:
    CSelectionColor(CArtist* artist, bool selected);
    ~CSelectionColor();
    CSelectionColor(const CSelectionColor&) = delete;
    CSelectionColor& operator=(const CSelectionColor&) = delete;

private:
    CArtist* m_artist;
};
