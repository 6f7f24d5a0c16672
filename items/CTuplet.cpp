/*
 * Builds, measures, draws, hit-tests, drags, flips and deletes the mark over a tuplet.
 * SetupTupletSpan reads the member notes and rests into a template and flags them, and InitTuplet
 * turns such a template into the item's record. Everything geometric then goes through GetPoints,
 * whose five points (hook, line start, line end, hook, number) feed drawing, both rectangles and
 * the hit test. HitTest leaves the index of the point it met in the current context, and DragMove
 * reads it there to decide which offsets change. Flip and Delete also work on the notes of the
 * current track measure, so the context must be set to it first.
 */
#include "items/CTuplet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "foundation/Geometry.h"
#include "items/CBeam.h"
#include "items/CNote.h"
#include "items/ItemShared.h"
#include "items/NoteRecord.h"
#include "score/CDragState.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {
// Shared by the two static functions below and starting at 3, so a caller that never issued a
// tuplet command gets a triplet.
int g_defaultTupletNumber = 3;
// Bits of the style byte. Where both line bits are set the bracket wins, in GetPoints as in
// DrawCurve and HitTest. With neither set only the number is drawn.
constexpr BYTE kBracket = 0x01;
constexpr BYTE kCurve = 0x02;
constexpr BYTE kBlanked = 0x04;
constexpr BYTE kRatio = 0x08;
} // namespace

