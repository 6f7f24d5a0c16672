#include "items/CMultiRest.h"

#include <algorithm>

#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CurrentContext.h"
#include "score/ItemTypes.h"

CMultiRest::CMultiRest()
{
    SetType(kMultiRestItem);
    SetSize(static_cast<int16_t>(MultiRestRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CMultiRest::GetEndPoints(CPoint* start, CPoint* end)
{
    const CurrentContext& c = Current();
    if (c.bar == nullptr || c.staff == nullptr) {
        *start = CPoint();
        *end = CPoint();
        return;
    }
    const CBar* bar = c.bar;
    const int32_t space = c.staff->GetSpace();
    const int32_t size = c.line != nullptr ? c.line->GetSpace() : space;
    // The run's last measure closes it: its end barline keeps the bar's end clear of it.
    const CBar* lastOfRun = bar;
    if (c.score != nullptr) {
        const int last = std::min<int>(static_cast<int16_t>(bar->GetLink()) + std::max<int>(bar->GetMultiSpan(), 1) - 1,
                                       c.score->GetBarCount() - 1);
        if (last >= 0) {
            lastOfRun = c.score->GetBar(last);
        }
    }
    const int32_t e = (lastOfRun->GetBarlines() >> 4) != 0 ? size : 0;
    const int32_t left = bar->GetLeft() + (bar->GetLeadIn() != 0 ? bar->GetLeadIn() : e);
    const int32_t right = bar->GetRight() - e;
    int16_t inset = GetInset();
    while (inset > 0 && right - c.staff->UnitsToPixels(inset) - space < left + c.staff->UnitsToPixels(inset)) {
        --inset;
    }
    SetInset(inset);
    const int32_t y = c.staff->GetReferenceY();
    *start = CPoint(left + c.staff->UnitsToPixels(inset), y);
    *end = CPoint(right - c.staff->UnitsToPixels(inset), y);
    if (GetStyle() & MultiRestRecord::kJazz) {
        start->y += space;
        end->y -= space;
    }
}

void CMultiRest::GetRect(CRect* rect)
{
    CPoint a;
    CPoint b;
    GetEndPoints(&a, &b);
    const CStaff* staff = Current().staff;
    const int32_t space = staff != nullptr ? staff->GetSpace() : 0;
    if (GetStyle() & MultiRestRecord::kJazz) {
        rect->SetRect(a.x, b.y, b.x, a.y);
    } else {
        rect->SetRect(a.x, a.y - space / 2, b.x, b.y + space / 2);
    }
}
