/*
 * Draws and edits a crescendo or decrescendo mark, either as a single or double hairpin or as text
 * followed by dashes. Its shape is a centre height, an opening above and one below, and two ends
 * that GetEndPoints turns into screen points for drawing, measuring and hit testing. HitTestHandle
 * leaves the part it found in the current context, and DragMove reads it there, so a hit test has
 * to come before a drag. GetEndPoints and the text drawing can also write to the record.
 */
#include "items/CCresc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "foundation/ResString.h"
#include "items/ItemDrawing.h"
#include "items/ItemShared.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {

// The hairpin's pen, in twentieths of a point at a 6-pixel space.
constexpr int kHairpinPen = 15;
// How near (staff units) the right end of the text form a click picks its open end.
constexpr int kTextEndReach = 8;

} // namespace

CCresc::CCresc()
{
    SetType(kCrescItem);
    SetSize(static_cast<int16_t>(CrescRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CCresc::SetEnd(int16_t endBar, uint16_t endPos)
{
    // The end measure is counted from the start measure: with the start in measure 4, a value of 2
    // puts the end in measure 6.
    StoreI16(Rec() + CrescRecord::kEndBar, endBar);
    SetEndPos(endPos);
}

void CCresc::Flip(int16_t)
{
    const int kind = GetKind() == CrescRecord::kCrescendo ? CrescRecord::kDecrescendo : CrescRecord::kCrescendo;
    // Only the kind bits are replaced, so the other flags, such as the dashes, survive. The
    // argument is ignored.
    SetCrescFlags(static_cast<BYTE>((GetCrescFlags() & ~CrescRecord::kKindMask) | kind));
}

CBarItem* CCresc::Relocate(const CScoreCursor& from, const CScoreCursor& to)
{
    // A measure counts as 1024 positions. A start at 300 and an end at 100 in the same measure
    // give 100 < 300, so the ends have crossed and the kind is flipped. With the end one measure
    // on it is 1124, and the kind stays.
    if (static_cast<int32_t>(GetEndBar()) * 1024 + GetEndPos() < static_cast<int32_t>(GetPos())) {
        Flip(0);
    }
    // The hairpin keeps the height it was dropped at, measured now from the staff it lands on: the staff of its
    // track in the target measure's system. Dropped into another system it keeps its offset from its staff.
    const CurrentContext& c = Current();
    const CStaff* source = c.staff;
    const CStaff* target = nullptr;
    if (c.score != nullptr && to.bar >= 0 && to.bar < c.score->GetBarCount() && to.track >= 0 &&
        to.track < c.score->GetTrackCount()) {
        const CLine* line = c.score->GetBar(to.bar)->GetLine();
        if (line != nullptr && line == (c.bar != nullptr ? c.bar->GetLine() : nullptr)) {
            target = line->GetStaff(c.score->GetTrack(to.track)->GetLink());
        }
    }
    if (source != nullptr && target != nullptr && target != source) {
        // The height goes through the screen: the centre becomes a y on the old staff and then an
        // offset on the new one. This has to precede the base call, while the current staff is
        // still the source.
        const int32_t centre = target->YToOffset(source->OffsetToY(GetCentre()));
        SetCentre(static_cast<int16_t>(std::clamp<int32_t>(centre, INT16_MIN, INT16_MAX)));
    }
    return CBarItem::Relocate(from, to);
}

int32_t CCresc::CentreY()
{
    const CStaff* staff = Current().staff;
    return staff != nullptr ? staff->OffsetToY(GetCentre()) : 0;
}

void CCresc::GetEndPoints(CPoint* start, CPoint* end)
{
    const CurrentContext& c = Current();
    CPoint s(0, 0);
    CPoint e(0, 0);
    if (c.score != nullptr && c.trkBar != nullptr && c.staff != nullptr) {
        CScore* score = c.score;
        const int startBar = c.trkBar->GetMeasure();
        // This corrects the record itself, not just the result. In a score of 10 measures, a start
        // in measure 8 with an end 3 measures on gives 11, so the end becomes 1 measure on at
        // position 1023.
        if (startBar + GetEndBar() >= score->GetBarCount()) {
            // The end would lie past the last measure: it ends there, at its far side.
            SetEnd(static_cast<int16_t>(score->GetBarCount() - 1 - startBar), 1023);
            SetEndXOffset(0);
        }
        // A start outside the score leaves both points at 0, 0, as does a missing score, track
        // measure or staff.
        if (startBar < score->GetBarCount()) {
            // The span counts from the beginning of the start measure, not from the start
            // position: 2 measures and position 512 make 2560.
            const int32_t span = static_cast<int32_t>(GetEndBar()) * 1024 + GetEndPos();
            const SpanXs xs = SpanRowXs(score, startBar, GetPos(), GetXOffset(), span, GetEndXOffset());
            const int32_t y = CentreY();
            s = CPoint(xs.start, y);
            e = CPoint(xs.end, y);
        }
    }
    if (start != nullptr) {
        *start = s;
    }
    if (end != nullptr) {
        *end = e;
    }
}

void CCresc::SelectTextFont()
{
    if (CArtist* artist = Current().artist) {
        // This replaces the artist's current font, so callers push the font before and pop it
        // afterwards.
        artist->SetFont(GetDefaultFonts().text.face, ScaleToView(kTextSize), FontSpec::kBold | FontSpec::kItalic);
    }
}

int CCresc::GetTextWidth()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return 0;
    }
    char text[kResStringSize];
    // The string must be the one DrawShape picks for the kind, or the box would not fit the drawn
    // text.
    LoadResString(GetKind() == CrescRecord::kCrescendo ? kCrescString : kDecrescString, text, sizeof text);
    artist->PushFont();
    SelectTextFont();
    const int width = artist->GetTextWidth(text);
    artist->PopFont();
    return width;
}

void CCresc::DrawShape()
{
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    int32_t x0 = start.x;
    int32_t x1 = end.x;
    const int32_t yc = start.y;
    // Offsets grow downwards, so the upper opening is subtracted from the centre and the lower one
    // added.
    const int32_t yt = c.staff->OffsetToY(GetCentre() - GetAbove());
    const int32_t yb = c.staff->OffsetToY(GetCentre() + GetBelow());
    const bool selected = (GetFlags() & BarItemRecord::kSelected) != 0 && !IsHighlightSuppressed();
    CSelectionColor color(artist, (GetFlags() & BarItemRecord::kSelected) != 0);
    if (IsTextForm()) {
        char text[kResStringSize];
        LoadResString(GetKind() == CrescRecord::kCrescendo ? kCrescString : kDecrescString, text, sizeof text);
        artist->PushFont();
        SelectTextFont();
        artist->DrawTextLeft(x0, yc, text);
        const int32_t textEnd = x0 + artist->GetTextWidth(text);
        // The dash flag is worked out anew at each drawing: it is set only if the text ends before
        // the right end, and the result is written back to the record.
        BYTE flags = static_cast<BYTE>(GetCrescFlags() & ~CrescRecord::kDashes);
        if (textEnd < x1) {
            flags |= CrescRecord::kDashes;
            // The lower limit of 1 keeps the loop moving if the dash measures 0 wide.
            const int d = std::max(1, artist->GetTextWidth("-"));
            // Each dash is followed by a gap of two dash widths. With the text ending at 100, a
            // dash 4 wide and the end at 130, dashes start at 104, 116 and 128.
            for (int32_t x = textEnd + d; x < x1; x += 3 * d) {
                artist->DrawTextLeft(x, yc, "-");
            }
        }
        SetCrescFlags(flags);
        artist->PopFont();
        if (selected) {
            const int32_t half = ScaleToView(kTextSize) / 2;
            artist->FrameRectDotted(CRect(x0, yc - half, x1, yc));
        }
        return;
    }
    c.staff->SetScaledPenWidth(kHairpinPen);
    if (!IsDouble()) {
        // The lines are drawn from the point at x0 to the opening at x1, so swapping the ends puts
        // a decrescendo's point on the right.
        if (GetKind() == CrescRecord::kDecrescendo) {
            std::swap(x0, x1);
        }
        artist->DrawLine(x0, yc, x1, yt);
        artist->DrawLine(x0, yc, x1, yb);
    } else {
        // The two halves leave one staff space between them: from 100 to 212 with a space of 12,
        // each is 50 wide, covering 100 to 150 and 162 to 212.
        const int32_t h = ((x1 - x0) - c.staff->GetSpace()) / 2;
        // A double crescendo opens and then closes. The other branch closes and then opens, and it
        // also serves a crescendo whose ends coincide or have crossed.
        if (GetKind() == CrescRecord::kCrescendo && x0 < x1) {
            artist->DrawLine(x0, yc, x0 + h, yt);
            artist->DrawLine(x0, yc, x0 + h, yb);
            artist->DrawLine(x1 - h, yt, x1, yc);
            artist->DrawLine(x1 - h, yb, x1, yc);
        } else {
            artist->DrawLine(x0, yt, x0 + h, yc);
            artist->DrawLine(x0, yb, x0 + h, yc);
            artist->DrawLine(x1 - h, yc, x1, yt);
            artist->DrawLine(x1 - h, yc, x1, yb);
        }
    }
    // The pen width is set again here so that the hairpin's scaled width does not carry over to
    // what is drawn next.
    artist->SetPenWidth(20);
    if (selected) {
        // The handles use start.x and end.x because x0 and x1 may have been swapped by now.
        artist->DrawHandle(start.x, yc, false);
        artist->DrawHandle(end.x, yt, false);
        artist->DrawHandle(end.x, yb, false);
    }
}

void CCresc::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    const CurrentContext& c = Current();
    if (c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    if (IsTextForm()) {
        // The text box reaches half the text size above the centre line and is never narrower than
        // the text: start 100, end 120 and a text width of 40 give a right edge of 140.
        const int32_t half = ScaleToView(kTextSize) / 2;
        *rect = CRect(start.x, start.y - half, std::max(end.x, start.x + GetTextWidth()), start.y);
        return;
    }
    // A negative opening counts as 0, so the box takes in the centre line even when both edges lie
    // on one side of it.
    const int16_t above = GetAbove() < 1 ? 0 : GetAbove();
    const int16_t below = GetBelow() < 1 ? 0 : GetBelow();
    *rect = CRect(std::min(start.x, end.x), c.staff->OffsetToY(GetCentre() - above), std::max(start.x, end.x),
                  c.staff->OffsetToY(GetCentre() + below));
}

BOOL CCresc::HitTestHandle(int32_t x, int32_t y)
{
    const CurrentContext& c = Current();
    // The whole item is the default part, so a hit away from the handles, or a miss, does not keep
    // the handle of an earlier test.
    Current().handleHit = kWholeItemPart;
    if (c.bar == nullptr || c.staff == nullptr) {
        return FALSE;
    }
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    // The reach is half a space but at least 2, so handles can still be picked at a small zoom: a
    // space of 12 gives 6, a space of 3 gives 2.
    const int32_t reach = std::max<int32_t>(2, c.staff->GetSpace() / 2);
    auto near = [&](int32_t px, int32_t py) { return std::abs(px - x) <= reach && std::abs(py - y) <= reach; };
    if (IsTextForm()) {
        CRect rect;
        GetRect(&rect);
        if (!rect.PtInRect(CPoint(x, y))) {
            return FALSE;
        }
        if (std::abs(rect.right - x) <= UnitsToPixels(kTextEndReach)) {
            // The part is chosen by what DragMove does with it: the lower handle of a crescendo
            // and the start handle of a decrescendo both shift the end's x offset.
            Current().handleHit = GetKind() == CrescRecord::kCrescendo ? kLowerHandle : kStartHandle;
        }
        return TRUE;
    }
    const int32_t yt = c.staff->OffsetToY(GetCentre() - GetAbove());
    const int32_t yb = c.staff->OffsetToY(GetCentre() + GetBelow());
    // The start is tested first, so it wins where handles lie within reach of each other.
    if (near(start.x, start.y)) {
        Current().handleHit = kStartHandle;
        return TRUE;
    }
    if (near(end.x, yt)) {
        Current().handleHit = kUpperHandle;
        return TRUE;
    }
    if (near(end.x, IsDouble() ? start.y : yb)) {
        Current().handleHit = kLowerHandle;
        return TRUE;
    }
    // Between the two lines: at this x the lines lie a share of the opening away from the centre.
    const int32_t lo = std::min(start.x, end.x);
    const int32_t hi = std::max(start.x, end.x);
    if (x < lo || x > hi || hi == lo) {
        return FALSE;
    }
    // The limits are the same at every x between the ends. Taking in start.y keeps the centre line
    // inside even if an opening is negative.
    const int32_t top = std::min(yt, start.y) - reach;
    const int32_t bottom = std::max(yb, start.y) + reach;
    return y >= top && y <= bottom ? TRUE : FALSE;
}

void CCresc::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    const int16_t handle = Current().handleHit;
    const bool crescendo = GetKind() == CrescRecord::kCrescendo;
    // With Ctrl down, a drag on a handle moves the whole mark as well. Both x offsets take the
    // same dx, which keeps its length.
    if (handle == kWholeItemPart || state->ctrl) {
        SetXOffset(static_cast<int16_t>(GetXOffset() + state->dx));
        SetEndXOffset(static_cast<int16_t>(GetEndXOffset() + state->dx));
        SetCentre(static_cast<int16_t>(GetCentre() + state->dy));
    } else if (handle == kUpperHandle || handle == kLowerHandle) {
        if (!state->alt) {
            if (handle == kUpperHandle) {
                // Dragging the upper edge down by 3 turns an opening of 10 into 7, while the lower
                // edge grows when dragged down.
                SetAbove(static_cast<int16_t>(GetAbove() - state->dy));
            } else {
                SetBelow(static_cast<int16_t>(GetBelow() + state->dy));
            }
        } else if (GetItemDrawState().HighlightSuppressed()) {
            // Both openings change alike about a fixed centre: a dy of -4 turns 10 and 10 into 14
            // and 14.
            SetAbove(static_cast<int16_t>(GetAbove() - state->dy));
            SetBelow(static_cast<int16_t>(GetBelow() - state->dy));
        } else {
            SetCentre(static_cast<int16_t>(GetCentre() + state->dy));
        }
        if (crescendo) {
            SetEndXOffset(static_cast<int16_t>(GetEndXOffset() + state->dx));
        } else {
            SetXOffset(static_cast<int16_t>(GetXOffset() + state->dx));
        }
    } else if (handle == kStartHandle) {
        if (crescendo) {
            SetXOffset(static_cast<int16_t>(GetXOffset() + state->dx));
        } else {
            SetEndXOffset(static_cast<int16_t>(GetEndXOffset() + state->dx));
        }
        // The centre moves while both edges stay where they are. Centre 0 with openings 10 and 10
        // and a dy of 4 becomes centre 4 with 14 and 6, so the edges are still at -10 and 10.
        SetCentre(static_cast<int16_t>(GetCentre() + state->dy));
        SetAbove(static_cast<int16_t>(GetAbove() + state->dy));
        SetBelow(static_cast<int16_t>(GetBelow() - state->dy));
    }
    if (GetAbove() < -GetBelow()) {
        // The ends crossed: the upper opening is now the lower one.
        const int16_t above = GetAbove();
        // Openings of -8 above and 3 below become -3 and 8, which exchanges the two edges without
        // moving either. The old upper value is saved first because it is overwritten here.
        SetAbove(static_cast<int16_t>(-GetBelow()));
        SetBelow(static_cast<int16_t>(-above));
    }
}

