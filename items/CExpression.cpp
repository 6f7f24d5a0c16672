/*
 * Keeps a text marking in a packed record and draws, hit-tests, drags and plays it, with an
 * optional line out to a later point. Setup fills the record's defaults; StoreText then puts an
 * own text into a record already sized for it. GetEndPoints turns the stored positions into
 * pixels, and drawing, hit testing and the rectangle build on it together with MeasureText.
 * HitTestHandle leaves the part it hit in the current context's handleHit, which DragMove and
 * EndDrag read, so a hit test has to come before a drag. The score, staff and artist all come from
 * that shared context.
 */
#include "items/CExpression.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "draw/FontRefs.h"
#include "foundation/ResString.h"
#include "items/ItemDrawing.h"
#include "items/ItemShared.h"
#include "items/TextRecord.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/MidiSend.h"

namespace {

// Kinds below this number have a word of their own in the string table; GetDisplayText shows
// nothing for a higher kind without an own text.
constexpr int kExpressionKinds = 4;
// The hook steps through none, up, down and both ways.
constexpr int kHooks = 4;
constexpr int kLineStyles = 3;
// The line's pen, twentieths of a point at a 6-pixel space.
constexpr int kLinePen = 10;

} // namespace

CExpression::CExpression()
{
    SetType(kExpressionItem);
    SetSize(static_cast<int16_t>(ExpressionRecord::kFixedSize + ItemRecord::kObjectWord));
}

void CExpression::Setup(int kind, uint32_t value)
{
    // Keeping the low three bits drops the old kind, so the new one can be or-ed in below without
    // mixing with it.
    BYTE flags = static_cast<BYTE>(GetExprFlags() & 0x07);
    flags = static_cast<BYTE>((flags | ExpressionRecord::kMade) & ~ExpressionRecord::kOwnText);
    SetExprFlags(static_cast<BYTE>(flags | ((kind & 0x0F) << ExpressionRecord::kKindShift)));
    StoreU32(Rec() + ExpressionRecord::kValue, value);
    SetTimeOffset(0);
    BYTE options = static_cast<BYTE>(GetOptions() & ~(ExpressionRecord::kCopied | ExpressionRecord::kPrinted));
    // Line style 1 and hook 0 replace whatever the two bit fields held; the remaining option bits
    // stay.
    options = static_cast<BYTE>((options & ~(ExpressionRecord::kStyleMask | ExpressionRecord::kHookMask)) |
                                (1 << ExpressionRecord::kStyleShift));
    SetOptions(options);
    FontSpec { GetDefaultFonts().text.face, 9, 0, 0 }.Store(Rec() + ExpressionRecord::kFont);
    // Offsets count 120 to a staff space, so -360 is three spaces up.
    SetYOffset(-360);
    // This sets the end's position within its measure; the end bar and the end offsets keep what
    // the record holds.
    SetEndPos(GetPos());
}

std::string CExpression::GetText() const
{
    if ((GetExprFlags() & ExpressionRecord::kOwnText) == 0) {
        return {};
    }
    // The size counts the object word that precedes the record in memory, so it comes off along
    // with the fixed fields before the text.
    const int room = GetSize() - ItemRecord::kObjectWord - ExpressionRecord::kText;
    if (room <= 0) {
        return {};
    }
    const char* text = reinterpret_cast<const char*>(Rec() + ExpressionRecord::kText);
    // The text may fill its room without a terminating zero; the bounded length keeps the read
    // inside the record.
    return std::string(text, strnlen(text, static_cast<size_t>(room)));
}

std::string CExpression::GetDisplayText() const
{
    if ((GetExprFlags() & ExpressionRecord::kOwnText) != 0) {
        return GetText();
    }
    const int kind = GetKind();
    if (kind >= kExpressionKinds) {
        return {};
    }
    char word[kResStringSize];
    return LoadResString(kKindWordString + static_cast<UINT>(kind), word, sizeof word);
}

// The record is not resized here. A text that does not fit with its terminating zero is not cut:
// the own-text bit is cleared, and the kind's word shows instead. With a room of 8, 7 characters
// fit and 8 do not.
void CExpression::StoreText(const char* text)
{
    const int room = GetSize() - ItemRecord::kObjectWord - ExpressionRecord::kText;
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length == 0 || room <= 0 || static_cast<int>(length) + 1 > room) {
        SetExprFlags(static_cast<BYTE>(GetExprFlags() & ~ExpressionRecord::kOwnText));
        return;
    }
    BYTE* dest = Rec() + ExpressionRecord::kText;
    // Clearing the whole room supplies the terminating zero and leaves nothing of a longer earlier
    // text behind.
    std::memset(dest, 0, static_cast<size_t>(room));
    std::memcpy(dest, text, length);
    SetExprFlags(static_cast<BYTE>(GetExprFlags() | ExpressionRecord::kOwnText));
}

