/*
 * Default behaviour for items without separately addressable parts: part arguments are ignored, so
 * selection, time and hits concern the whole item, and voice and selection marks share one flags
 * byte.
 */
#include "score/CBarItem.h"

#include "items/ItemShared.h"

#include "draw/CurrentContext.h"
#include "platform/core/CRect.h"

CBarItem::CBarItem()
{
    SetType(ItemRecord::kEndType);
    SetSize(static_cast<int16_t>(BarItemRecord::kEndMemorySize));
}

void CBarItem::SelectPart(int16_t)
{
    // Goes through the virtual Select, so a kind that overrides it is honoured here too.
    Select();
}

void CBarItem::DeselectPart(int16_t)
{
    // Both marks go whatever the part, which is why Deselect can pass -32767.
    SetFlags(GetFlags() & ~(BarItemRecord::kSelected | BarItemRecord::kPartSelected));
}

void CBarItem::InitAt(uint16_t voice, uint16_t time, uint16_t pos)
{
    SetVoice(static_cast<BYTE>(voice));
    SetTime(time);
    SetPos(pos);
    SetSize(GetItemSize(this));
}

uint16_t CBarItem::GetPartStart(int16_t)
{
    return GetTime();
}

int16_t CBarItem::GetPartLine(int16_t)
{
    return 0;
}

int16_t CBarItem::GetPartStaffOffset(int16_t)
{
    return 0;
}

void CBarItem::SetPartLine(int16_t, int16_t) {}

void CBarItem::SetTimeAndPos(uint16_t time, uint16_t pos)
{
    // Both setters are virtual, so a kind's own versions still run.
    SetTime(time);
    SetPos(pos);
}

void CBarItem::SetVoice(BYTE voice)
{
    // Only the low three bits of the voice are kept, so 9 is stored as 1; the other flags survive.
    const BYTE flags = (GetFlags() & ~BarItemRecord::kVoiceMask) | ((voice & 7) << BarItemRecord::kVoiceShift);
    SetFlags(flags);
}

void CBarItem::SetEnd(int16_t, uint16_t) {}

BOOL CBarItem::IsCopyDraggable()
{
    const bool structure = IsBeatChart() || IsBarNumber() || IsJumper() || IsMultiRest() || IsData();
    return IsNoteRestOrRaw() || IsBeam() || structure ? FALSE : TRUE;
}

BOOL CBarItem::IsSelected(int16_t)
{
    return (GetFlags() & BarItemRecord::kSelected) != 0;
}

BOOL CBarItem::HitTestHandle(int32_t x, int32_t y)
{
    CurrentContext& c = Current();
    c.handleHit = 0;
    CRect rect;
    GetRect(&rect);
    if (!rect.PtInRect(CPoint(x, y))) {
        return FALSE;
    }
    // Written only on a hit; a miss leaves the previous part and level in place.
    GetHitState().part = kWholeItemPart;
    GetHitState().level = 0;
    return TRUE;
}

BOOL CBarItem::IntersectsRect(const RECT* marquee)
{
    CRect rect;
    GetRect(&rect);
    // Swapped edges would make the intersection come out empty.
    rect.NormalizeRect();
    CRect common;
    return common.IntersectRect(&rect, marquee);
}

void CBarItem::GetEndPoints(CPoint* start, CPoint* end)
{
    CRect rect;
    GetRect(&rect);
    if (start != nullptr) {
        *start = rect.TopLeft();
    }
    if (end != nullptr) {
        *end = rect.BottomRight();
    }
}
