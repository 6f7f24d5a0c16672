// Raw notes drawn as one bar per head from play start to play end, the head and accidental hit tests that notes
// share, the chord items' own marks, and dragging a head.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CPartBoxes.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "foundation/Geometry.h"
#include "foundation/ModifierKeys.h"
#include "items/CNoteMark.h"
#include "items/CRawNote.h"
#include "items/HeadShape.h"
#include "items/ItemShared.h"
#include "items/StaffScope.h"
#include "items/TextRecord.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ItemEditing.h"

namespace {

// Largest tick a signed 16-bit time can hold. Head ends are capped here before they are narrowed.
constexpr int kMaxTime = 32767;
// Plain accidentals take glyphs 33 to 37 for codes 1 to 5, the parenthesised ones 38 to 42, so the
// two runs must stay five apart.
constexpr int kFirstAccidentalGlyph = 33;
constexpr int kFirstCautionaryGlyph = 38;
constexpr int kFirstTrillAccidental = 43;
// Head shape values at which the ctrl-drag in DragMove stops stepping down or up.
constexpr int kFretLow = 33;
constexpr int kFretHigh = 57;
constexpr int kJazzPlop = 80;
constexpr int kPlopGlyph = 218;

using CurrentStaff::Space;
using CurrentStaff::Units;

// Maps a time in the current bar to a pixel x by way of the bar's position scale. TimeToPos is
// given a 16-bit time, so ticks are clamped first: 40000 becomes 32767 instead of wrapping to a
// negative time. Without a bar the answer is 0.
int32_t TimeX(int32_t ticks)
{
    const CBar* bar = Current().bar;
    if (bar == nullptr) {
        return 0;
    }
    const int16_t t = static_cast<int16_t>(std::clamp<int32_t>(ticks, -32768, kMaxTime));
    return bar->PosToX(bar->TimeToPos(t));
}

// Selection colour belongs to the screen, so printing turns it off, as does a drawing state that
// suppresses it.
bool Highlighting()
{
    return !GetDrawFlags().printing && !GetItemDrawState().HighlightSuppressed();
}

// The accidental glyph of a code (1-5), cautionary ones five further on.
int AccidentalGlyph(int code, bool parens)
{
    // Code 2 gives 34 plain and 39 in parentheses. Callers must rule out code 0, which would land
    // on the glyph before the run.
    return (parens ? kFirstCautionaryGlyph : kFirstAccidentalGlyph) + code - 1;
}

} // namespace

/// Drawing

void CRawNote::DrawShape()
{
    CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    // The bar is 2h + 1 pixels high, so it is centred on the line: a scaled thickness of 3 gives h
    // = 1 and 3 pixels, 4 gives h = 2 and 5 pixels. The minimum of 1 keeps a bar visible at small
    // views.
    const int t = std::max(1, static_cast<int>(ScaleToView(3)));
    const int h = t / 2;
    GetItemDrawState().x = GetItemX();
    for (int i = 0; i < GetHeadCount(); ++i) {
        const BYTE* head = GetHead(i);
        // The start offset is signed, so a head may sound before or after the note's written time.
        const int32_t start = GetSignedTime() + LoadI16(head + HeadRecord::kStartOffset);
        // The play length is a 32-bit value, so the sum is made in 64 bits and capped before it is
        // cast back. A start of 32000 with a length of 2000 ends at 32767.
        const int64_t end =
            std::min<int64_t>(static_cast<int64_t>(start) + LoadI32(head + HeadRecord::kPlayLength), kMaxTime);
        // Lasts for the rest of this pass through the loop, so a head moved to a neighbouring
        // staff gets its line height from that staff and the next head starts again from the
        // note's own.
        StaffScope scope(StaffAtOffset(GetHeadStaffOffset(i)));
        const int line = GetHeadLine(i);
        const int32_t y = LineY(line);
        const int32_t x1 = TimeX(start);
        const int32_t x2 = TimeX(static_cast<int32_t>(end));
        if (GetHeadAccidental(i) != 0 && IsHeadAccidentalShown(i)) {
            // The tag covers what is drawn while it lives, and that is how a measuring pass knows
            // which box the ink belongs to. The braces end it before the ledger lines and the head
            // are drawn under their own tags.
            InkPart part(CPartBoxes::kAccidental, i);
            DrawAccidental(x1, y, i);
        }
        if (c.staff->ShowsLedgerLines()) {
            InkPart part(CPartBoxes::kLedgers, i);
            c.staff->DrawLedgerLines(x1, line);
        }
        const bool selected = IsHeadSelected(i) && Highlighting();
        InkPart part(CPartBoxes::kHead, i);
        // The extra pixel on the right keeps a bar visible when its start and end fall on the same
        // x.
        artist->FillRectColor(RECT { x1, y - h, x2 + 1, y + h + 1 }, selected ? 2 : 1);
    }
}

