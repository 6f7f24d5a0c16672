/*
 * Draws a pedal diagram and lets a drag move it or set one pedal. GetGeometry turns the record and
 * the current bar and staff into pixels, and drawing, bounds, end points and pedal picking all
 * start from it, so a change there shifts them together. It is worked out anew on each call and is
 * not valid without a bar and a staff. Drawing and dragging go through GetState or SetState, which
 * keep bad indexes and values out.
 */
#include "items/CHarpPed.h"

#include <algorithm>

#include "draw/CurrentContext.h"
#include "items/ItemDrawing.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

namespace {

// Pens, twentieths of a point at a 6-pixel space: the line and bar, and the pedal strokes.
constexpr int kHarpPedLinePen = 10;
constexpr int kStrokePen = 20;

} // namespace

CHarpPed::CHarpPed()
{
    SetType(kHarpPedalItem);
    SetSize(static_cast<int16_t>(HarpPedalRecord::kStoredSize + ItemRecord::kObjectWord));
}

int CHarpPed::GetState(int i) const
{
    if (i < 0 || i >= HarpPedalRecord::kPedals) {
        return HarpPedalRecord::kMiddle;
    }
    // The byte is read as signed because up is stored as -1, which is 255 unsigned.
    const int state = static_cast<int8_t>(Rec()[HarpPedalRecord::kStates + i]);
    return state >= HarpPedalRecord::kUp && state <= HarpPedalRecord::kDown ? state : HarpPedalRecord::kMiddle;
}

void CHarpPed::SetState(int i, int state)
{
    if (i >= 0 && i < HarpPedalRecord::kPedals && state >= HarpPedalRecord::kUp && state <= HarpPedalRecord::kDown) {
        Rec()[HarpPedalRecord::kStates + i] = static_cast<BYTE>(static_cast<int8_t>(state));
    }
}

CHarpPed::Geometry CHarpPed::GetGeometry()
{
    Geometry g;
    const CurrentContext& c = Current();
    if (c.bar == nullptr || c.staff == nullptr) {
        return g;
    }
    // A stored percent of 0 means full size. A space of 8 at 50 percent gives s = 4 and h = 2.
    const int percent = LoadU8(Rec() + ItemRecord::kScale) != 0 ? LoadU8(Rec() + ItemRecord::kScale) : 100;
    g.s = c.staff->GetSpace() * percent / 100;
    g.h = g.s / 2;
    // DrawShape draws one line per pixel of w, so a width of 0 would make the strokes vanish.
    g.w = std::max(1, c.staff->ScaleToView(2) * percent / 100);
    g.x = c.bar->PosToXScaled(GetPos(), GetXOffset());
    g.y = c.staff->OffsetToY(GetYOffset());
    g.valid = true;
    return g;
}

int32_t CHarpPed::PedalX(const Geometry& g, int i)
{
    int32_t x = g.x + g.h;
    for (int k = 0; k < i; ++k) {
        // The third gap is doubled to leave room for the bar. With x 100 and s 6 the strokes start
        // at 103, 109, 115, 127, 133, 139 and 145, and the bar stands at 121.
        x += k == 2 ? 2 * g.s : g.s;
    }
    return x;
}

void CHarpPed::DrawShape()
{
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    const Geometry g = GetGeometry();
    if (artist == nullptr || !g.valid) {
        return;
    }
    CSelectionColor color(artist, (GetFlags() & BarItemRecord::kSelected) != 0);
    c.staff->SetScaledPenWidth(kHarpPedLinePen);
    artist->DrawLine(g.x, g.y, g.x + 8 * g.s + g.h / 2, g.y);
    const int32_t barX = g.x + 4 * g.s - g.h / 2;
    artist->DrawLine(barX, g.y - 3 * g.h, barX, g.y + 3 * g.h);
    c.staff->SetScaledPenWidth(kStrokePen);
    for (int i = 0; i < HarpPedalRecord::kPedals; ++i) {
        const int state = GetState(i);
        // Each stroke is one space long. With y 200 and s 6, up spans 191 to 197, middle 197 to
        // 203 and down 203 to 209.
        const int32_t top = state == HarpPedalRecord::kUp     ? g.y - 3 * g.h
                            : state == HarpPedalRecord::kDown ? g.y + g.h
                                                              : g.y - g.h;
        const int32_t x = PedalX(g, i);
        for (int k = 0; k < g.w; ++k) {
            artist->DrawLine(x + k, top, x + k, top + g.s);
        }
    }
    artist->SetPenWidth(20);
    if ((GetFlags() & BarItemRecord::kSelected) != 0 && !IsHighlightSuppressed()) {
        CRect rect;
        GetRect(&rect);
        artist->FrameRectDotted(rect);
    }
}

void CHarpPed::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    const Geometry g = GetGeometry();
    if (g.valid) {
        *rect = CRect(g.x, g.y - 3 * g.h, g.x + 8 * g.s + g.h / 2, g.y + 3 * g.h);
    }
}

void CHarpPed::GetEndPoints(CPoint* start, CPoint* end)
{
    const Geometry g = GetGeometry();
    if (start != nullptr) {
        *start = CPoint(g.x, g.y);
    }
    if (end != nullptr) {
        *end = CPoint(g.x + 8 * g.s + g.s / 4, g.y);
    }
}

void CHarpPed::Edit()
{
    if (CVesDoc* doc = Current().doc) {
        doc->DoCommand(kEditCommand);
    }
}

void CHarpPed::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    if (!state->alt) {
        SetXOffset(static_cast<int16_t>(GetXOffset() + state->dx));
        SetYOffset(static_cast<int16_t>(GetYOffset() + state->dy));
        return;
    }
    const Geometry g = GetGeometry();
    if (!g.valid) {
        return;
    }
    // Column boundaries start a space's half past the first strokes and advance as the pedals do.
    int pedal = HarpPedalRecord::kPedals - 1;
    int32_t boundary = g.x + 2 * g.h;
    for (int i = 0; i < HarpPedalRecord::kPedals; ++i) {
        // With x 100 and s 6 the boundaries are 106, 112, 118, 130, 136, 142 and 148, so a pointer
        // at 120 picks pedal 3. Past the last boundary the last pedal stays chosen.
        if (boundary > state->point.x) {
            pedal = i;
            break;
        }
        boundary += i == 2 ? 2 * g.s : g.s;
    }
    const int32_t py = state->point.y;
    // The limits themselves count as middle: with y 200 and h 3, 196 is up, 197 to 203 middle and
    // 204 down.
    SetState(pedal, py < g.y - g.h   ? HarpPedalRecord::kUp
                    : py > g.y + g.h ? HarpPedalRecord::kDown
                                     : HarpPedalRecord::kMiddle);
}
