/*
 * Shapes a bend from a start, a run of inner points and an end, with amounts shown as text beside
 * the points. GetPoints turns the record into an array of pixels; the rectangle and the hit test
 * build on it and share AmountBox with the drawing, so text is found where it is drawn. The hit
 * test leaves a handle number in the current context: 0 for the start, 1 to n for inner points, n
 * + 1 for the end, -1 for the end's amount and -2 - i for the amount of inner point i. The drag
 * methods choose the fields to change by that number, so it must be set before them.
 */
#include "items/CBend.h"

#include <algorithm>
#include <cstdlib>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "draw/FontSpec.h"
#include "foundation/Geometry.h"
#include "foundation/ResString.h"
#include "items/CRawHead.h"
#include "score/CBar.h"
#include "score/CClickLocation.h"
#include "score/CDragState.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {

// Resource id of the string for amount 0; the ids of larger amounts follow in order.
constexpr UINT kAmountStrings = 6100;
// Negative is upward, as y grows downward: new bends rise by this much, and their amounts stand
// right of and above their points.
constexpr int16_t kLift = -360;
constexpr int16_t kTextX = 45;
constexpr int16_t kTextY = -45;

// The sum is narrowed back to the 16 bits of a record field, without clamping.
int16_t BendAdd(int16_t a, int b)
{
    return static_cast<int16_t>(a + b);
}

} // namespace

CBend::CBend()
{
    SetType(kBendItem);
    SetSize(static_cast<int16_t>(BendRecord::kStoredSize + ItemRecord::kObjectWord));
}

bool CBend::PointCountFits(int count, int storedSize)
{
    return count >= 0 && BendRecord::kPoints + BendRecord::kPointSize * count <= storedSize;
}

int CBend::GetPointCount() const
{
    // The stored size leaves out the object word, which belongs to the item in memory and not to
    // the fields that the points follow.
    const int stored = GetSize() - ItemRecord::kObjectWord;
    const int n = LoadI16(Rec() + BendRecord::kPointCount);
    if (PointCountFits(n, stored)) {
        return n;
    }
    // A count the record cannot hold reads as the points that fit.
    return n < 0 || stored < BendRecord::kPoints ? 0 : (stored - BendRecord::kPoints) / BendRecord::kPointSize;
}

BYTE* CBend::GetPoint(int i)
{
    return Rec() + BendRecord::kPoints + BendRecord::kPointSize * i;
}

std::string CBend::AmountText(int amount)
{
    // The cap keeps the string id inside the table, whatever the record holds. The sign is written
    // separately: -3 gives "-" followed by string 6103.
    const int magnitude = std::min(std::abs(amount), BendRecord::kMaxAmount);
    std::string text = amount < 0 ? "-" : "";
    text += LoadCachedString(kAmountStrings + static_cast<UINT>(magnitude));
    return text;
}

// Fills the start, the n inner points and the end, in that order, and returns n + 2. The caller's
// array must have room for all of them.
int CBend::GetPoints(POINT* points)
{
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    const int n = GetPointCount();
    // This kind of pedal bend is level, so the end takes the start's height whatever its own
    // offset says.
    if (IsPedal() && GetKind() == 1) {
        end.y = start.y;
    }
    points[0] = start;
    const CurrentContext& c = Current();
    // Without a score, or with a measure number past its last bar, there is no bar to convert
    // positions with, and the inner points stay at the start's x.
    const CBar* bar = c.score != nullptr && c.trkBar != nullptr && c.trkBar->GetMeasure() < c.score->GetBarCount()
                          ? c.score->GetBar(c.trkBar->GetMeasure())
                          : nullptr;
    for (int i = 0; i < n; ++i) {
        int32_t x = start.x;
        if (bar != nullptr) {
            // The point's place counted on from the start, across bar lines and systems as the start is.
            const int32_t pos = static_cast<int32_t>(GetPos()) + GetPointValue(i);
            // Only the distance between the two positions is added, because start.x already
            // includes the start's own place and offset.
            x += bar->SpanPosToX(c.trkBar->GetMeasure(), pos, GetStartX()) - bar->PosToXScaled(GetPos(), GetStartX());
        }
        points[1 + i] = POINT { x, start.y + UnitsToPixels(GetPointY(i)) };
    }
    points[n + 1] = end;
    return n + 2;
}

