/*
 * Draws a multi-measure rest and lets its handles be dragged. GetEndPoints works out the bar from
 * the current measure and staff, and drawing, the bounding rectangle and hit testing all start
 * from it; since it writes the inset back, none of them leaves the record strictly untouched.
 * HitTest records the part that was hit, DragMove uses that part to change either the distance or
 * the inset, and EndDrag copies the result to the other tracks when Ctrl is down.
 */
#include "items/CMultiRest.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "foundation/ModifierKeys.h"
#include "items/ItemShared.h"
#include "score/BarRecord.h"
#include "score/CDragState.h"
#include "score/CPreferences.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"

#include "draw/CurrentContext.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ItemTypes.h"

CMultiRest::CMultiRest()
{
    SetType(kMultiRestItem);
    SetSize(static_cast<int16_t>(MultiRestRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CMultiRest::GetEndPoints(CPoint* start, CPoint* end)
{
    PrepareDraw();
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
        // The link serves as the measure's zero-based index: link 4 with a span of 3 ends at bar
        // 6. The score's last bar limits a span that would run past it, and a span below 1 counts
        // as 1.
        const int last = std::min<int>(static_cast<int16_t>(bar->GetLink()) + std::max<int>(bar->GetMultiSpan(), 1) - 1,
                                       c.score->GetBarCount() - 1);
        if (last >= 0) {
            lastOfRun = c.score->GetBar(last);
        }
    }
    const int32_t e = (lastOfRun->GetBarlines() >> 4) != 0 ? size : 0;
    // A lead-in replaces the barline allowance on the left; the two are not added.
    int32_t left = bar->GetLeft() + (bar->GetLeadIn() != 0 ? bar->GetLeadIn() : e);
    // A measure that opens with its meter starts the bar after the meter's room.
    if (bar->GetFlagsB() & BarRecord::kShowMeter) {
        left += LoadI16(bar->Rec() + BarRecord::kMeterArea) - size;
    }
    const int32_t right = bar->GetRight() - e;
    int16_t inset = GetInset();
    // Shrinks the inset until one space remains between the ends, or until it reaches 0. With left
    // 100, right 130 and a space of 8 pixels, an inset worth 15 pixels fails (107 < 115), while
    // one worth 11 passes (111 against 111).
    while (inset > 0 && right - c.staff->UnitsToPixels(inset) - space < left + c.staff->UnitsToPixels(inset)) {
        --inset;
    }
    // The reduced value is stored, so a measure that grows wide again does not get its former
    // inset back.
    SetInset(inset);
    const int32_t y = c.staff->GetReferenceY();
    *start = CPoint(left + c.staff->UnitsToPixels(inset), y);
    *end = CPoint(right - c.staff->UnitsToPixels(inset), y);
    // y grows downward, so the jazz bar rises from one space below the reference line to one space
    // above it.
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
        // The jazz bar's right end is the higher one, so b.y is the top and a.y the bottom.
        rect->SetRect(a.x, b.y, b.x, a.y);
    } else {
        rect->SetRect(a.x, a.y - space / 2, b.x, b.y + space / 2);
    }
}

namespace {

// The "MultiRest" text style: Times New Roman 12 bold until one is chosen.
FontSpec NumberFont()
{
    FontSpec f = GetPreferences().GetTextStyleFont(CPreferences::kMultiRestStyle);
    if (f.size <= 0) {
        f = FontSpec { GetDefaultFonts().text.face, 12, FontSpec::kBold, 0 };
    }
    return f;
}

constexpr int kThinCapWidth = 20;
constexpr int kThickCapWidth = 80;
// Part numbers passed to RecordHit by HitTest and read back from the hit state by DragMove and
// EndDrag.
constexpr int16_t kLeftEnd = 0;
constexpr int16_t kNumber = 1;
constexpr int16_t kRightEnd = 2;

} // namespace

void CMultiRest::DrawShape()
{
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    artist->PushFont();
    CPoint a;
    CPoint b;
    GetEndPoints(&a, &b);
    const CStaff* staff = c.staff;
    const int32_t s = staff->GetSpace();
    int32_t cx = (a.x + b.x) / 2;
    // Forces an odd thickness so that the rows lie evenly about the centre line: a space of 8
    // gives 7 rows, from -3 to 3.
    const int32_t t = (s - 1) | 1;
    const int32_t h = t / 2;
    for (int32_t i = 0; i < t; ++i) {
        artist->DrawLine(a.x, a.y + i - h, b.x, b.y + i - h);
    }
    BYTE spec[FontSpec::kStoredSize];
    NumberFont().Store(spec);
    SelectFont(spec);
    const int32_t f = artist->GetFontMetrics().ascent;
    const int32_t reference = staff->GetReferenceY();
    const int32_t distance = staff->UnitsToPixels(GetDistance());
    // The ascent is added only below the staff. With a space of 8, a distance of 4 pixels and an
    // ascent of 12, the number goes 28 above the reference line or 40 below it.
    const int32_t y =
        (GetStyle() & MultiRestRecord::kBelow) ? reference + distance + 3 * s + f : reference - (3 * s + distance);
    const CBar* bar = c.bar;
    const int count = std::max<int>(bar->GetMultiSpan(), 1);
    if (!(GetStyle() & MultiRestRecord::kRange)) {
        artist->DrawNumberCentered(cx, y, static_cast<SHORT>(count));
    } else {
        // Measure numbers count from 1: link 4 with a count of 3 shows 5 and 7, the first and last
        // measures of the run.
        const int first = static_cast<int16_t>(bar->GetLink()) + 1;
        const int last = static_cast<int16_t>(bar->GetLink()) + count;
        // A range whose numbers differ in digits leans left so that the dash stays between them.
        if ((first < 10 && last > 10) || (first < 100 && last > 100)) {
            cx -= s / 2;
        }
        // The numbers keep one space from the centre on either side, and the dash takes up half a
        // space each way, leaving a gap of half a space next to each number.
        artist->DrawNumberRight(cx - s, y, static_cast<SHORT>(first));
        artist->DrawNumberLeft(cx + s, y, static_cast<SHORT>(last));
        artist->DrawLine(cx - s / 2, y - f / 2, cx + s / 2, y - f / 2);
    }
    if (GetCaps() != MultiRestRecord::kNoCaps) {
        artist->SetPenWidth(
            static_cast<int>(ScaleToView(GetCaps() == MultiRestRecord::kThickCaps ? kThickCapWidth : kThinCapWidth)));
        artist->BeginPenPath(0);
        // Each cap is centred on its own end's y, so on a slanted jazz bar the two caps stand at
        // different heights.
        artist->DrawLine(a.x, a.y - s, a.x, a.y + s);
        artist->DrawLine(b.x, b.y - s, b.x, b.y + s);
        artist->EndPenPath();
        artist->SetPenWidth(20);
    }
    artist->PopFont();
}

void CMultiRest::Edit()
{
    if (CVesDoc* doc = Current().doc) {
        doc->DoCommand(kEditCommand);
    }
}

BOOL CMultiRest::HitTest(int32_t x, int32_t y)
{
    // A rest that cannot be selected still answers while it is selected as a whole.
    if (!IsSelectable() && !IsSelected(kWholeItemPart)) {
        return FALSE;
    }
    const CurrentContext& c = Current();
    CPoint a;
    CPoint b;
    GetEndPoints(&a, &b);
    if (c.bar == nullptr || c.staff == nullptr) {
        return FALSE;
    }
    const POINT p { x, y };
    const int32_t s = c.staff->GetSpace();
    const int32_t reference = c.staff->GetReferenceY();
    const int32_t distance = c.staff->UnitsToPixels(GetDistance());
    // Follows the number's height in DrawShape, with one space standing in for the ascent because
    // no font is selected here.
    const int32_t ny =
        (GetStyle() & MultiRestRecord::kBelow) ? reference + distance + 3 * s + s : reference - (3 * s + distance);
    int16_t part = -1;
    // The end handles are tested before the number, so they win where handles overlap.
    if (HitHandle(p, a.x, a.y)) {
        part = kLeftEnd;
    } else if (HitHandle(p, b.x, b.y)) {
        part = kRightEnd;
    } else if (HitHandle(p, c.bar->GetCenterX(), ny)) {
        part = kNumber;
    }
    if (part < 0) {
        return FALSE;
    }
    RecordHit(part, 0);
    return TRUE;
}

void CMultiRest::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    switch (GetHitState().part) {
    case kNumber:
        // The distance is measured away from the staff, so the same movement counts in opposite
        // ways: from 10, a dy of 3 gives 13 below the staff and 7 above it.
        SetDistance(
            static_cast<int16_t>(GetDistance() + ((GetStyle() & MultiRestRecord::kBelow) ? state->dy : -state->dy)));
        break;
    case kLeftEnd:
        // One inset serves both ends, so dragging either moves both. From 10, a dx of 4 gives 14
        // at the left handle and 6 at the right; it stops at 0, and GetEndPoints reduces a value
        // too large for the measure.
        SetInset(static_cast<int16_t>(std::max(0, GetInset() + state->dx)));
        break;
    case kRightEnd:
        SetInset(static_cast<int16_t>(std::max(0, GetInset() - state->dx)));
        break;
    default:
        break;
    }
}