CTuplet::CTuplet()
{
    SetType(kTupletItem);
    SetSize(static_cast<int16_t>(TupletRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CTuplet::InitTuplet(TupletTemplate t)
{
    InitAt(t.voice, t.time, t.startPos);
    SetEndPos(t.endPos);
    SetStartLine(t.startLine);
    SetEndLine(t.endLine);
    SetStartStaffOffset(t.startStaff);
    SetEndStaffOffset(t.endStaff);
    StoreI16(Rec() + TupletRecord::kHeight, t.height);
    const int16_t y = t.height < 0 ? 240 : -120;
    SetYOffset(y);
    SetEndYOffset(y);
    SetEndXOffset(124);
    BYTE style = 0;
    switch (t.style) {
    case 1:
        style = kCurve;
        break;
    case 2:
        style = kCurve | kBlanked;
        break;
    case 3:
        style = kBracket;
        break;
    case 4:
        style = kBracket | kBlanked;
        break;
    default:
        break;
    }
    if (t.ratio & 1) {
        style |= kRatio;
    }
    StoreU8(Rec() + TupletRecord::kStyle, style);
    // GetPoints adds 75 to this offset. For an upward bracket -105 therefore puts the baseline 30
    // units above the line, a blanked style's 0 puts it 75 below, and a number alone with 60 sits
    // 135 below. A downward tuplet takes the opposite sign, so 105 ends 180 units below its line.
    int16_t numberY = (style & kBlanked) ? 0 : (t.style == 0 ? 60 : -105);
    if (t.height < 0) {
        numberY = static_cast<int16_t>(-numberY);
    }
    StoreI16(Rec() + TupletRecord::kNumberY, numberY);
    StoreU8(Rec() + TupletRecord::kFirstNumber, static_cast<BYTE>(t.first));
    StoreU8(Rec() + TupletRecord::kSecondNumber, static_cast<BYTE>(t.second));
    StoreU8(Rec() + TupletRecord::kStyle + 1, 0);
}

// An unknown command is not refused: it sets 3 like the triplet command, and the answer is true in
// every case.
bool CTuplet::SetTupletFromCommand(int commandId)
{
    switch (commandId) {
    case kQuintupletCommand:
        g_defaultTupletNumber = 5;
        break;
    case kSeptupletCommand:
        g_defaultTupletNumber = 7;
        break;
    default:
        g_defaultTupletNumber = 3;
        break;
    }
    return true;
}

int CTuplet::GetDefaultNumber()
{
    return g_defaultTupletNumber;
}

// The remainder by 100 keeps each number to two digits, so 103 shows as 3 and the text is at most
// five characters for numbers that are not negative. The blank in a ratio leaves the gap where
// DrawCurve puts its two symbols.
void CTuplet::FormatNumber(int first, int second, bool ratio, char* text, int size)
{
    if (ratio) {
        std::snprintf(text, static_cast<size_t>(size), "%d %d", first % 100, second % 100);
    } else {
        std::snprintf(text, static_cast<size_t>(size), "%d", first % 100);
    }
}

// The caller's array must hold five points. The hooks are stored before the line's ends, because a
// curve goes on to change p1 and p2 and the hooks need the unchanged anchors.
int CTuplet::GetPoints(POINT* points)
{
    CPoint p1;
    CPoint p2;
    GetEndPoints(&p1, &p2);
    const int16_t height = LoadI16(Rec() + TupletRecord::kHeight);
    const int32_t h = UnitsToPixels(height);
    points[0] = POINT { p1.x, p1.y + h };
    points[3] = POINT { p2.x, p2.y + h };
    // The number's horizontal offset counts from the middle of the span. Its height is then read
    // off the line at that x, so a number moved sideways follows a sloping bracket.
    const int32_t nx = (p1.x + p2.x) / 2 + UnitsToPixels(LoadI16(Rec() + TupletRecord::kNumberX));
    const bool curve = !(GetStyle() & kBracket) && (GetStyle() & kCurve);
    if (curve) {
        // The inner points become Bezier control points, a quarter of the span inward and as far
        // beyond the anchor line as the hooks are short of it. On a level span of height 120 the
        // hooks lie 120 below and the controls 120 above, so the curve peaks at 60 above.
        const int32_t quarter = (p2.x - p1.x) / 4;
        p1.x += quarter;
        p2.x -= quarter;
        p1.y -= h;
        p2.y -= h;
    }
    // The number is placed from the line it stands on: a curve's control points, which lie beyond its apex.
    int32_t ny = p1.x != p2.x ? InterpolateY(p1.x, p1.y, p2.x, p2.y, nx) : p1.y;
    if (curve) {
        // Steps back from the control points' level toward the curve itself: for height 120 that
        // is from 120 to 60 units above the anchors, which is the apex.
        ny += UnitsToPixels(height >= 0 ? 60 : -60);
    }
    ny += UnitsToPixels(LoadI16(Rec() + TupletRecord::kNumberY) + 75);
    points[1] = p1;
    points[2] = p2;
    points[4] = POINT { nx, ny };
    return 5;
}

// The line goes down first, then the blanking box, then the number, since each may cover the one
// before. Fewer than five points draw nothing, because the number's place is read from p[4].
void CTuplet::DrawCurve(const POINT* p, int count)
{
    CArtist* artist = Current().artist;
    const CStaff* staff = Current().staff;
    if (artist == nullptr || staff == nullptr || count < 5) {
        return;
    }
    const BYTE style = GetStyle();
    if (style & kBracket) {
        staff->SetScaledPenWidth(GetDrawMetrics().trillLineWidth);
        artist->DrawLine(p[0].x, p[0].y, p[1].x, p[1].y);
        artist->DrawLine(p[1].x, p[1].y, p[2].x, p[2].y);
        artist->DrawLine(p[2].x, p[2].y, p[3].x, p[3].y);
    } else if (style & kCurve) {
        const POINT pts[4] = { p[0], p[1], p[2], p[3] };
        // The call sets the pen and also answers the resulting width, which the curve needs as an
        // argument.
        artist->DrawCurve(pts, staff->SetScaledPenWidth(15), false, 0);
    }
    char text[16];
    FormatNumber(GetFirstNumber(), GetSecondNumber(), (style & kRatio) != 0, text, sizeof text);
    ToTupletDigits(text);
    const int32_t space = staff->HalfSpacesToPixels(2);
    const int32_t thick = staff->GetThickness();
    // The font must be selected before the blanking box is sized, as the box depends on the text's
    // width in it. PopFont at the end gives the artist its former font back.
    artist->PushFont();
    artist->SelectDorirFont(staff->GetPenWidth());
    if ((style & kBlanked) && !GetDrawFlags().dragFeedback) {
        // The box leaves three quarters of a space around the digits in total: a text 20 wide with
        // a space of 8 gives (20 + 6) / 2 = 13 pixels to each side. It is left out during drag
        // feedback.
        const int32_t half = (artist->GetTextWidth(text) + 3 * space / 4) / 2;
        const RECT r { p[4].x - half, p[4].y - space - thick, p[4].x + half, p[4].y + thick };
        // The page's background, as behind a text: the highlight fill would show as a coloured box.
        artist->FillRect(r);
    }
    artist->DrawTextCentered(p[4].x - thick, p[4].y, text);
    if (style & kRatio) {
        // The font is halved only after the number is drawn. The same symbol then goes one above
        // the other into the ratio's blank, with a space of 8 at 6 and 2 pixels above the
        // baseline, and the size never falls below 1.
        artist->SetFontSize(std::max(1, staff->GetPenWidth() / 2));
        artist->DrawSymbol(p[4].x - space / 2, p[4].y - 3 * space / 4, 46);
        artist->DrawSymbol(p[4].x - space / 2, p[4].y - space / 4, 46);
    }
    artist->PopFont();
}

void CTuplet::GetRect(CRect* rect)
{
    POINT p[5];
    const int n = GetPoints(p);
    // All five points count here, so a number dragged far from its line still widens the area.
    CRect r = RectThrough(p, n);
    if (GetFirstNumber() != 0 && n == 5) {
        const CStaff* staff = Current().staff;
        // The staff is read after GetPoints, which sets the context to the item's track measure.
        // Without a staff a space counts as 8 pixels.
        const int32_t space = staff != nullptr ? staff->HalfSpacesToPixels(2) : 8;
        r.InflateRect(space, space);
        r.left = std::min<LONG>(r.left, p[4].x);
        r.right = std::max<LONG>(r.right, p[4].x);
        r.top = std::min<LONG>(r.top, p[4].y);
        r.bottom = std::max<LONG>(r.bottom, p[4].y);
    }
    r.InflateRect(2, 2);
    *rect = r;
}

void CTuplet::GetNumberRect(CRect* rect)
{
    // Emptied first, so that the early return leaves a defined result.
    rect->SetRectEmpty();
    const CStaff* staff = Current().staff;
    if (GetFirstNumber() == 0 || staff == nullptr) {
        return;
    }
    POINT p[5];
    GetPoints(p);
    char text[16];
    FormatNumber(GetFirstNumber(), GetSecondNumber(), (GetStyle() & kRatio) != 0, text, sizeof text);
    const int32_t space = staff->HalfSpacesToPixels(2);
    // Without an artist the digits count a space each.
    CArtist* artist = Current().artist;
    int32_t width = space * static_cast<int32_t>(std::strlen(text));
    // Measured with the same digits and font as DrawCurve uses; a change to the text there must be
    // repeated here.
    if (artist != nullptr) {
        ToTupletDigits(text);
        artist->PushFont();
        artist->SelectDorirFont(staff->GetPenWidth());
        width = artist->GetTextWidth(text);
        artist->PopFont();
    }
    // Drawn centred on its place, standing on the baseline there.
    const int32_t x = p[4].x - staff->GetThickness();
    // Rounding up on the right keeps the full width when it is odd: 7 gives 3 pixels to the left
    // and 4 to the right.
    rect->SetRect(x - width / 2, p[4].y - space, x + (width + 1) / 2, p[4].y);
}

// A selected tuplet can still be hit when it is not selectable. On success the handle-hit word
// tells DragMove what was caught; on failure it is left untouched.
BOOL CTuplet::HitTest(int32_t x, int32_t y)
{
    if (!(GetFlags() & BarItemRecord::kSelected) && !IsSelectable()) {
        return FALSE;
    }
    POINT p[5];
    GetPoints(p);
    const POINT at { x, y };
    // Points are tried in order and the first within reach wins, so where a flat bracket's hook
    // and corner overlap, the hook is taken. Handles also come before the line, which would
    // otherwise move the whole tuplet.
    for (int i = 0; i < 5; ++i) {
        if (HitHandle(at, p[i].x, p[i].y)) {
            Current().handleHit = static_cast<int16_t>(i);
            return TRUE;
        }
    }
    const CStaff* staff = Current().staff;
    const int32_t space = staff != nullptr ? staff->HalfSpacesToPixels(2) : 8;
    if (x >= p[4].x - space / 2 && x <= p[4].x + space / 2 && y >= p[4].y - space && y <= p[4].y) {
        Current().handleHit = 4;
        return TRUE;
    }
    const BYTE style = GetStyle();
    if (!(style & (kBracket | kCurve)) || x < std::min(p[0].x, p[3].x) || x > std::max(p[0].x, p[3].x)) {
        return FALSE;
    }
    bool hit = false;
    if (style & kBracket) {
        // Only the long line counts, within one pixel up or down, not the hooks. Ends at the same
        // x are excluded because there is no line to interpolate between them.
        hit = p[1].x != p[2].x && x >= std::min(p[1].x, p[2].x) && x <= std::max(p[1].x, p[2].x) &&
              std::abs(InterpolateY(p[1].x, p[1].y, p[2].x, p[2].y, x) - y) <= 1;
    } else {
        const POINT control[4] = { p[0], p[1], p[2], p[3] };
        // Ten steps along the curve need eleven points. Each neighbouring pair is then tested as a
        // straight piece.
        POINT16 curve[11];
        const int n = EvalBezier(control, curve, 10);
        for (int i = 0; i + 1 < n && !hit; ++i) {
            const int32_t x1 = curve[i].x;
            const int32_t x2 = curve[i + 1].x;
            if (x >= std::min(x1, x2) && x <= std::max(x1, x2)) {
                hit = std::abs(InterpolateY(x1, curve[i].y, x2, curve[i + 1].y, x) - y) <= 1;
            }
        }
    }
    if (hit) {
        Current().handleHit = kWholeItem;
    }
    return hit ? TRUE : FALSE;
}

// Relies on the handle-hit word from HitTest; a value outside the five points and the whole item
// changes nothing.
void CTuplet::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    auto add = [this](int offset, int delta) {
        StoreI16(Rec() + offset, static_cast<int16_t>(LoadI16(Rec() + offset) + delta));
    };
    switch (Current().handleHit) {
    case kWholeItem:
        add(SpannerRecord::kStartX, state->dx), add(SpannerRecord::kEndX, state->dx);
        add(SpannerRecord::kStartY, state->dy), add(SpannerRecord::kEndY, state->dy);
        break;
    case 0:
        // Both hooks hang from the one height, so dragging either moves the two together, and
        // dragging one across the line changes the height's sign and with it the tuplet's
        // direction.
        add(SpannerRecord::kStartX, state->dx), add(TupletRecord::kHeight, state->dy);
        break;
    case 1:
        add(SpannerRecord::kStartX, state->dx), add(SpannerRecord::kStartY, state->dy);
        break;
    case 2:
        add(SpannerRecord::kEndX, state->dx), add(SpannerRecord::kEndY, state->dy);
        break;
    case 3:
        add(SpannerRecord::kEndX, state->dx), add(TupletRecord::kHeight, state->dy);
        break;
    case 4:
        add(TupletRecord::kNumberX, state->dx), add(TupletRecord::kNumberY, state->dy);
        break;
    default:
        break;
    }
}

void CTuplet::Flip(int16_t how)
{
    CTrkBar* trkBar = Current().trkBar;
    const bool flipping = how != -1;
    const int16_t height = LoadI16(Rec() + TupletRecord::kHeight);
    // The side the tuplet will have afterwards: the opposite of the present one when flipping, the
    // present one for -1. The attach lines must be taken for that side, before the record changes.
    const bool upward = flipping ? height < 0 : height >= 0;
    std::vector<int16_t> lines;
    std::vector<int32_t> xs;
    if (trkBar != nullptr) {
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->GetType() == kNoteItem && item->GetVoice() == GetVoice() && item->GetPos() >= GetPos() &&
                item->GetPos() <= GetEndPos()) {
                lines.push_back(static_cast<CNote*>(item)->CalcAttachLine(upward));
                xs.push_back(item->GetPos());
            }
        }
    }
    // With fewer than two notes there is no line to lay the tuplet along: it stays as it is.
    if (lines.size() < 2) {
        return;
    }
    // Done only after the check for two notes, so a tuplet that cannot be laid out keeps its
    // offsets as well as its lines.
    if (flipping) {
        auto negate = [this](int offset) { StoreI16(Rec() + offset, static_cast<int16_t>(-LoadI16(Rec() + offset))); };
        negate(TupletRecord::kHeight);
        negate(TupletRecord::kNumberY);
        negate(SpannerRecord::kStartY);
        negate(SpannerRecord::kEndY);
    }
    int16_t start = lines.front();
    int16_t end = lines.back();
    const int32_t mid = (xs.front() + xs.back()) / 2;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const int16_t at = InterpolateYShort(static_cast<SHORT>(xs.front()), start, static_cast<SHORT>(xs.back()), end,
                                             static_cast<SHORT>(mid));
        if (!upward && lines[i] < at) {
            start = static_cast<int16_t>(start - (at - lines[i]));
            end = static_cast<int16_t>(end - (at - lines[i]));
        } else if (upward && lines[i] > at) {
            start = static_cast<int16_t>(start + (lines[i] - at));
            end = static_cast<int16_t>(end + (lines[i] - at));
        }
    }
    // A level line on an even value from -4 to 4 moves one step away from the notes: 2 becomes 3
    // upward, and -4 becomes -5 downward.
    if (start == end && start > -5 && start < 5 && (start % 2) == 0) {
        start = static_cast<int16_t>(upward ? start + 1 : start - 1);
        end = start;
    }
    SetStartLine(start);
    SetEndLine(end);
}