// Index -1 means the end's amount, 0 and up an inner point's. An amount of zero has no text and so
// no box; false leaves the box untouched.
bool CBend::AmountBox(int index, const POINT* points, int count, RECT* box)
{
    const CStaff* staff = Current().staff;
    const int32_t space = staff != nullptr ? staff->GetSpace() : 0;
    POINT at;
    if (index < 0) {
        if (GetAmount() == 0 || count < 1) {
            return false;
        }
        at = points[count - 1];
        at.x += UnitsToPixels(LoadI16(Rec() + BendRecord::kTextX));
        at.y += UnitsToPixels(LoadI16(Rec() + BendRecord::kTextY));
    } else {
        // Inner point i sits at points[i + 1], after the start, so the index is tested one higher.
        if (index + 1 >= count || GetPointAmount(index) == 0) {
            return false;
        }
        at = points[index + 1];
        at.x += UnitsToPixels(LoadI16(GetPoint(index) + BendRecord::kPointTextX));
        at.y += UnitsToPixels(LoadI16(GetPoint(index) + BendRecord::kPointTextY));
    }
    *box = RECT { at.x, at.y - space, at.x + space, at.y };
    return true;
}

void CBend::GetRect(CRect* rect)
{
    PointBuffer buffer(PointCapacity());
    const int count = GetPoints(buffer.Data());
    *rect = RectThrough(buffer.Data(), count);
    // Amount texts can be dragged far from the curve, so their boxes are joined to the rectangle
    // through the points.
    for (int i = -1; i < GetPointCount(); ++i) {
        RECT box;
        if (AmountBox(i, buffer.Data(), count, &box)) {
            rect->left = std::min(rect->left, box.left);
            rect->top = std::min(rect->top, box.top);
            rect->right = std::max(rect->right, box.right);
            rect->bottom = std::max(rect->bottom, box.bottom);
        }
    }
    // The margin also keeps a flat or upright bend from having an empty rectangle.
    rect->InflateRect(2, 2);
}