void CMultiRest::EndDrag(CDragState* state)
{
    const CurrentContext& c = Current();
    if (GetModifierKeys().ctrl && c.score != nullptr && c.bar != nullptr) {
        const bool number = GetHitState().part == kNumber;
        const int measure = static_cast<int16_t>(c.bar->GetLink());
        const BYTE below = GetStyle() & MultiRestRecord::kBelow;
        for (int track = 0; track < c.score->GetTrackCount(); ++track) {
            CTrkBar* bar = c.score->GetTrackBar(track, measure);
            if (bar == nullptr || bar->GetItemBuffer() == nullptr) {
                continue;
            }
            bar->InvalidateItems();
            // The backup has to come before the loop below, which overwrites the values it should
            // hold.
            if (c.doc != nullptr) {
                c.doc->BackupTrackBar(measure, track);
            }
            for (CBarItem* rec = bar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
                 rec = bar->NextRecord(rec)) {
                if (rec == this || rec->IsRemoved() || !rec->IsMultiRest()) {
                    continue;
                }
                auto* other = static_cast<CMultiRest*>(rec);
                if (number) {
                    // Only the side bit and the distance are copied, together because the distance
                    // is counted from that side; caps, range and jazz style stay each rest's own.
                    other->SetStyle(static_cast<BYTE>((other->GetStyle() & ~MultiRestRecord::kBelow) | below));
                    other->SetDistance(GetDistance());
                } else {
                    other->SetInset(GetInset());
                }
            }
        }
    }
    // The base class finishes the drag whether or not Ctrl was held.
    CBarItem::EndDrag(state);
}