// Places the glyph so that its right edge lies just left of x, pushed further out by the head's
// stored distance. Codes outside 1 to 5 have no glyph here and draw nothing.
void CRawNote::DrawAccidental(int32_t x, int32_t y, int head)
{
    CArtist* artist = Current().artist;
    const int code = GetHeadAccidental(head);
    if (artist == nullptr || code < 1 || code > 5) {
        return;
    }
    const int distance = GetHeadAccDistance(head);
    if (distance != 0) {
        // One step of distance is 5/120 of a staff space, so a distance of 24 moves the accidental
        // out by one whole space.
        int32_t shift = Units(5 * distance);
        // The head's own scale wins. A zero there falls back to the item's scale, and a zero in
        // both leaves the shift at full size. HeadAccidentalReach uses the same order, and the two
        // must agree or the reserved room will not match the drawing.
        const int headPercent = LoadU8(GetHead(head) + HeadRecord::kScale);
        const int percent = headPercent != 0 ? headPercent : LoadU8(Rec() + ItemRecord::kScale);
        if (percent != 0) {
            shift = shift * percent / 100;
        }
        x -= shift;
    }
    const int glyph = AccidentalGlyph(code, IsHeadAccidentalInParens(head));
    // A gap of at least one pixel keeps the accidental from touching what is drawn at x.
    const int pen = std::max(1, static_cast<int>(ScaleToView(1)));
    artist->DrawSymbol(x - pen - artist->GetSymbolWidth(glyph), y, glyph);
}

namespace {

// The reach of head i's accidental left of the note in 1/120 staff space, 0 when it shows none.
int32_t HeadAccidentalReach(const CRawNote& note, int i)
{
    if (note.GetHeadAccidental(i) == 0 || !note.IsHeadAccidentalShown(i)) {
        return 0;
    }
    // Distance and glyph width are added in 1/120 space and then scaled together. A plain sharp at
    // distance 4 reaches 5 * 4 + 120 = 140, or 105 at 75 percent. As the width is at least 120, a
    // shown accidental gives more than 0 even at 1 percent, so callers can read 0 as "none".
    int32_t reach = 5 * note.GetHeadAccDistance(i) +
                    CRawNote::AccidentalWidth(note.GetHeadAccidental(i), note.IsHeadAccidentalInParens(i));
    const int headPercent = LoadU8(note.GetHead(i) + HeadRecord::kScale);
    const int percent = headPercent != 0 ? headPercent : LoadU8(note.Rec() + ItemRecord::kScale);
    if (percent != 0) {
        reach = reach * percent / 100;
    }
    return reach;
}

} // namespace

// An unknown code gets one staff space, the same as the minimum for known ones. A plain natural is
// 81 wide in the table but answers 120.
int32_t CRawNote::AccidentalWidth(int code, bool parens)
{
    // The music font's accidentals at full size (sharp, flat, natural, double sharp, double flat), plain and in
    // parentheses. A space at least: the spacing of common accidentals was built on that.
    static constexpr int32_t kPlain[] = { 120, 108, 81, 120, 198 };
    static constexpr int32_t kInParens[] = { 255, 244, 120, 120, 334 };
    if (code < 1 || code > 5) {
        return 120;
    }
    return std::max<int32_t>(120, (parens ? kInParens : kPlain)[code - 1]);
}