void CTuplet::Delete()
{
    CTrkBar* trkBar = Current().trkBar;
    // Read before the base deletion, since the rebuild at the end still needs it.
    const BYTE voice = GetVoice();
    if (trkBar != nullptr) {
        const uint16_t from = GetPos();
        // A tuplet ending in a later measure covers this one to its end, whatever its end position
        // says.
        const uint16_t to = GetEndBar() != 0 ? 0xFFFF : GetEndPos();
        // Notes inside another tuplet's range of the voice stay with that tuplet.
        auto inOther = [&](uint16_t pos) {
            for (CBarItem* item : trkBar->LiveItems()) {
                // Only a tuplet that starts after this one keeps its notes; one starting at the
                // same position or earlier does not protect them here.
                if (item != this && item->GetType() == kTupletItem && item->GetVoice() == voice &&
                    item->GetPos() <= pos && (item->GetEndBar() != 0 || pos <= item->GetEndPos()) &&
                    item->GetPos() > from) {
                    return true;
                }
            }
            return false;
        };
        for (CBarItem* item : trkBar->LiveItems()) {
            const BYTE type = item->GetType();
            if ((type != kNoteItem && type != kRestItem && type != kRawNoteItem) || item->GetVoice() != voice ||
                item->GetPos() < from || item->GetPos() > to || inOther(item->GetPos())) {
                continue;
            }
            BYTE* shape = item->Rec() + NoteRecord::kShape;
            StoreU8(shape, LoadU8(shape) & ~NoteRecord::kInTuplet);
            // Beams are looked up only for members flagged as beamed, and the lookup may find
            // none.
            if (LoadU8(shape) & NoteRecord::kBeamed) {
                if (CBarItem* beam = trkBar->FindBeam(item)) {
                    static_cast<CBeam*>(beam)->MarkRegroup();
                }
            }
        }
    }
    CBarItem::Delete();
    if (trkBar != nullptr) {
        trkBar->RebuildTuplets(voice);
    }
}