void CExpression::SetEnd(int16_t endBar, uint16_t endPos)
{
    StoreI16(Rec() + ExpressionRecord::kEndBar, endBar);
    SetEndPos(endPos);
}

int16_t CExpression::GetValue()
{
    switch (GetKind()) {
    case ExpressionRecord::kTempoChange:
        return LoadI16(Rec() + ExpressionRecord::kValue);
    case ExpressionRecord::kControllerChange:
        // A controller change keeps the controller's number in the first value byte and its value
        // in the second, as SendMidi sends them.
        return static_cast<int8_t>(LoadU8(Rec() + ExpressionRecord::kValue + 1));
    default:
        return -1;
    }
}

uint16_t CExpression::GetTime()
{
    // An offset before the measure's start plays at the start: the unsigned time must not wrap to a measure late.
    const int32_t time = static_cast<int32_t>(CBarItem::GetTime()) + GetTimeOffset();
    // A time of 100 with an offset of -150 gives -50, which becomes 0; cast without the clamp it
    // would be 65486.
    return static_cast<uint16_t>(std::clamp<int32_t>(time, 0, 0xFFFF));
}

void CExpression::SendMidi(int16_t port, int16_t channel)
{
    const BYTE* value = Rec() + ExpressionRecord::kValue;
    switch (GetKind()) {
    case ExpressionRecord::kTempoChange:
        // A tempo outside 10 to 500 is moved to the nearer limit before it reaches the engine; the
        // record keeps its own value.
        MidiSetTempo(std::clamp<int>(LoadI16(value), 10, 500));
        break;
    case ExpressionRecord::kPatchChange:
        MidiSelectPatch(port, channel, static_cast<int32_t>(LoadU32(value)), FALSE);
        break;
    case ExpressionRecord::kControllerChange:
        // 0xB0 is the control change status with the channel in its low four bits, so channel 3
        // sends 0xB3. MIDI data bytes have seven bits, hence the limit of 127 on number and value.
        MidiSendShort(port, static_cast<BYTE>(0xB0 | (channel & 0x0F)), std::min<BYTE>(LoadU8(value), 127),
                      std::min<BYTE>(LoadU8(value + 1), 127));
        break;
    default:
        break;
    }
}

void CExpression::ResolveFonts(CFontArray* table)
{
    // The font's number field inside the record is what gets resolved, not the whole font
    // description.
    ResolveFontField(table, Rec() + ExpressionRecord::kFont + FontSpecRecord::kNumber);
}

void CExpression::Edit()
{
    if (CVesDoc* doc = Current().doc) {
        doc->DoCommand(kEditCommand);
    }
}

// Without an artist the result is 0 and the ascent and descent are not written, so callers that
// need them set them to 0 first.
int32_t CExpression::MeasureText(int32_t* ascent, int32_t* descent)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return 0;
    }
    // The font is selected between push and pop, so measuring leaves the artist's font as it was,
    // even when called in the middle of drawing.
    artist->PushFont();
    SelectFont(Rec() + ExpressionRecord::kFont);
    const int32_t width = artist->GetTextWidth(GetDisplayText().c_str());
    const FontMetrics metrics = artist->GetFontMetrics();
    artist->PopFont();
    if (ascent != nullptr) {
        *ascent = metrics.ascent;
    }
    if (descent != nullptr) {
        *descent = metrics.descent;
    }
    return width;
}