// Takes the maximum and not the sum: each head's reach already includes its own distance from the
// note, so accidentals set in several columns are covered by the farthest one.
int32_t CRawNote::GetAccidentalReach() const
{
    int32_t largest = 0;
    for (int i = 0; i < GetHeadCount(); ++i) {
        largest = std::max(largest, HeadAccidentalReach(*this, i));
    }
    return largest;
}

int32_t CRawNote::GetAccidentalExtent(bool withAccidentals)
{
    int32_t largest = 0;
    for (int i = 0; i < GetHeadCount(); ++i) {
        int32_t reach = 0;
        // A shown accidental decides the head's reach by itself. The head's side is looked at when
        // there is none or when accidentals were not asked for.
        if (withAccidentals && HeadAccidentalReach(*this, i) != 0) {
            reach = HeadAccidentalReach(*this, i);
        } else if (GetHeadSide(i) < 0) {
            reach = -GetHeadSide(i);
        }
        largest = std::max(largest, reach);
    }
    // The comparison runs in 1/120 space, and the conversion to pixels comes once at the end, so
    // rounding cannot change which head wins.
    return largest == 0 ? 0 : Units(largest);
}

// Builds the box from play times and staff lines, without drawing. A part number picks one head,
// kWholeItemPart joins them all. Returns 0 with an empty rectangle when no bar or staff is current
// or no head matches.
int CRawNote::GetPartRect(CRect* rect, int16_t part)
{
    if (rect == nullptr) {
        return 0;
    }
    rect->SetRectEmpty();
    PrepareDraw();
    if (Current().bar == nullptr || Current().staff == nullptr) {
        return 0;
    }
    bool any = false;
    for (int i = 0; i < GetHeadCount(); ++i) {
        if (part != kWholeItemPart && part != i) {
            continue;
        }
        const BYTE* head = GetHead(i);
        const int32_t start = GetSignedTime() + LoadI16(head + HeadRecord::kStartOffset);
        const int64_t end =
            std::min<int64_t>(static_cast<int64_t>(start) + LoadI32(head + HeadRecord::kPlayLength), kMaxTime);
        StaffScope scope(StaffAtOffset(GetHeadStaffOffset(i)));
        const int32_t left = TimeX(start);
        int32_t right = TimeX(static_cast<int32_t>(end));
        // Windows treats a rectangle without width as empty, and UnionRect leaves empty ones out.
        // Two pixels keep a head of no visible length in the union and open to intersection.
        if (right == left) {
            right = left + 2;
        }
        // The box is one staff space high, centred on the head's line, and does not follow the
        // thickness DrawShape gives the bar.
        const int32_t top = LineY(GetHeadLine(i)) - Space() / 2;
        const CRect r(left, top, right, top + Space());
        if (!any) {
            *rect = r;
            any = true;
        } else {
            rect->UnionRect(rect, &r);
        }
    }
    return any ? 1 : 0;
}

CRect CRawNote::GetPartInk(CPartBoxes::Kind kind, int index)
{
    // MeasureParts takes no argument, so the box object has to exist before the call for the pass
    // to record into it. Keep these two lines in this order, here and in the hit tests.
    CPartBoxes boxes;
    MeasureParts();
    return boxes.Get(kind, index);
}

// Runs a measuring pass of its own. A caller that already has boxes, such as HitTest, should use
// the other overload and spare the second pass.
BOOL CRawNote::HitTestHeads(int32_t x, int32_t y)
{
    CPartBoxes boxes;
    MeasureParts();
    return HitTestHeads(boxes, x, y);
}