// The template's two numbers must be set before the call, as they are copied into each member.
// Members must be notes or rests in time order: the first supplies the start and the last the end.
void SetupTupletSpan(CBarItem** members, int count, TupletTemplate* t)
{
    if (t == nullptr) {
        return;
    }
    // A marker for "no note met yet", tested after the loop.
    t->startLine = TupletTemplate::kNoLine;
    t->endLine = 0;
    t->endStaff = 0;
    t->height = 120;
    t->bracketSide = 1;
    t->startStaff = 0;
    int32_t sum = 0;
    int counted = 0;
    bool first = true;
    bool firstNote = true;
    int16_t firstLine = 0;
    for (int i = 0; i < count && members != nullptr; ++i) {
        CBarItem* m = members[i];
        if (m == nullptr) {
            continue;
        }
        CRawHead* head = static_cast<CRawHead*>(m);
        sum += CRawHead::GetValueTicks(head->GetValueCode());
        ++counted;
        if (m->GetType() == kNoteItem) {
            CNote* note = static_cast<CNote*>(m);
            const int16_t line = note->CalcAttachLine(note->IsStemUp());
            // Each note is measured on its own stem side, but only the first decides which way the
            // bracket faces.
            if (firstNote) {
                t->bracketSide = note->IsStemUp() ? 1 : 0;
                t->startLine = line;
                firstNote = false;
            }
            t->endStaff = note->GetHeadStaffOffset(0);
            t->endLine = line;
        }
        if (first) {
            t->time = m->GetTime();
            t->startPos = m->GetPos();
            t->startStaff = m->GetPartStaffOffset(0);
            firstLine = m->GetLine();
            first = false;
        }
        // Overwritten on each pass, so the last member that is not null leaves its position as the
        // end.
        t->voice = m->GetVoice();
        t->endPos = m->GetPos();
        BYTE* shape = m->Rec() + NoteRecord::kShape;
        StoreU8(shape, LoadU8(shape) | NoteRecord::kInTuplet);
        head->SetTuplet(static_cast<BYTE>(t->first), static_cast<BYTE>(t->second));
    }
    // The lines were taken on the first note's stem side, so the bracket opens toward the notes from there: an
    // upward bracket laid along lines below stems pointing down would stand its number on the heads.
    t->height = static_cast<int16_t>(t->bracketSide != 0 ? std::abs(t->height) : -std::abs(t->height));
    // A span of rests only has no note to attach to: the first member's line stands in.
    if (t->startLine == TupletTemplate::kNoLine) {
        // With no members at all this line is still 0.
        t->startLine = firstLine;
        t->endLine = firstLine;
    }
    t->unitValue = 0;
    if (counted > 0) {
        // The average is in whole ticks, and the scan from code 0 takes the first value no longer
        // than it. Three members totalling 720 ticks look for a value of at most 240; if none
        // fits, the unit stays 0.
        const int32_t average = sum / counted;
        for (int code = 0; code <= 7; ++code) {
            if (CRawHead::GetValueTicks(code) <= average) {
                t->unitValue = static_cast<BYTE>(code);
                break;
            }
        }
    }
}
