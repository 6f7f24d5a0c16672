/*
 * Draws a barre mark: a label of fraction, prefix letter and Roman fret number, followed by a line
 * with an optional end hook. Hit testing records the grabbed handle in the shared drawing context,
 * 0 for the start and 1 for the end, and the drag methods read it there, so a hit test has to come
 * before a drag. A plain drag moves the ends, while one with alt steps through the label, hook or
 * line style. Kind 0 differs from the others in its default label, in how its line and hook are
 * drawn and in what dragging changes.
 */
#include "items/CBarre.h"

#include <algorithm>
#include <cstdlib>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "score/CClickLocation.h"
#include "score/CDragState.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

namespace {

constexpr int kFractions = 6;
// Numerator and denominator of fraction codes 1-5.
constexpr char kFraction[kFractions][2] = { { 0, 0 },     { '1', '6' }, { '1', '3' },
                                            { '1', '2' }, { '2', '3' }, { '5', '6' } };
// The largest value that fits in the five bits above the three that SetFret preserves.
constexpr int kMaxFret = 31;

bool MainlyHorizontal(const CDragState* state)
{
    return (state->flags & 1) != 0;
}

} // namespace

CBarre::CBarre()
{
    SetType(kBarreItem);
    SetSize(static_cast<int16_t>(BarreRecord::kStoredSize + ItemRecord::kObjectWord));
}

// Rewrites only the upper bits of a shared byte; the low three belong to another field and are
// kept. Values outside 1 to 31 are limited, so stepping past either end leaves the fret at that
// end.
void CBarre::SetFret(int fret)
{
    BYTE* p = Rec() + BarreRecord::kFret;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & 7) | (std::clamp(fret, 1, kMaxFret) << BarreRecord::kFretShift)));
}

// Tens become repeated X and the units come from the table: 14 gives "XIV" and 31 gives "XXXI".
// Zero or less gives an empty string. The scheme holds up to 39, beyond the largest fret that
// SetFret stores.
std::string CBarre::Roman(int fret)
{
    std::string text(static_cast<size_t>(std::max(fret, 0) / 10), 'X');
    static const char* const kUnits[10] = { "", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX" };
    text += kUnits[std::max(fret, 0) % 10];
    return text;
}

std::string CBarre::Label() const
{
    std::string text;
    if (GetPrefix() != 0) {
        // Prefix 0 means no letter, so the letters start at 'B' for 1: prefix 1 with fret 5 reads
        // "BV".
        text += static_cast<char>('A' + GetPrefix());
    }
    return text + Roman(GetFret());
}

void CBarre::Edit()
{
    if (CVesDoc* doc = Current().doc) {
        doc->DoCommand(kEditCommand);
    }
}

void CBarre::InitAtLocation(const CClickLocation* location)
{
    if (location == nullptr) {
        return;
    }
    // The kind is read before SetType and the base set-up and written back after them, so it
    // survives whatever they do to the record. The style at the end depends on it too.
    const BYTE kind = GetKind();
    SetType(kBarreItem);
    CBarItem::InitAtLocation(location);
    SetKind(kind);
    SetUpwardFlag(true);
    SetStartLine(location->line);
    SetEndLine(location->line);
    // Puts the end in the same measure, 256 position units after the start, so it has to follow
    // the base set-up that places the item.
    SetEnd(0, static_cast<uint16_t>(GetPos() + 256));
    StoreI16(Rec() + BendRecord::kTextY, -45);
    // Code 3 is the fraction 1/2.
    StoreU8(Rec() + BarreRecord::kFraction, 3);
    SetFret(1);
    // Prefix letter 1, dashed line, end hook; the label shows on the labelled kind.
    SetStyle(static_cast<BYTE>((1 << BarreRecord::kPrefixShift) | (1 << BarreRecord::kLineStyleShift) |
                               BarreRecord::kHook | (kind == 0 ? BarreRecord::kLabel : 0)));
}

// The caller's array needs room for two points even when the answer is 1, because both are
// written.
int CBarre::GetPoints(POINT* points)
{
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    points[0] = start;
    points[1] = end;
    return HasHook() ? 2 : 1;
}

// The handle number is 0 both for a hit on the start and for a miss, so only the return value
// tells them apart.
BOOL CBarre::HitTestHandle(int32_t x, int32_t y)
{
    Current().handleHit = 0;
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    if (x < start.x) {
        return FALSE;
    }
    const CStaff* staff = Current().staff;
    const int32_t space = staff != nullptr ? staff->GetSpace() : 0;
    // The start's grab area is a square one staff space wide, reaching right and up from the
    // point. With a start of (100, 50) and a space of 8 it covers x 100 to 108 and y 42 to 50.
    if (x <= start.x + space && y >= start.y - space && y <= start.y) {
        return TRUE;
    }
    // The end can be grabbed even when its hook (and so its point) is off.
    if (HitHandle(POINT { x, y }, end.x, end.y)) {
        Current().handleHit = 1;
        return TRUE;
    }
    return FALSE;
}

void CBarre::DrawCurve(const POINT* points, int)
{
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.staff == nullptr) {
        return;
    }
    const int space = c.staff->GetSpace();
    // Drawing repairs the record: an end in the same measure that lies too close to the start, or
    // before it, is moved out to the minimum length. This must precede GetEndPoints, which then
    // gives the corrected end.
    if (GetEndBar() == 0 && GetEndPos() < GetPos() + BarreRecord::kMinLength) {
        SetEndPos(static_cast<uint16_t>(GetPos() + BarreRecord::kMinLength));
    }
    // The end point as the record now gives it (the hook may be off, so the point list holds only the start).
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    (void)points;
    int x = start.x;
    artist->SetPenWidth(10);
    if ((GetStyle() & BarreRecord::kLabel) != 0) {
        artist->PushFont();
        const FontSpec& face = GetDefaultFonts().text;
        artist->SetFont(face.face, ScaleToView(12), face.style);
        const int largeAscent = artist->GetFontMetrics().ascent;
        const int fraction = GetFraction();
        if (fraction > 0 && fraction < kFractions) {
            artist->SetFont(face.face, ScaleToView(8), face.style);
            const int smallAscent = artist->GetFontMetrics().ascent;
            const int top = start.y - (largeAscent + 1) / 2;
            // The underscore after the numerator's digit draws the fraction bar, and the
            // denominator goes one small ascent lower. With a large ascent of 15, the numerator's
            // line lies 8 above the label's.
            const char numerator[3] = { kFraction[fraction][0], '_', 0 };
            const char denominator[2] = { kFraction[fraction][1], 0 };
            artist->DrawTextLeft(x, top, numerator);
            artist->DrawTextLeft(x, top + smallAscent + ScaleToView(1), denominator);
            // The denominator is measured while the small font is still selected; the large one
            // comes back only afterwards, for the label.
            x += artist->GetTextWidth(denominator) + ScaleToView(1);
            artist->SetFont(face.face, ScaleToView(12), face.style);
        }
        const std::string label = Label();
        artist->DrawTextLeft(x, start.y, label.c_str());
        x += artist->GetTextWidth(label.c_str()) + space / 2;
        artist->PopFont();
    }
    // The comparison is strict, so a mark just stretched to the minimum length shows its label
    // without a line. An end in a later measure is exempt, as its position counts from another
    // measure's start.
    const bool longEnough = GetEndBar() != 0 || GetEndPos() > GetPos() + BarreRecord::kMinLength;
    if (x < end.x && longEnough) {
        // Kind 0 draws its line level at the end's height, which can be dragged apart from the
        // label, and its hook goes down only. The other kinds start at the label's height and
        // their hook reaches both ways.
        const int y = GetKind() == 0 ? end.y : start.y;
        artist->DrawDashedLine(x, y, end.x, end.y, GetLineStyle());
        if (HasHook()) {
            if (GetKind() == 0) {
                artist->DrawLine(end.x, end.y, end.x, end.y + space / 2);
            } else {
                artist->DrawLine(end.x, end.y - space / 2, end.x, end.y + space / 2);
            }
        }
    }
    artist->SetPenWidth(20);
}

