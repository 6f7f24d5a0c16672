/*
 * Prepares the current artist for drawing an item, with the music font sized from the staff and
 * the selection colour held for one scope.
 */
#include "items/ItemDrawing.h"

#include "draw/CurrentContext.h"
#include "platform/core/MulDiv.h"
#include "score/CBarItem.h"
#include "score/CStaff.h"

bool SelectStaffMusicFont(const CBarItem* item)
{
    const CurrentContext& c = Current();
    if (c.artist == nullptr || c.staff == nullptr) {
        return false;
    }
    // A stored 0 means unscaled, the same as a null item.
    const int percent = item != nullptr ? LoadU8(item->Rec() + ItemRecord::kScale) : 0;
    const int size = c.staff->GetPenWidth();
    c.artist->SelectDorirFont(percent != 0 ? MulDiv(size, percent, 100) : size);
    return true;
}

CSelectionColor::CSelectionColor(CArtist* artist, bool selected) : m_artist(artist)
{
    if (m_artist == nullptr) {
        return;
    }
    // Pushed even for an unselected item, because the destructor pops whenever there is an artist.
    m_artist->PushColor();
    if (selected && !IsHighlightSuppressed()) {
        m_artist->SetColor(kSelectedColor);
    }
}

CSelectionColor::~CSelectionColor()
{
    if (m_artist != nullptr) {
        m_artist->PopColor();
    }
}