BOOL CRawNote::HitTestHeads(const CPartBoxes& boxes, int32_t x, int32_t y)
{
    // A head and its accidental are hit where the note inks them: the boxes come from drawing it.
    const CPoint point(x, y);
    // The lowest index wins where boxes overlap, and a head is tried before its own accidental.
    // The accidental of head 0 therefore comes before head 1.
    for (int i = 0; i < GetHeadCount(); ++i) {
        // Skips the hidden head's accidental as well, even if that is drawn.
        if (IsHeadHidden(i)) {
            continue;
        }
        if (boxes.Get(CPartBoxes::kHead, i).PtInRect(point)) {
            // The recorded index and tool are what NewDragTask and BeginDrag later read from the
            // hit state to choose what is dragged.
            RecordHit(static_cast<int16_t>(i), PaletteTool::kNotes);
            return TRUE;
        }
        if (boxes.Get(CPartBoxes::kAccidental, i).PtInRect(point)) {
            RecordHit(static_cast<int16_t>(i), PaletteTool::kAccidentals);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CRawNote::HitTest(int32_t x, int32_t y)
{
    // An item that may not be selected can still be hit while it is already selected.
    if (!IsSelectable() && !IsSelected(kWholeItemPart)) {
        return FALSE;
    }
    CPartBoxes boxes;
    MeasureParts();
    // One measuring pass serves both tests. Heads come first, so a mark lying over a head does not
    // take its click.
    return HitTestHeads(boxes, x, y) || HitTestMarks(boxes, x, y) ? TRUE : FALSE;
}

// More than a test: each head that touches the marquee gets its selected bit set, and the others
// keep the state they had. The caller must clear an old selection itself.
BOOL CRawNote::IntersectsRect(const RECT* marquee)
{
    if (marquee == nullptr) {
        return FALSE;
    }
    bool any = false;
    for (int i = 0; i < GetHeadCount(); ++i) {
        CRect r;
        GetPartRect(&r, static_cast<int16_t>(i));
        // A head whose end lies left of its start gives a reversed rectangle, which would never
        // intersect until its sides are put in order.
        r.NormalizeRect();
        CRect common;
        if (common.IntersectRect(&r, marquee)) {
            BYTE* shape = GetHead(i) + HeadRecord::kShape;
            StoreU8(shape, LoadU8(shape) | HeadRecord::kSelected);
            any = true;
        }
    }
    return any ? TRUE : FALSE;
}

/// The chord items' marks

void CRawNote::DrawMark(int32_t x, BYTE* mark)
{
    CurrentContext& c = Current();
    CArtist* artist = c.artist;
    const int n = GetHeadCount();
    if (artist == nullptr || mark == nullptr || n == 0) {
        return;
    }
    CNoteMark m(mark);
    const int code = m.GetCode();
    if (CNoteMark::IsArpeggio(code)) {
        // The wavy line stands left of the widest accidental, so it does not cross the chord's
        // signs.
        const int32_t ax = x + Units(m.GetXOffset()) - GetAccidentalExtent(true);
        int first = 0;
        int last = n - 1;
        // Decides which end head takes which adjustment: with the stem up the last head gets the
        // top one and head 0 the bottom one, otherwise the reverse. The drawing order of the two
        // heights is settled later by min and max.
        if (IsStemUp()) {
            std::swap(first, last);
        }
        int32_t y1;
        int32_t y2;
        {
            // Each end is measured in its own head's staff, so an arpeggio can span two staves.
            // The block closes this scope before the next opens.
            StaffScope scope(StaffAtOffset(GetHeadStaffOffset(first)));
            y1 = LineY(GetPartLine(static_cast<int16_t>(first))) + Units(m.GetWord(MarkRecord::kArpeggioTop));
        }
        {
            StaffScope scope(StaffAtOffset(GetHeadStaffOffset(last)));
            y2 = LineY(GetPartLine(static_cast<int16_t>(last)) + 1) + Units(m.GetWord(MarkRecord::kArpeggioBottom));
        }
        artist->DrawGlissando(ax, std::min(y1, y2), ax, std::max(y1, y2), CArtist::kTrillSegment);
        return;
    }
    // From here to the return, the base class call included, marks are placed in the staff of head
    // 0.
    StaffScope scope(StaffAtOffset(GetHeadStaffOffset(0)));
    if (CNoteMark::IsTrill(code)) {
        const CPoint p = CalcMarkPos(x, mark);
        MarkDesc desc;
        GetMarkDesc(code, &desc);
        // A trill section carries on with its wavy line alone and shows no sign.
        if (code != CNoteMark::kTrillSection) {
            artist->DrawSymbol(p.x, p.y, desc.above);
        }
        const bool extended = (m.GetFlags() & MarkRecord::kContinues) != 0;
        const int acc = (m.GetFlags() & MarkRecord::kTrillAccMask) >> MarkRecord::kTrillAccShift;
        const int glyphWidth = artist->GetSymbolWidth(desc.above);
        int32_t lineStart = p.x;
        if (acc != 0) {
            const int accGlyph = kFirstTrillAccidental + acc - 1;
            // Without a line the accidental is centred over the sign, two and a half spaces up: a
            // sign 20 wide and an accidental 8 wide put it at p.x + 10 - 4. With a line it goes
            // beside the sign instead.
            if (!extended) {
                artist->DrawSymbol(p.x + glyphWidth / 2 - artist->GetSymbolWidth(accGlyph) / 2, p.y - 5 * Space() / 2,
                                   accGlyph);
            } else {
                const int32_t ax = p.x + glyphWidth + Space() / 2;
                artist->DrawSymbol(ax, p.y - Space() / 2, accGlyph);
                lineStart = ax - Space();
            }
        }
        if (extended) {
            const int32_t sx = lineStart + Units(m.GetWord(MarkRecord::kTrillEndX));
            const int32_t sy = p.y + Units(m.GetWord(MarkRecord::kTrillEndY));
            const int wave = std::max(1, artist->GetSymbolWidth(CArtist::kTrillSegment));
            // Without a current line this limit leaves ex equal to sx after the clamp below, so no
            // wave is drawn.
            int32_t systemRight = sx + wave;
            if (c.line != nullptr) {
                RECT r;
                c.line->GetLineRect(r);
                systemRight = r.right;
            }
            int32_t ex = systemRight;
            const int endBar = m.GetWord(MarkRecord::kTrillEndBar);
            if (c.bar != nullptr && c.line != nullptr) {
                // The end bar is stored as a count of bars from this one. With a system that
                // starts at bar 8 and has 4 bars, an end in bar 11 is drawn to its position, while
                // one in bar 12 runs to the system's right edge.
                const int barIndex = static_cast<int16_t>(c.bar->GetLink()) + endBar;
                if (barIndex < c.line->GetFirstBar() + c.line->GetBarCount()) {
                    ex = c.bar->SpanPosToX(endBar, static_cast<uint16_t>(m.GetWord(MarkRecord::kTrillEndPos)), 0);
                }
            }
            // The wave is at least one segment long, but the system's edge has the last word. With
            // sx 100, a segment of 10 and the edge at 105, ex becomes 95, and the test that
            // follows drops the wave.
            ex = std::min(std::max(ex, sx + wave), systemRight - wave);
            if (ex > sx) {
                artist->DrawGlissando(sx, sy, ex, sy, CArtist::kTrillSegment);
            }
        }
        return;
    }
    if (CNoteMark::IsJazzLine(code)) {
        const CPoint p = CalcMarkPos(x, mark);
        // Codes 70 to 72 start left of the accidentals as well. The other jazz lines clear just
        // the heads left of the stem.
        const bool withAcc = code >= 70 && code <= 72;
        const int32_t sx = p.x - GetAccidentalExtent(withAcc);
        const int32_t sy = p.y;
        const int32_t ex = sx + Units(m.GetWord(MarkRecord::kJazzEndX));
        const int32_t ey = sy + Units(m.GetWord(MarkRecord::kJazzEndY));
        const int style = LoadU8(mark + MarkRecord::kJazzStyle);
        // The plop halves the font size below, so the font is put back after the line whatever the
        // style. A new style must not return before that.
        const FontSpec saved = artist->GetFontSpec();
        int32_t lx = sx;
        int32_t ly = sy;
        // The plop draws its symbol first, then starts its line half a space lower and, when the
        // end lies to the right, from the middle of the symbol.
        if (code == kJazzPlop) {
            artist->DrawSymbol(sx, sy, kPlopGlyph);
            ly += Space() / 2;
            if (ex > sx) {
                lx += artist->GetSymbolWidth(kPlopGlyph) / 2;
            }
            artist->SetFontSize(saved.size / 2);
        }
        if (style == 0) {
            // The control points sit a quarter of the way in from both ends: a line from 0 to 40
            // has them at 10 and 30. Code 70 puts both at the end's height, so it levels out
            // there; the others leave the start level and bend towards the end.
            const int32_t quarter = (ex - lx) / 4;
            const int32_t cy = code == 70 ? ey : ly;
            const POINT pts[4] = { { lx, ly }, { lx + quarter, cy }, { ex - quarter, cy }, { ex, ey } };
            artist->DrawCurve(pts, static_cast<int>(ScaleToView(15)), false, 0);
        } else if (style == 1) {
            artist->DrawThickLine(lx, ly, ex, ey, 10);
        } else {
            artist->DrawGlissando(lx, ly, ex, ey, SymbolCharCode(style - 2));
        }
        artist->SetFontSpec(saved);
        return;
    }
    // On a trill this flag means a wavy line, and those have returned by now. On what is left it
    // means a mark shared with the next note.
    if ((m.GetFlags() & MarkRecord::kContinues) && !CNoteMark::IsTrill(code)) {
        // A tremolo between this note and the next of its voice: midway between the two.
        MarkDesc desc;
        GetMarkDesc(code, &desc);
        const int glyph = m.IsFlipped() ? desc.below : desc.above;
        const CPoint p = CalcMarkPos(x, mark);
        // Stays at the mark's own x when the voice has no later note or rest in this measure.
        int32_t nextX = p.x;
        CTrkBar* bar = c.trkBar;
        if (bar != nullptr && bar->GetItemBuffer() != nullptr && c.bar != nullptr) {
            for (CBarItem* rec = bar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
                 rec = bar->NextRecord(rec)) {
                // The position must be strictly later, so items at the same place and other voices
                // are passed over. A rest counts as the partner too.
                if (rec != this && !rec->IsRemoved() && rec->IsNoteOrRest() && rec->GetVoice() == GetVoice() &&
                    rec->GetPos() > GetPos()) {
                    nextX = c.bar->PosToX(rec->GetPos());
                    break;
                }
            }
        }
        artist->DrawSymbol((p.x + nextX) / 2 - artist->GetSymbolWidth(glyph) / 4, p.y, glyph);
        return;
    }
    CRawHead::DrawMark(x, mark);
}

void CRawNote::GetMarkRect(int16_t i, CRect* rect)
{
    if (rect == nullptr) {
        return;
    }
    rect->SetRectEmpty();
    if (i < 0 || i >= GetMarkCount()) {
        return;
    }
    PrepareDraw();
    CurrentContext& c = Current();
    CArtist* artist = c.artist;
    BYTE* mark = GetMark(i);
    CNoteMark m(mark);
    const int code = m.GetCode();
    const int32_t x = GetItemX();
    MarkDesc desc;
    GetMarkDesc(code, &desc);
    // The head count matters: with no heads the last index would be -1.
    if (CNoteMark::IsArpeggio(code) && GetHeadCount() > 0) {
        const int32_t ax = x + Units(m.GetXOffset()) - GetAccidentalExtent(true);
        const int first = IsStemUp() ? GetHeadCount() - 1 : 0;
        const int last = IsStemUp() ? 0 : GetHeadCount() - 1;
        const int32_t y1 = LineY(GetPartLine(static_cast<int16_t>(first))) + Units(m.GetWord(MarkRecord::kArpeggioTop));
        const int32_t y2 =
            LineY(GetPartLine(static_cast<int16_t>(last)) + 1) + Units(m.GetWord(MarkRecord::kArpeggioBottom));
        const int w = artist != nullptr ? artist->GetSymbolWidth(CArtist::kTrillSegment) : 0;
        rect->SetRect(ax, std::min(y1, y2), ax + w, std::max(y1, y2));
        return;
    }
    if (CNoteMark::IsJazzLine(code)) {
        const CPoint p = CalcMarkPos(x, mark);
        const int32_t sx = p.x - GetAccidentalExtent(code >= 70 && code <= 72);
        CRect r(sx, p.y, sx + Units(m.GetWord(MarkRecord::kJazzEndX)), p.y + Units(m.GetWord(MarkRecord::kJazzEndY)));
        // The end offsets are signed, so a line that runs up or to the left gives reversed sides.
        r.NormalizeRect();
        const CStaff* staff = c.staff;
        // A quarter space at least, or one pixel without a staff, so that a level line still has a
        // box with some height.
        const int32_t up = std::max<int32_t>(staff ? staff->QuarterSpacesToPixels(desc.ascent) : 0,
                                             staff ? staff->QuarterSpacesToPixels(1) : 1);
        const int32_t down = std::max<int32_t>(staff ? staff->QuarterSpacesToPixels(desc.descent) : 0,
                                               staff ? staff->QuarterSpacesToPixels(1) : 1);
        rect->SetRect(r.left, r.top - up, r.right, r.bottom + down);
        return;
    }
    if ((code == CNoteMark::kFingeringLetter || code == CNoteMark::kTextMark) && artist != nullptr) {
        // The mark's own font must be selected before its character is measured, and the push
        // needs its pop before the return, or later drawing would inherit this font.
        artist->PushFont();
        BYTE spec[FontSpecRecord::kSize] {};
        const FontSpec f = m.GetFont();
        StoreI16(spec + FontSpecRecord::kNumber, f.face);
        StoreI16(spec + FontSpecRecord::kPoints, f.size);
        StoreU8(spec + FontSpecRecord::kStyle, f.style);
        SelectFont(spec);
        const CPoint p = CalcMarkPos(x, mark);
        const FontMetrics fm = artist->GetCharMetrics(static_cast<BYTE>(m.GetWord(MarkRecord::kChar)));
        rect->SetRect(p.x, p.y - fm.ascent, p.x + fm.width, p.y + fm.descent);
        artist->PopFont();
        return;
    }
    // The base supplies the box of the sign. For an extended trill the right side is then
    // stretched by the same end-bar rule that DrawMark uses.
    CRawHead::GetMarkRect(i, rect);
    if (CNoteMark::IsTrill(code) && (m.GetFlags() & MarkRecord::kContinues) && c.bar != nullptr) {
        const int endBar = m.GetWord(MarkRecord::kTrillEndBar);
        int32_t ex = rect->right;
        if (c.line != nullptr) {
            RECT system;
            c.line->GetLineRect(system);
            ex = system.right;
            if (static_cast<int16_t>(c.bar->GetLink()) + endBar < c.line->GetFirstBar() + c.line->GetBarCount()) {
                ex = c.bar->SpanPosToX(endBar, static_cast<uint16_t>(m.GetWord(MarkRecord::kTrillEndPos)), 0);
            }
        }
        // The maximum keeps the sign's own width when the line ends before it.
        rect->right = std::max<LONG>(rect->right, ex);
    }
}

/// Dragging a head

std::unique_ptr<CMouseTask> CRawNote::NewDragTask(int16_t part)
{
    const HitState& hit = GetHitState();
    // The argument and the recorded hit are both consulted, and either can ask for the accidental
    // or the mark. The stem is tried after those, so a tool match wins over it.
    if (part == PaletteTool::kAccidentals || hit.tool == PaletteTool::kAccidentals) {
        return MakeDragTask(DragTaskKind::kAccidental);
    }
    if (part == PaletteTool::kOrnaments || hit.tool == PaletteTool::kOrnaments) {
        return MakeDragTask(DragTaskKind::kMark);
    }
    if (hit.part == kStemPart) {
        return MakeDragTask(DragTaskKind::kStem);
    }
    return MakeDragTask(DragTaskKind::kNote);
}

void CRawNote::BeginDrag(CDragState* state)
{
    const HitState& hit = GetHitState();
    // The value -2 means the press was not on a head. DragMove and EndDrag ignore negative
    // indexes, so such a drag neither moves a head nor sounds a note.
    const int16_t head = hit.tool == PaletteTool::kNotes && hit.part >= 0 && hit.part < GetHeadCount() ? hit.part : -2;
    if (state != nullptr) {
        state->savedPos = GetPos();
        state->savedLine = GetLine();
        state->hitHead = head;
    }
    CTrack* track = Current().track;
    if (head >= 0 && track != nullptr && GetPreferences().GetPlayNotes()) {
        track->PlayNote(GetHeadKey(head), LoadU8(GetHead(head) + HeadRecord::kVelocity), GetVoice(), false);
    }
}

void CRawNote::DragMove(CDragState* state)
{
    if (state == nullptr || state->hitHead < 0 || state->hitHead >= GetHeadCount()) {
        return;
    }
    const int16_t head = state->hitHead;
    if ((GetNoteFlags() & NoteRecord::kFretHeads) && GetModifierKeys().ctrl) {
        BYTE* shape = GetHead(head) + HeadRecord::kShape;
        const int current = GetHeadShape(head);
        // The bounds stop a step, never move a head already outside them: fret 0 stays fret 0 until raised.
        int moved = current;
        // Moves one step per call, however large dy is: shape 40 with dy -3 becomes 41.
        if (state->dy < 0 && current < kFretHigh) {
            moved = current + 1;
        } else if (state->dy > 0 && current > kFretLow) {
            moved = current - 1;
        }
        StoreHeadShape(shape, moved);
        return;
    }
    CTrack* track = Current().track;
    const bool play = track != nullptr && GetPreferences().GetPlayNotes();
    const bool chromatic = GetPreferences().GetDragChromatically();
    // Walks one step at a time so that MoveHeadTo applies its limits to each. The counter advances
    // even when the head could not move, which is what ends the loop at the edge of the range.
    // From step 0 to target -2 there are two upward moves.
    while (state->step != state->targetStep) {
        const int direction = state->targetStep > state->step ? 1 : -1;
        const int before = GetHeadKey(head);
        MoveHeadTo(head, state->clef, state->key, direction < 0 ? TRUE : FALSE, chromatic ? TRUE : FALSE);
        state->step = static_cast<int16_t>(state->step + direction);
        // Sounds a note when the pitch really changed, releasing the old one with velocity 0 first
        // so that it does not hang.
        if (play && GetHeadKey(head) != before) {
            track->PlayNote(before, 0, GetVoice(), false);
            track->PlayNote(GetHeadKey(head), LoadU8(GetHead(head) + HeadRecord::kVelocity), GetVoice(), false);
        }
    }
}

void CRawNote::EndDrag(CDragState* state)
{
    CTrack* track = Current().track;
    if (state != nullptr && state->hitHead >= 0 && state->hitHead < GetHeadCount() && track != nullptr &&
        GetPreferences().GetPlayNotes()) {
        // DragMove may have changed the pitch since the press, so the release uses the head's key
        // as it is now, which is the one still sounding.
        track->PlayNote(GetHeadKey(state->hitHead), 0, GetVoice(), false);
    }
}

void CRawNote::MoveBy(int16_t dx, int16_t dy)
{
    // Just the sign of dy counts: a change of 5 transposes by one, the same as a change of 1.
    if (dy != 0) {
        Transpose(static_cast<int16_t>(dy > 0 ? 1 : -1), 2);
    }
    const CBar* bar = Current().bar;
    if (dx != 0 && bar != nullptr) {
        // Beams and tuplets are marked before the move, while the note still stands where they
        // start or end.
        MarkAttachedForLayout();
        MoveToPos(static_cast<uint16_t>(bar->StepPosToNextX(static_cast<int16_t>(GetPos()), dx > 0 ? 1 : -1)));
    }
}
