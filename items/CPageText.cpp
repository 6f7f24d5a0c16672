#include "items/CPageText.h"

#include "score/ItemTypes.h"

CPageText::CPageText()
{
    SetType(kPageTextItem);
    SetSize(static_cast<int16_t>(TextRecord::kFixedSize + ItemRecord::kObjectWord));
}

BYTE CPageText::GetPageMode() const
{
    return (LoadU8(Rec() + TextRecord::kPagePlacement) >> TextRecord::kPageModeShift) & TextRecord::kPageModeMask;
}

bool CPageText::IsOnPage(int16_t i) const
{
    switch (GetPageMode()) {
    case 0:
        return i == GetPageIndex();
    case 1:
        return true;
    case 2:
        return (i & 1) != 0;
    case 3:
        return (i & 1) == 0;
    case 4:
        return i >= GetPageIndex();
    default:
        return false;
    }
}