void CCresc::MoveBy(int16_t dx, int16_t dy)
{
    const CurrentContext& c = Current();
    if (dy != 0 && c.staff != nullptr) {
        const CStaff* staff = c.staff;
        const int16_t centre = GetCentre();
        const int16_t moved = staff->NextPixelOffset(centre, dy > 0 ? -1 : 1);
        const int32_t shift = staff->OffsetToY(moved) - staff->OffsetToY(centre);
        // Offsets are rounded to pixels, so keeping the openings unchanged could move an edge by a
        // different amount than the centre. The wanted edge positions are therefore taken before
        // the centre is stored.
        const int32_t topWanted = staff->OffsetToY(centre - GetAbove()) + shift;
        const int32_t bottomWanted = staff->OffsetToY(centre + GetBelow()) + shift;
        SetCentre(moved);
        // Each opening changes a unit at a time until its edge has moved as far as the centre.
        int16_t above = GetAbove();
        // The limit of 240 steps ends the search if no opening lands exactly on the wanted y.
        for (int i = 0; i < 240 && staff->OffsetToY(moved - above) != topWanted; ++i) {
            above = static_cast<int16_t>(above + (staff->OffsetToY(moved - above) > topWanted ? 1 : -1));
        }
        int16_t below = GetBelow();
        for (int i = 0; i < 240 && staff->OffsetToY(moved + below) != bottomWanted; ++i) {
            below = static_cast<int16_t>(below + (staff->OffsetToY(moved + below) < bottomWanted ? 1 : -1));
        }
        SetAbove(above);
        SetBelow(below);
    }
    if (dx != 0 && c.bar != nullptr) {
        const int direction = dx > 0 ? 1 : -1;
        // Only the sign of dx counts. Both positions step to a new x, while the number of measures
        // spanned stays as it is.
        SetPos(static_cast<uint16_t>(c.bar->StepPosToNextX(static_cast<int16_t>(GetPos()), direction)));
        SetEndPos(static_cast<uint16_t>(c.bar->StepPosToNextX(static_cast<int16_t>(GetEndPos()), direction)));
    }
}