// Besides working out the points, this may correct the stored end, so drawing or hit testing can
// change the record. Without a score, track measure or staff both points are (0, 0).
void CExpression::GetEndPoints(CPoint* start, CPoint* end)
{
    const CurrentContext& c = Current();
    CPoint s(0, 0);
    CPoint e(0, 0);
    if (c.score != nullptr && c.trkBar != nullptr && c.staff != nullptr) {
        CScore* score = c.score;
        const int startBar = c.trkBar->GetMeasure();
        // An end beyond the score is pulled back to the last measure's final position, 1023. In a
        // score of 10 measures, a start in measure 8 with an end bar of 3 gets an end bar of 1.
        if (startBar + GetEndBar() >= score->GetBarCount()) {
            SetEnd(static_cast<int16_t>(score->GetBarCount() - 1 - startBar), 1023);
        }
        if (startBar < score->GetBarCount()) {
            // A measure counts 1024 positions, so an end bar of 1 with position 512 is a span of
            // 1536 from the start of the first measure.
            const int32_t span = static_cast<int32_t>(GetEndBar()) * 1024 + GetEndPos();
            const SpanXs xs = SpanRowXs(score, startBar, GetPos(), GetXOffset(), span, GetEndXOffset());
            s = CPoint(xs.start, c.staff->OffsetToY(GetYOffset()));
            // The end's height is stored relative to the start's, so moving the start vertically
            // carries the end along.
            e = CPoint(xs.end, c.staff->OffsetToY(GetYOffset() + GetEndYOffset()));
            e.x = std::max<int32_t>(e.x, s.x + MeasureText());
        }
    }
    if (start != nullptr) {
        *start = s;
    }
    if (end != nullptr) {
        *end = e;
    }
}

bool CExpression::HasLine(const CPoint& start, const CPoint& end, int32_t textWidth)
{
    const CStaff* staff = Current().staff;
    const int32_t space = staff != nullptr ? staff->GetSpace() : 0;
    // For a start at 100, a text 40 wide and a space of 6, an end in the same measure must lie
    // beyond 146; closer in there is too little line to show. An end in a later measure passes
    // without this test.
    return GetEndBar() > 0 || start.x + textWidth + space < end.x;
}

void CExpression::DrawShape()
{
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    // On screen the marking shows regardless; on paper it needs its printed option, which Setup
    // clears.
    if (GetDrawFlags().printing && (GetOptions() & ExpressionRecord::kPrinted) == 0) {
        return;
    }
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    CSelectionColor color(artist, (GetFlags() & BarItemRecord::kSelected) != 0);
    artist->PushFont();
    SelectFont(Rec() + ExpressionRecord::kFont);
    const std::string text = GetDisplayText();
    artist->DrawTextLeft(start.x, start.y, text.c_str());
    const int32_t textEnd = start.x + artist->GetTextWidth(text.c_str());
    if ((GetExprFlags() & ExpressionRecord::kLine) != 0 && HasLine(start, end, textEnd - start.x)) {
        c.staff->SetScaledPenWidth(kLinePen);
        // Both ends use the end's height, so the line stays level even when its end was dragged
        // above or below the text.
        artist->DrawDashedLine(textEnd, end.y, end.x, end.y, GetLineStyle());
        // A hook is three quarters of a staff space long: 1 points up, 2 down, 3 both ways, since
        // y grows downward.
        const int32_t length = c.staff->GetSpace() * 3 / 4;
        switch (GetHook()) {
        case 1:
            artist->DrawLine(end.x, end.y - length, end.x, end.y);
            break;
        case 2:
            artist->DrawLine(end.x, end.y, end.x, end.y + length);
            break;
        case 3:
            artist->DrawLine(end.x, end.y - length, end.x, end.y + length);
            break;
        default:
            break;
        }
        // The scaled pen was set for the line and hook; the width goes back to 20 for whatever is
        // drawn next.
        artist->SetPenWidth(20);
    }
    if ((GetFlags() & BarItemRecord::kSelected) != 0 && !IsHighlightSuppressed()) {
        artist->DrawHandle(start.x, start.y, false);
        artist->DrawHandle(end.x, end.y, false);
    }
    artist->PopFont();
}

void CExpression::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    const CurrentContext& c = Current();
    if (c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    int32_t ascent = 0;
    int32_t descent = 0;
    // The right side is the further of the line's end and the text's end, so the box spans the
    // line horizontally; its height is the text's.
    const int32_t width = MeasureText(&ascent, &descent);
    *rect = CRect(start.x, start.y - ascent, std::max(end.x, start.x + width), start.y + descent);
}