void CBarre::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    // A reference into the shared context, so pressing ctrl changes the grabbed handle itself and
    // later calls keep moving the whole item. Ctrl also wins over alt.
    int16_t& handle = Current().handleHit;
    if (state->ctrl) {
        handle = kWholeItem;
    } else if (state->alt) {
        DragPoint(state);
        return;
    }
    const int16_t dy = state->dy;
    const int16_t dpos = state->dpos;
    if (handle == kWholeItem) {
        SetPos(static_cast<uint16_t>(GetPos() + dpos));
        SetEndPos(static_cast<uint16_t>(GetEndPos() + dpos));
        SetYOffset(static_cast<int16_t>(GetStartY() + dy));
        SetEndYOffset(static_cast<int16_t>(GetEndY() + dy));
    } else if (handle == 0) {
        SetPos(static_cast<uint16_t>(GetPos() + dpos));
        SetYOffset(static_cast<int16_t>(GetStartY() + dy));
        // The end's height follows the start's, so the line keeps its distance from the label
        // while the end's horizontal position stays put.
        SetEndYOffset(static_cast<int16_t>(GetEndY() + dy));
    } else if (handle == 1) {
        int end = GetEndPos() + dpos;
        // Start and end positions can be compared only within one measure, so the minimum length
        // is not applied to an end in a later one.
        if (GetEndBar() == 0) {
            end = std::max(end, GetPos() + BarreRecord::kMinLength);
        }
        SetEndPos(static_cast<uint16_t>(end));
        if (GetKind() == 0 && !MainlyHorizontal(state)) {
            SetEndYOffset(static_cast<int16_t>(GetEndY() + dy));
        }
    }
}

void CBarre::DragPoint(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    // The end handle is tested before the kind, so it switches the hook on or off for every kind,
    // once per call and whatever the distance moved.
    if (Current().handleHit == 1) {
        SetStyle(static_cast<BYTE>(GetStyle() ^ BarreRecord::kHook));
        return;
    }
    if (GetKind() == 0) {
        if (!MainlyHorizontal(state)) {
            if (std::abs(state->dy) >= 2) {
                int code = GetFraction() + (state->dy < 0 ? 1 : -1);
                // Fractions wrap round through "none": up from code 5 gives 6 and so 0, down from
                // 0 gives -1 and so 5. The fret below stops at its limits instead.
                code = code >= kFractions ? 0 : (code < 0 ? kFractions - 1 : code);
                StoreU8(Rec() + BarreRecord::kFraction, static_cast<BYTE>(code));
            }
        } else if (std::abs(state->dx) >= 2) {
            SetFret(GetFret() + (state->dx > 0 ? 1 : -1));
        }
        return;
    }
    // The other kinds step through line styles 0, 1, 2 and back to 0; the mask clears only those
    // bits, so prefix, hook and label settings stay.
    SetStyle(static_cast<BYTE>((GetStyle() & ~(7 << BarreRecord::kLineStyleShift)) |
                               (((GetLineStyle() + 1) % 3) << BarreRecord::kLineStyleShift)));
}