BOOL CBend::HitTestHandle(int32_t x, int32_t y)
{
    // A miss leaves 0, which is also the start's handle, so only the return value tells the two
    // apart.
    Current().handleHit = 0;
    PointBuffer buffer(PointCapacity());
    const int count = GetPoints(buffer.Data());
    const POINT hit { x, y };
    // Points are tried before amounts: where a text box lies over a point, the point wins.
    for (int i = 0; i < count; ++i) {
        if (HitHandle(hit, buffer.Data()[i].x, buffer.Data()[i].y)) {
            Current().handleHit = static_cast<int16_t>(i);
            return TRUE;
        }
    }
    for (int i = -1; i < GetPointCount(); ++i) {
        RECT box;
        if (AmountBox(i, buffer.Data(), count, &box) && CRect(box).PtInRect(hit)) {
            // The end's amount gives -1, inner amounts 0 and 1 give -2 and -3; DragPoint and
            // DragBend undo this with -2 - handle.
            Current().handleHit = static_cast<int16_t>(i < 0 ? -1 : -2 - i);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CBend::HasEndMark(CBarItem* note, int16_t)
{
    // The type test must come before the cast, as only notes, rests and raw heads carry the mark;
    // other items report none.
    return note != nullptr && note->IsNoteRestOrRaw() ? static_cast<CRawHead*>(note)->HasSpanEndMark() : FALSE;
}

BOOL CBend::HasStartMark(CBarItem* note, int16_t)
{
    return note != nullptr && note->IsNoteRestOrRaw() ? static_cast<CRawHead*>(note)->HasSpanStartMark() : FALSE;
}

void CBend::SetEndMark(CBarItem* note, BOOL on, int16_t)
{
    if (note != nullptr && note->IsNoteRestOrRaw()) {
        static_cast<CRawHead*>(note)->SetSpanEndMark(on);
    }
}

void CBend::SetStartMark(CBarItem* note, BOOL on, int16_t)
{
    if (note != nullptr && note->IsNoteRestOrRaw()) {
        static_cast<CRawHead*>(note)->SetSpanStartMark(on);
    }
}

BOOL CBend::KeepsTrack()
{
    // False only while the bend moves as a whole, a state that DragBend enters by writing this
    // handle number.
    return Current().handleHit != kWholeItem;
}

void CBend::InitAtLocation(const CClickLocation* location)
{
    if (location == nullptr) {
        return;
    }
    // The kind is chosen before placement, so it is saved here and put back after the base
    // initialisation.
    const BYTE kind = GetKind();
    SetType(kBendItem);
    CBarItem::InitAtLocation(location);
    SetKind(kind);
    SetUpwardFlag(true);
    // Kinds above 5 start with amount 0 and therefore show no text at the end.
    SetAmount(kind <= 5 ? 2 : 0);
    SetStartLine(location->line);
    // The end starts out on the start's own position and measure; the branches below then move it
    // as the kind needs.
    SetEnd(0, GetPos());
    SetEndLine(location->line);
    StoreI16(Rec() + BendRecord::kTextX, kTextX);
    StoreI16(Rec() + BendRecord::kTextY, kTextY);
    StoreI16(Rec() + BendRecord::kPointCount, 0);
    auto addPoint = [this](int16_t offset) {
        const int n = LoadI16(Rec() + BendRecord::kPointCount);
        // The record grows before the count rises, so the count never claims a point that the size
        // does not cover.
        SetSize(static_cast<int16_t>(GetSize() + BendRecord::kPointSize));
        StoreI16(Rec() + BendRecord::kPointCount, static_cast<int16_t>(n + 1));
        BYTE* p = GetPoint(n);
        // Clearing the point also sets its amount to 0, so it shows no text until a drag gives it
        // one.
        std::fill(p, p + BendRecord::kPointSize, BYTE { 0 });
        StoreI16(p + BendRecord::kPointPos, offset);
        StoreI16(p + BendRecord::kPointY, kLift);
        StoreI16(p + BendRecord::kPointTextX, kTextX);
        StoreI16(p + BendRecord::kPointTextY, kTextY);
    };
    // Kinds 0 and 1 have no inner points: the end itself is lifted, straight above the start or
    // also moved to the right.
    if (kind == 0) {
        SetEndYOffset(kLift);
    } else if (kind == 1) {
        SetEndXOffset(360);
        SetEndYOffset(kLift);
    } else if (kind <= 6) {
        SetEndPos(static_cast<uint16_t>(GetPos() + 256));
        const int span = GetEndPos() - GetPos() + GetEndBar() * 1024;
        // With a span of 256, kinds 3 and 6 get their point halfway at 128; the others get it at
        // 0, straight above the start.
        addPoint(kind == 3 || kind == 6 ? static_cast<int16_t>(span / 2) : 0);
        if (kind == 4 || kind == 5) {
            // The second point stands at two thirds, 2 * (256 / 3) = 170. Kind 5 also moves its
            // first point to one third, 85, so its rise is slanted where kind 4's is upright.
            addPoint(static_cast<int16_t>(2 * (span / 3)));
            if (kind == 5) {
                SetPointValue(0, static_cast<int16_t>(span / 3));
            }
        }
    } else {
        SetEndPos(static_cast<uint16_t>(GetPos() + 256));
    }
}

// Changes the selected font and leaves it so; the caller saves and restores it, and has checked
// the artist.
void CBend::DrawAmounts(const POINT* points, int count)
{
    CArtist* artist = Current().artist;
    const FontSpec& text = GetDefaultFonts().text;
    BYTE spec[FontSpec::kStoredSize];
    FontSpec { text.face, 8, text.style, 0 }.Store(spec);
    SelectFont(spec);
    for (int i = -1; i < GetPointCount(); ++i) {
        RECT box;
        if (AmountBox(i, points, count, &box)) {
            const int amount = i < 0 ? GetAmount() : GetPointAmount(i);
            artist->DrawTextLeft(box.left, box.bottom, AmountText(amount).c_str());
        }
    }
}

void CBend::DrawCurve(const POINT* points, int count)
{
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    // Leaving here, before the font is pushed, keeps PushFont and PopFont paired.
    if (artist == nullptr || c.staff == nullptr || count < 2) {
        return;
    }
    c.staff->SetScaledPenWidth(10);
    artist->PushFont();
    const int size = c.staff->GetSpace();
    const POINT& s = points[0];
    const POINT& e = points[count - 1];
    // Each branch below asks for the inner points it uses, so a record with too few of them for
    // its kind draws no line, only its amounts.
    const int n = count - 2;
    auto arrow = [&](const POINT& a, const POINT& b, bool straight) {
        artist->DrawBendArrow(a.x, a.y, b.x, b.y, straight, size);
    };
    const int kind = GetKind();
    if (kind == 0 || kind == 1) {
        arrow(s, e, kind == 0);
    } else if ((kind == 2 || kind == 3) && n >= 1) {
        arrow(s, points[1], kind == 2);
        arrow(points[1], e, false);
    } else if ((kind == 4 || kind == 5) && n >= 2) {
        // A rise to the first point, a dashed hold to the second, then a curve to the end.
        arrow(s, points[1], kind == 4);
        artist->DrawDashedLine2(points[1].x, points[1].y, points[2].x, points[2].y, 1);
        arrow(points[2], e, false);
    } else if (kind == 6 && n >= 1) {
        artist->DrawLine2(s.x, s.y, points[1].x, points[1].y);
        artist->DrawLine2(points[1].x, points[1].y, e.x, e.y);
    } else if (kind >= kFirstWavyKind && kind <= kLastWavyKind) {
        artist->DrawGlissando(s.x, s.y, e.x, e.y, SymbolCharCode(kind - kFirstWavyKind));
    }
    // The amounts select their text font: the wavy lines above are drawn in the music font before it.
    DrawAmounts(points, count);
    artist->PopFont();
    artist->SetPenWidth(20);
}

// Moves the amount by one step a call, however far the mouse went: dy = -9 adds 1, as upward is
// negative. Movements of a single unit are ignored so that a slight tremble changes nothing.
int CBend::StepAmount(int value, int dy)
{
    if (dy <= -2) {
        ++value;
    } else if (dy >= 2) {
        --value;
    }
    return std::clamp(value, -BendRecord::kMaxAmount, BendRecord::kMaxAmount);
}

void CBend::DragPoint(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    const int h = Current().handleHit;
    const int n = GetPointCount();
    // The end point and its text both change the end's amount.
    if (h == n + 1 || h == -1) {
        SetAmount(StepAmount(GetAmount(), state->dy));
        return;
    }
    int point = -1;
    // An inner amount and its point lead to the same index: with two points, handles -3 and 2 both
    // give 1. The start has no amount, so handle 0 leaves -1 and nothing changes.
    if (h <= -2) {
        point = -2 - h;
    } else if (h >= 1 && h <= n) {
        point = h - 1;
    }
    if (point >= 0 && point < n) {
        StoreU8(GetPoint(point) + BendRecord::kPointAmount,
                static_cast<BYTE>(StepAmount(GetPointAmount(point), state->dy)));
    }
}

void CBend::DragBend(CDragState* state, bool pedal)
{
    if (state == nullptr) {
        return;
    }
    // A reference, so switching to the whole item is written to the context, where KeepsTrack
    // reads it.
    int16_t& handle = Current().handleHit;
    // Ctrl on any handle, or Alt on the start, moves the whole bend; Alt on another handle changes
    // amounts instead of places.
    if (state->ctrl || (handle == 0 && state->alt)) {
        handle = kWholeItem;
    } else if (state->alt) {
        DragPoint(state);
        return;
    }
    const int16_t dx = state->dx;
    const int16_t dy = state->dy;
    const int16_t dpos = state->dpos;
    const int n = GetPointCount();
    const int kind = GetKind();
    // Both ends shift by position, so dx is not added as well. Inner points are stored relative to
    // the start and follow without a change.
    if (handle == kWholeItem) {
        SetPos(static_cast<uint16_t>(GetPos() + dpos));
        SetEndPos(static_cast<uint16_t>(GetEndPos() + dpos));
        SetYOffset(BendAdd(GetStartY(), dy));
        SetEndYOffset(BendAdd(GetEndY(), dy));
    } else if (handle == 0) {
        // Moving the start carries the inner points along, as they are measured from it. Without
        // inner points the end takes the same shift and the shape is kept; with two, the second is
        // moved back by the same amounts.
        SetXOffset(BendAdd(GetStartX(), dx));
        SetYOffset(BendAdd(GetStartY(), dy));
        if (pedal) {
            SetEndYOffset(BendAdd(GetEndY(), dy));
        } else if (n == 0) {
            SetEndXOffset(BendAdd(GetEndX(), dx));
            SetEndYOffset(BendAdd(GetEndY(), dy));
        } else if (n == 2) {
            // The second point keeps its place.
            SetPointValue(1, BendAdd(GetPointValue(1), -dpos));
            StoreI16(GetPoint(1) + BendRecord::kPointY, BendAdd(GetPointY(1), -dy));
        }
    } else if (handle == n + 1) {
        SetEndXOffset(BendAdd(GetEndX(), dx));
        if (pedal) {
            SetEndYOffset(BendAdd(GetEndY(), dy));
            // Apart from kind 0, a pedal bend's start follows the end's height, so the two stay
            // level with each other.
            if (kind != 0) {
                SetYOffset(BendAdd(GetStartY(), dy));
            }
        } else {
            SetEndYOffset(BendAdd(GetEndY(), dy));
            // The last inner point ends the dashed hold; moving it with the end keeps the length
            // of the final curve.
            if (kind < kFirstWavyKind && (kind == 4 || kind == 5) && n > 0) {
                SetPointValue(n - 1, BendAdd(GetPointValue(n - 1), dpos));
            }
            // A wavy line within one measure stays at least 32 positions long: start 100 and end
            // 120 give an end of 132.
            if (kind >= kFirstWavyKind && GetEndBar() == 0 && GetEndPos() < GetPos() + 32) {
                SetEndPos(static_cast<uint16_t>(GetPos() + 32));
            }
        }
    } else if (handle == -1) {
        // Only the text's offset from its point changes; the curve stays as it is.
        StoreI16(Rec() + BendRecord::kTextX, BendAdd(LoadI16(Rec() + BendRecord::kTextX), dx));
        StoreI16(Rec() + BendRecord::kTextY, BendAdd(LoadI16(Rec() + BendRecord::kTextY), dy));
    } else if (handle <= -2 && -2 - handle < n) {
        // The test above also rejects handle numbers beyond the last inner amount, which would
        // reach past the points.
        BYTE* p = GetPoint(-2 - handle);
        StoreI16(p + BendRecord::kPointTextX, BendAdd(LoadI16(p + BendRecord::kPointTextX), dx));
        StoreI16(p + BendRecord::kPointTextY, BendAdd(LoadI16(p + BendRecord::kPointTextY), dy));
    } else if (handle >= 1 && handle <= n) {
        SetPointValue(handle - 1, BendAdd(GetPointValue(handle - 1), dpos));
        // The level pedal kind lets its inner points slide sideways only.
        if (!(pedal && kind == 1)) {
            StoreI16(GetPoint(handle - 1) + BendRecord::kPointY, BendAdd(GetPointY(handle - 1), dy));
        }
    }
}

void CBend::DragMove(CDragState* state)
{
    // Passing false leaves out the pedal rules of DragBend, so the two ends can move to different
    // heights.
    DragBend(state, false);
}