BOOL CExpression::HitTestHandle(int32_t x, int32_t y)
{
    const CurrentContext& c = Current();
    Current().handleHit = kWholeItemPart;
    if (c.bar == nullptr || c.staff == nullptr) {
        return FALSE;
    }
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    // Half a space, but at least 2 pixels, so the handle can still be caught at small zooms.
    const int32_t reach = std::max<int32_t>(2, c.staff->GetSpace() / 2);
    // The end handle is tried before the text because it may sit right at the text's end, where
    // the text's box would otherwise take the hit.
    if (std::abs(end.x - x) <= reach && std::abs(end.y - y) <= reach) {
        Current().handleHit = kEndHandle;
        return TRUE;
    }
    int32_t ascent = 0;
    int32_t descent = 0;
    const int32_t width = MeasureText(&ascent, &descent);
    const CRect box(start.x, start.y - ascent, start.x + width, start.y + descent);
    if (!box.PtInRect(CPoint(x, y))) {
        return FALSE;
    }
    const bool line = start.x + width < end.x || GetEndBar() > 0;
    // With a line, a hit on the text is part 0 and drags the start alone; without one there is no
    // separate end to hold still, so the whole item moves.
    Current().handleHit = line ? 0 : kWholeItemPart;
    return TRUE;
}

void CExpression::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    int16_t part = Current().handleHit;
    // Ctrl turns a drag of either part into a move of the whole item; Alt does so for the start
    // alone, as on the end handle it changes the line's look.
    if ((part == 0 && state->alt) || state->ctrl) {
        part = kWholeItemPart;
    }
    if (part == kWholeItemPart) {
        SetXOffset(static_cast<int16_t>(GetXOffset() + state->dx));
        SetYOffset(static_cast<int16_t>(GetYOffset() + state->dy));
        // The end's x offset is independent and has to move too. Its y offset is relative to the
        // start's, so adding dy there would move the end twice.
        SetEndXOffset(static_cast<int16_t>(GetEndXOffset() + state->dx));
        return;
    }
    if (part == 0) {
        SetXOffset(static_cast<int16_t>(GetXOffset() + state->dx));
        SetYOffset(static_cast<int16_t>(GetYOffset() + state->dy));
        return;
    }
    if (part != kEndHandle) {
        return;
    }
    // With Alt the end handle changes its look once, at the drop (EndDrag), not at every move.
    if (state->alt) {
        return;
    }
    // A horizontal drag leaves the end's height alone.
    const bool horizontal = (state->flags & 0x01) != 0;
    SetEndXOffset(static_cast<int16_t>(GetEndXOffset() + state->dx));
    if (!horizontal) {
        StoreI16(Rec() + ExpressionRecord::kEndYOffset, static_cast<int16_t>(GetEndYOffset() + state->dy));
    }
    // The line shows exactly while its end lies right of the text's end.
    const CurrentContext& c = Current();
    // The measure must exist before its bar is fetched to work out the new x positions; otherwise
    // the line bit stays as it is.
    if (c.score == nullptr || c.trkBar == nullptr || c.staff == nullptr ||
        c.trkBar->GetMeasure() >= c.score->GetBarCount()) {
        return;
    }
    const int startBar = c.trkBar->GetMeasure();
    const CBar* bar = c.score->GetBar(startBar);
    const int32_t startX = bar->PosToXScaled(GetPos(), GetXOffset());
    const int32_t endX =
        bar->SpanPosToX(startBar, static_cast<int32_t>(GetEndBar()) * 1024 + GetEndPos(), GetEndXOffset());
    // With the text starting at 100 and 40 wide, an end at 140 or beyond sets the line bit.
    // DrawShape still asks HasLine for room before it draws.
    const bool line = startX + MeasureText() <= endX;
    SetExprFlags(
        static_cast<BYTE>(line ? GetExprFlags() | ExpressionRecord::kLine : GetExprFlags() & ~ExpressionRecord::kLine));
}

void CExpression::EndDrag(CDragState* state)
{
    // Everything but an Alt drop on the end handle without Ctrl is left to the base.
    if (state == nullptr || !state->alt || state->ctrl || Current().handleHit != kEndHandle) {
        CBarItem::EndDrag(state);
        return;
    }
    // One step per press on the end handle: a click, or a drag that is not mainly horizontal, steps the hook; a
    // horizontal drag steps the line style.
    BYTE options = GetOptions();
    if ((state->flags & kDragHorizontal) == 0) {
        // The hook runs 0, 1, 2, 3 and back to 0; the line style below runs 0, 1, 2 and back to 0.
        const int hook = (GetHook() + 1) % kHooks;
        options = static_cast<BYTE>((options & ~ExpressionRecord::kHookMask) | (hook << ExpressionRecord::kHookShift));
    } else {
        const int style = (GetLineStyle() + 1) % kLineStyles;
        options =
            static_cast<BYTE>((options & ~ExpressionRecord::kStyleMask) | (style << ExpressionRecord::kStyleShift));
    }
    SetOptions(options);
    Invalidate();
    CBarItem::EndDrag(state);
}
