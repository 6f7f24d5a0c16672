// Notes drawn on the page: heads of every shape, dots, accidentals, ledger lines, stems, flags, grace slashes,
// fret numbers and parentheses; their rectangles and hit tests.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CPartBoxes.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "items/CNote.h"
#include "items/HeadShape.h"
#include "items/ItemShared.h"
#include "items/StaffScope.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"

namespace {

// Symbol codes handed to the artist's width and drawing calls. GetHeadGlyph answers only the
// filled head for a head shape that has no glyph of its own, so every head can be measured.
constexpr int kDoubleWholeHead = 64;
constexpr int kWholeHead = 65;
constexpr int kHalfHead = 124;
constexpr int kFilledHead = 116;
constexpr int kDot = 199;
constexpr int kGraceSlash = 111;
// DrawFlag adds the value code to these bases, so the first flagged value, 4, gives 73 for an up
// stem and 89 for a down stem. The two runs must stay in value order.
constexpr int kUpFlagBase = 69;
constexpr int kDownFlagBase = 85;
constexpr int kParenLeft = 252;
constexpr int kParenRight = 253;
constexpr int kBigParenLeft = 254;
constexpr int kBigParenRight = 255;
constexpr int kNoteDrawGrey = 7;
constexpr int kHighlight = 2;


using CurrentStaff::Space;
using CurrentStaff::Units;

// The note's head and stem widths in the drawing metrics while it draws (placement codes read them there).
class MetricsScope {
public:
    // The old metrics are copied before the two widths are overwritten, so the order of
    // initializer and body matters. The destructor puts back those two widths only; other metrics
    // changed during the scope keep their new values.
    MetricsScope(int16_t head, int16_t stem) : m_saved(GetDrawMetrics())
    {
        GetDrawMetrics().headWidth = head;
        GetDrawMetrics().stemWidth = stem;
    }
    ~MetricsScope()
    {
        GetDrawMetrics().headWidth = m_saved.headWidth;
        GetDrawMetrics().stemWidth = m_saved.stemWidth;
    }
    // A copy would put the saved widths back a second time, at the end of its own life, so copying
    // is ruled out.
    MetricsScope(const MetricsScope&) = delete;
    MetricsScope& operator=(const MetricsScope&) = delete;

private:
    DrawMetrics m_saved;
};

CArtist* NoteDrawArtist()
{
    return Current().artist;
}

// A percent of 0 means that no size was set, so the value passes unchanged rather than shrinking
// to nothing. Division drops the fraction: 15 at 75 percent gives 11.
int32_t Scaled(int32_t value, int percent)
{
    return percent != 0 ? value * percent / 100 : value;
}

// The highlight is left out of print and while a drag is in progress, and can also be suppressed
// by the draw state. DrawHead and DrawFretNumber both ask here, so ordinary heads and fret numbers
// follow the same rule.
bool SelectionShown()
{
    return !GetDrawFlags().printing && !GetItemDrawState().dragInProgress && !GetItemDrawState().HighlightSuppressed();
}

// The tablature (fret-number) font: the "Tablature" text style, Times New Roman 9 until one is chosen.
FontSpec TablatureFont()
{
    FontSpec f = GetPreferences().GetTextStyleFont(CPreferences::kTablatureStyle);
    if (f.size <= 0) {
        f = FontSpec { GetDefaultFonts().text.face, 9, 0, 0 };
    }
    return f;
}

void SelectTablatureFont(int headPercent)
{
    const FontSpec f = TablatureFont();
    const CStaff* staff = Current().staff;
    // The style's size follows the view only when a staff is current. A small percent can round to
    // zero (9 at 10 percent), so the size passed on is at least 1.
    const int size = Scaled(staff != nullptr ? staff->ScaleToView(f.size) : f.size, headPercent);
    NoteDrawArtist()->SetFont(f.face, std::max(1, size), f.style);
}

} // namespace

// Run this before anything that reads the artist's head and stem widths or the x in the item draw
// state: DrawDots, GetStemPoints and DrawParentheses take x from there instead of working it out.
// Without an artist or staff the widths stay as they were, but x is still stored.
int32_t CNote::PrepareMetrics()
{
    CArtist* artist = NoteDrawArtist();
    const CStaff* staff = Current().staff;
    if (artist != nullptr && staff != nullptr) {
        const int thickness = LoadI16(GetCurrentEngraving() + EngravingRecord::kNoteSize);
        artist->CalcNoteMetrics(nullptr, nullptr, thickness, IsGrace() ? 0 : staff->GetPenWidth());
    }
    const int32_t x = GetItemX();
    GetItemDrawState().x = x;
    return x;
}

// Fret numbers, tablature stems and tablature flags all take their half-space shift from this one
// value, which keeps them in line with each other. It answers 0 without a staff, and the current
// staff's space when there is no line, no earlier track or no staff found for it.
int32_t CNote::PreviousSpace()
{
    const CurrentContext& c = Current();
    if (c.staff == nullptr) {
        return 0;
    }
    if (c.line != nullptr && c.staff->GetTrack() > 0) {
        if (const CStaff* previous = c.line->GetStaff(c.staff->GetTrack() - 1)) {
            return previous->GetSpace();
        }
    }
    return c.staff->GetSpace();
}

int CNote::GetHeadGlyph(int head)
{
    const HeadShape* shape = FindHeadShape(GetHeadShape(head));
    if (shape == nullptr) {
        // Shapes without a glyph of their own (24-31, 58-63) and fret numbers measure as the filled head.
        return kFilledHead;
    }
    // Shapes drawn by value pick their glyph from the value code, but a grace note takes the
    // filled head whatever its value. The remaining shapes have one glyph for each stem direction,
    // so turning the stem can change the head's width as well.
    if (shape->byValue) {
        if (IsGrace()) {
            return kFilledHead;
        }
        switch (GetValueCode()) {
        case 0:
            return kDoubleWholeHead;
        case 1:
            return kWholeHead;
        case 2:
            return kHalfHead;
        default:
            return kFilledHead;
        }
    }
    return IsStemUp() ? shape->glyphUp : shape->glyphDown;
}

void CNote::DrawShape()
{
    CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.bar == nullptr || c.staff == nullptr || GetHeadCount() == 0) {
        return;
    }
    // The metrics must be prepared first: the scope on the next line takes its widths from the
    // artist, which has just worked them out for this note's size.
    const int32_t x = PrepareMetrics();
    MetricsScope metrics(artist->GetHeadWidth(), artist->GetStemWidth());
    const BYTE shape = LoadU8(Rec() + NoteRecord::kShape);
    // A beamed note gets its stem from the beam, so drawing one here would double it. Value codes
    // 0 and 1, the double whole and the whole, have no stem, and hiding the rhythm hides stem and
    // flag together.
    const bool stemWanted =
        !(shape & NoteRecord::kBeamed) && !(GetNoteFlags() & NoteRecord::kRhythmHidden) && GetValueCode() > 1;
    auto stemAndFlag = [&] {
        if (stemWanted) {
            DrawStem();
            if (GetValueCode() > 3) {
                DrawFlag(x);
            }
        }
    };
    // One visible head of the default shape on its own staff needs no change of staff and no
    // hidden-head colour, so it skips the loop below.
    if (GetHeadCount() == 1 && GetHeadShape(0) == 0 && !IsHeadHidden(0) && GetHeadStaffOffset(0) == 0) {
        DrawHead(x, 0);
        stemAndFlag();
    } else {
        CStaff* own = c.staff;
        const FontSpec saved = artist->GetFontSpec();
        const bool showHidden = c.doc != nullptr && c.doc->GetShowHidden() && !GetDrawFlags().printing;
        for (int h = 0; h < GetHeadCount(); ++h) {
            // The head may be shown on another staff. That staff is made current while the head is
            // drawn, so line positions and ledger lines come from it, and the note's own staff is
            // put back at the end of each pass.
            CStaff* display = StaffAtOffset(GetHeadStaffOffset(h));
            c.staff = display;
            const int headPercent = LoadU8(GetHead(h) + HeadRecord::kScale);
            bool changed = false;
            // A head's own size is a percentage of the pen width of the staff showing it: 40 at 75
            // percent gives 30. Without one, the font changes only when that staff's pen width
            // differs from the note's own staff.
            if (headPercent != 0) {
                artist->SetFontSize(display->GetPenWidth() * headPercent / 100);
                changed = true;
            } else if (display->GetPenWidth() != own->GetPenWidth()) {
                artist->SetFontSize(display->GetPenWidth());
                changed = true;
            }
            const bool hidden = IsHeadHidden(h);
            // A selected hidden head is drawn like a visible one, so that the selection can be
            // seen. Other hidden heads appear in grey, and only when the document shows hidden
            // items and is not being printed.
            if (!hidden || IsHeadSelected(h)) {
                DrawHead(x, h);
            } else if (showHidden) {
                artist->PushColor();
                artist->SetColor(kNoteDrawGrey);
                DrawHead(x, h);
                artist->PopColor();
            }
            // Stem and flag are drawn with head 0, while its staff and font size are still in
            // force. This happens even when head 0 itself is hidden.
            if (h == 0) {
                stemAndFlag();
            }
            if (changed) {
                artist->SetFontSpec(saved);
            }
            c.staff = own;
            if (IsFixedLine()) {
                break;
            }
        }
    }
    if (GetMarkCount() > 0) {
        DrawMarks();
    }
    for (int h = 0; h < GetHeadCount(); ++h) {
        // One marked head is enough to call DrawParentheses, which walks all the heads itself.
        // Going on with the loop would draw the same parentheses again for each further marked
        // head.
        if (LoadU8(GetHead(h) + HeadRecord::kTies) & HeadRecord::kHeadParens) {
            InkPart part(CPartBoxes::kParens);
            DrawParentheses();
            break;
        }
    }
    artist->SetRoundHint(0);
}

void CNote::DrawHead(int32_t x, int head)
{
    CurrentContext& c = Current();
    CArtist* artist = c.artist;
    const int line = GetPartLine(static_cast<int16_t>(head));
    const int32_t y = LineY(line);
    GetItemDrawState().headY = y;
    if (IsTablature()) {
        DrawFretNumber(x, y, head);
        return;
    }
    // Positions from -5 to 5 need no ledger line; 6 and -6 are the first that do. A hidden head
    // gets none even when it is shown in grey.
    const bool ledgers =
        (line >= 6 || line <= -6) && c.staff->ShowsLedgerLines() && !IsFixedLine() && !IsHeadHidden(head);
    const bool highlight = IsSelected(static_cast<int16_t>(head)) && SelectionShown();
    // The highlight covers the dots, accidental and head drawn up to PopColor. Ledger lines come
    // after it and keep the normal colour.
    artist->PushColor();
    if (highlight) {
        artist->SetColor(kHighlight);
    }
    const int glyph = GetHeadGlyph(head);
    const int g = artist->GetSymbolWidth(glyph);
    const int hw = artist->GetHeadWidth();
    if (GetDots() != 0 && !(GetNoteFlags() & NoteRecord::kRhythmHidden)) {
        InkPart part(CPartBoxes::kDots, head);
        DrawDots(head);
    }
    const int side = GetHeadSide(head);
    const bool up = IsStemUp();
    int code;
    int32_t hx = x;
    int32_t anchor = x;
    // Whole and double whole heads can be wider than the note's head width, so they are centred on
    // it by moving left half the excess. With a glyph 16 wide and a head width of 10, d is 3: the
    // head moves 3 left and the accidental's anchor 1.
    if (GetValueCode() < 2) {
        const int d = (g - hw) / 2;
        anchor = x - d / 2;
        if (side == 0) {
            code = 1;
            hx = x - d;
        } else if (side < 0) {
            code = 0;
            hx = x - d;
        } else {
            code = 3;
        }
    } else if (!up) {
        code = side < 0 ? 0 : 1;
    } else {
        code = side == 0 ? 2 : 3;
    }
    if (GetHeadAccidental(head) != 0 && IsHeadAccidentalShown(head) && !IsFixedLine()) {
        // An up-stem head ends at the head width, so a narrower glyph starts further right. In a
        // scaled note the accidental follows it: a head width of 12 and a glyph of 9 move the
        // anchor 3 right.
        if (LoadU8(Rec() + ItemRecord::kScale) != 0 && up) {
            anchor += hw - g;
        }
        if (ledgers) {
            anchor -= 1;
        }
        InkPart part(CPartBoxes::kAccidental, head);
        DrawAccidental(anchor, y, head);
    }
    {
        InkPart part(CPartBoxes::kHead, head);
        artist->DrawNoteHead(hx, y, glyph, code);
    }
    artist->PopColor();
    if (ledgers) {
        InkPart part(CPartBoxes::kLedgers, head);
        // The lines must start where the glyph does: its own width left of hx for code 0, at hx
        // for 1, ending at the head width for 2, and one head width right for 3. For code 2 with
        // widths 12 and 10, they start at hx + 2.
        int32_t lx = hx;
        if (code == 0) {
            lx = hx - g;
        } else if (code == 2) {
            lx = hx + hw - g;
        } else if (code == 3) {
            lx = hx + hw;
        }
        artist->DrawLedgerLines(lx, c.staff->GetReferenceY(), line, c.staff->GetSpace(), g);
    }
}

// Places the dots from the x stored by PrepareMetrics, about half a head width clear of the head.
// An up-stem head ends at the head width rather than at its glyph's width, hence the separate
// case.
void CNote::DrawDots(int head)
{
    CArtist* artist = NoteDrawArtist();
    const int hw = artist->GetHeadWidth();
    const int h = hw / 2;
    const int g = artist->GetSymbolWidth(GetHeadGlyph(head));
    const int32_t x = GetItemDrawState().x;
    int32_t dx;
    if (GetValueCode() < 2) {
        dx = x + g + h / 2;
    } else if (!IsStemUp()) {
        dx = x + g + h;
    } else {
        dx = x + hw + h;
    }
    const BYTE shape = LoadU8(Rec() + NoteRecord::kShape);
    const bool flagged = GetValueCode() > 3 && !(shape & NoteRecord::kBeamed) &&
                         !(GetNoteFlags() & NoteRecord::kRhythmHidden) && IsStemUp() && GetStemAdjustment() < 3;
    // A head on the right of the stem, or a flag there, would meet the dots, so they move further
    // out. With an up stem, a head width of 12 and a glyph of 11, dots start at x + 18, and at x +
    // 26 with the extra room.
    if ((shape & NoteRecord::kRightSide) || flagged) {
        dx += g - h / 2;
    }
    const int32_t y = LineY(GetPartLine(static_cast<int16_t>(head)) + GetHeadDotOffset(head));
    for (int d = 0; d < GetDots(); ++d) {
        artist->DrawSymbol(dx, y, kDot);
        dx += h + artist->GetSymbolWidth(kDot);
    }
}

// Ordinary stems start one stem width from the note's line toward the stem's end. Shapes with
// their own start give a distance the other way: a positive value carries the stem past the line,
// away from its end. Tablature starts 90 units off the last head, leaving the number clear.
int32_t CNote::GetStemStartY()
{
    const bool up = IsStemUp();
    auto towardEnd = [up](int32_t y, int32_t pixels) { return up ? y - pixels : y + pixels; };
    if (IsTablature()) {
        return towardEnd(LineY(GetPartLine(static_cast<int16_t>(GetHeadCount() - 1))), Units(90));
    }
    const int32_t y = LineY(GetLine());
    const HeadShape* shape = FindHeadShape(GetHeadShape(0));
    if (shape != nullptr && shape->ownStemStart) {
        return towardEnd(y, Units(-(up ? shape->stemUp : shape->stemDown)));
    }
    CArtist* artist = NoteDrawArtist();
    return towardEnd(y, artist != nullptr ? artist->GetStemWidth() : 1);
}

// Each pointer may be null when that value isn't wanted. The end is reckoned from the note's line
// and not from startY, so a shape's own stem start changes where the stem begins without moving
// its tip.
void CNote::GetStemPoints(int32_t* x, int32_t* startY, int32_t* endY)
{
    CArtist* artist = NoteDrawArtist();
    const bool up = IsStemUp();
    const int percent = LoadU8(Rec() + ItemRecord::kScale);
    int32_t sx = GetItemDrawState().x;
    if (IsTablature()) {
        sx += PreviousSpace() / 2;
    } else if (up && artist != nullptr) {
        sx += artist->GetHeadWidth() - artist->GetStemWidth();
    }
    // Lengths and line positions from here on use the staff showing head 0. The tablature shift
    // above is taken before the switch, because PreviousSpace depends on which staff is current.
    StaffScope scope(StaffAtOffset(GetHeadStaffOffset(0)));
    int32_t length = Scaled(Units(CalcStemLength() * 30), percent);
    if (!up) {
        length = -length;
    }
    if (x != nullptr) {
        *x = sx;
    }
    if (startY != nullptr) {
        *startY = GetStemStartY();
    }
    if (endY != nullptr) {
        *endY = LineY(GetLine()) - length;
    }
}

void CNote::DrawStem()
{
    CArtist* artist = NoteDrawArtist();
    int32_t x = 0;
    int32_t y1 = 0;
    int32_t y2 = 0;
    GetStemPoints(&x, &y1, &y2);
    const bool up = IsStemUp();
    {
        InkPart part(CPartBoxes::kStem);
        artist->DrawStem(x, y1, y2, up);
    }
    // The slash belongs to unbeamed grace notes only. Without a flag it is centred on the stem, a
    // glyph 9 wide starting 5 to the left; with a flag it starts 40 units left. Its height is
    // measured from the stem's tip back toward the head.
    if (IsGrace() && !(LoadU8(Rec() + NoteRecord::kShape) & NoteRecord::kBeamed)) {
        InkPart part(CPartBoxes::kSlash);
        const int percent = LoadU8(Rec() + ItemRecord::kScale);
        const int32_t sx = GetValueCode() < 4 ? x - (artist->GetSymbolWidth(kGraceSlash) + 1) / 2 : x - Units(40);
        const int32_t sy = up ? y2 + Scaled(5 * Space() / 2, percent) : y2 - Scaled(3 * Space() / 2, percent);
        artist->DrawSymbol(sx, sy, kGraceSlash);
    }
}

void CNote::DrawFlag(int32_t x)
{
    CArtist* artist = NoteDrawArtist();
    const bool up = IsStemUp();
    const int v = IsGrace() ? 4 : GetValueCode();
    const int percent = LoadU8(Rec() + ItemRecord::kScale);
    const CStaff* staff = Current().staff;
    // The flag is placed from the note's line, not from the stem's tip. A stem length of 14 gives
    // a reach of 0, and 18 moves the flag four quarter spaces further out. Values above 5 come
    // back one space for each step, so 7 comes back two.
    int32_t reach = Scaled(staff->QuarterSpacesToPixels(CalcStemLength() - 14), percent);
    if (!IsGrace() && v > 5) {
        reach -= (v - 5) * Space();
    }
    const int32_t y = LineY(GetLine()) + (up ? -reach : reach);
    const int glyph = up ? kUpFlagBase + v : kDownFlagBase + v;
    if (up && GetHeadStaffOffset(0) != 0) {
        x += artist->GetHeadWidth() - artist->GetSymbolWidth(GetHeadGlyph(0));
    }
    // An ordinary up stem stands a head width less a stem width right of the note's x, but a
    // tablature stem stands half a space right. The first shift is taken out and the second put
    // in, to agree with GetStemPoints.
    if (IsTablature()) {
        if (up) {
            x -= artist->GetHeadWidth() - artist->GetStemWidth();
        }
        x += PreviousSpace() / 2;
    }
    InkPart part(CPartBoxes::kFlag);
    artist->DrawHeadSymbol(x, y, glyph, up);
}

void CNote::DrawFretNumber(int32_t x, int32_t y, int head)
{
    CArtist* artist = NoteDrawArtist();
    artist->PushFont();
    artist->PushColor();
    if (IsSelected(static_cast<int16_t>(head)) && SelectionShown()) {
        artist->SetColor(kHighlight);
    }
    const int shape = GetHeadShape(head);
    char text[4] = {};
    // Shapes below the fret range print their head glyph as a character in the current font. Fret
    // shapes print the shape less 32, so 44 reads as 12, and moving the baseline down half the
    // ascent centres the digits on the line.
    if (shape < HeadRecord::kFirstFretShape) {
        text[0] = static_cast<char>(GetHeadGlyph(head));
    } else {
        SelectTablatureFont(LoadU8(GetHead(head) + HeadRecord::kScale));
        std::snprintf(text, sizeof text, "%d", std::min(shape, static_cast<int>(HeadRecord::kLastFretShape)) - 32);
        y += artist->GetFontMetrics().ascent / 2;
    }
    const int32_t w = PreviousSpace();
    const int side = GetHeadSide(head);
    x += side > 0 ? w : side < 0 ? -w : 0;
    x += w / 2;
    {
        InkPart part(CPartBoxes::kHead, head);
        artist->DrawTextCentered(x, y, text);
    }
    const bool rhythmShown = !(GetNoteFlags() & NoteRecord::kRhythmHidden);
    // The text must be measured before PopFont, while the font it was drawn in is still set. The
    // dots need the earlier font back, but the colour stays until the end so that they share the
    // number's highlight.
    if (rhythmShown) {
        x += artist->GetTextWidth(text) / 2;
    }
    artist->PopFont();
    if (rhythmShown && GetDots() != 0) {
        InkPart part(CPartBoxes::kDots, head);
        x += w / 2;
        if (!IsStemUp()) {
            y -= Space();
        }
        for (int d = 0; d < GetDots(); ++d) {
            artist->DrawSymbol(x, y, kDot);
            x += w / 2 + artist->GetSymbolWidth(kDot);
        }
    }
    artist->PopColor();
}

void CNote::DrawParentheses()
{
    CurrentContext& c = Current();
    CArtist* artist = c.artist;
    const int32_t x = GetItemDrawState().x;
    const int hw = artist->GetHeadWidth();
    const int percent = LoadU8(Rec() + ItemRecord::kScale);
    CStaff* own = c.staff;
    // Both sides keep a third of a space clear of what they enclose, scaled with the note. The
    // left one also moves out by a glyph width, since symbols are placed by their left edge.
    auto pair = [&](int32_t left, int32_t right, int32_t y) {
        const int32_t gap = Scaled(Space() / 3, percent);
        artist->DrawSymbol(left - artist->GetSymbolWidth(kBigParenLeft) - gap, y, kParenLeft);
        artist->DrawSymbol(right + gap, y, kParenRight);
    };
    const int n = GetHeadCount();
    if (n == 1) {
        int32_t left = x;
        if (GetHeadAccidental(0) != 0 && IsHeadAccidentalShown(0)) {
            left -= Scaled(Units(GetHeadAccDistance(0) * 5 + 120), percent);
        }
        pair(left, x + hw, LineY(GetPartLine(0)));
        return;
    }
    int h = 0;
    // Each unbroken run of marked heads gets one pair, so marks on heads 0, 1 and 3 give two
    // pairs. The inner loop moves h past the run, and the outer one goes on from there.
    while (h < n) {
        if (!(LoadU8(GetHead(h) + HeadRecord::kTies) & HeadRecord::kHeadParens)) {
            ++h;
            continue;
        }
        int leftExt = 0;
        int rightExt = 0;
        int accExt = 0;
        std::vector<int32_t> ys;
        CStaff* display = StaffAtOffset(GetHeadStaffOffset(h));
        for (; h < n && (LoadU8(GetHead(h) + HeadRecord::kTies) & HeadRecord::kHeadParens); ++h) {
            display = StaffAtOffset(GetHeadStaffOffset(h));
            StaffScope scope(display);
            if (GetHeadSide(h) < 0) {
                leftExt = std::max(leftExt, 120);
            } else if (GetHeadSide(h) > 0) {
                rightExt = std::max(rightExt, 120);
            }
            if (GetHeadAccidental(h) != 0 && IsHeadAccidentalShown(h)) {
                // Adding 24 here and multiplying by 5 below gives the same 120 units that a single
                // head allows for its accidental. A head on the left side with an accidental
                // distance of 4 puts the left edge 120 + 140 = 260 units out.
                accExt = std::max(accExt, GetHeadAccDistance(h) + 24);
            }
            ys.push_back(LineY(GetPartLine(static_cast<int16_t>(h))));
        }
        c.staff = display;
        const int32_t left = x - Units(leftExt + 5 * accExt);
        const int32_t right = x + hw + Units(rightExt);
        if (ys.size() == 1) {
            pair(left, right, ys.front());
        } else {
            const int32_t gap = Scaled(Space() / 3, percent);
            // Either end of the run may be the higher one on the page, so both are compared. The
            // size follows the height: from 100 to 160 gives a font size of 90. The left glyph is
            // measured after that change, so its width is that of the enlarged sign.
            const int32_t top = std::min(ys.front(), ys.back()) - gap;
            const int32_t bottom = std::max(ys.front(), ys.back()) + gap;
            const FontSpec saved = artist->GetFontSpec();
            artist->SetFontSize(std::max<int32_t>(1, 3 * (bottom - top) / 2));
            const int32_t middle = (top + bottom) / 2;
            artist->DrawSymbol(left - artist->GetSymbolWidth(kBigParenLeft) - gap, middle, kBigParenLeft);
            artist->DrawSymbol(right + gap, middle, kBigParenRight);
            artist->SetFontSpec(saved);
        }
        c.staff = own;
    }
}

void CNote::GetStemRect(CRect* rect)
{
    int32_t x = 0;
    int32_t y1 = 0;
    int32_t y2 = 0;
    GetStemPoints(&x, &y1, &y2);
    const CStaff* staff = Current().staff;
    const int32_t m = staff != nullptr ? staff->GetStemHitMargin() : 1;
    // The tip lies above or below the start depending on the stem's direction, so the two are
    // sorted first. A margin of 2 widens the line by 3 pixels on every side.
    rect->SetRect(x - m - 1, std::min(y1, y2) - m - 1, x + m + 1, std::max(y1, y2) + m + 1);
}

int CNote::GetPartRect(CRect* rect, int16_t part)
{
    if (rect == nullptr) {
        return 0;
    }
    // A caller gets an empty rectangle and 0 when there is nothing to measure, or when the part
    // matches no head.
    rect->SetRectEmpty();
    PrepareDraw();
    CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.bar == nullptr || c.staff == nullptr || GetHeadCount() == 0) {
        return 0;
    }
    const FontSpec saved = artist->GetFontSpec();
    const int32_t x = PrepareMetrics();
    const int hw = artist->GetHeadWidth();
    const int sw = artist->GetStemWidth();
    if (part == kStemPart) {
        GetStemRect(rect);
        artist->SetFontSpec(saved);
        return 1;
    }
    const bool whole = part == kWholeItemPart;
    const bool up = IsStemUp();
    const int notePercent = LoadU8(Rec() + ItemRecord::kScale);
    bool any = false;
    CStaff* own = c.staff;
    for (int h = 0; h < GetHeadCount(); ++h) {
        if (!(whole || h == part)) {
            continue;
        }
        CStaff* display = StaffAtOffset(GetHeadStaffOffset(h));
        c.staff = display;
        const int headPercent = LoadU8(GetHead(h) + HeadRecord::kScale);
        int32_t s = Scaled(display->GetSpace(), headPercent);
        int32_t g;
        int32_t left;
        if (IsTablature()) {
            artist->PushFont();
            SelectTablatureFont(headPercent);
            g = artist->GetTextWidth("0");
            artist->PopFont();
            left = x + PreviousSpace() / 2 - g / 2;
            const int side = GetHeadSide(h);
            left += side > 0 ? g : side < 0 ? -g : 0;
        } else {
            if (headPercent != 0) {
                artist->SetFontSize(display->GetPenWidth() * headPercent / 100);
            }
            g = artist->GetSymbolWidth(GetHeadGlyph(h));
            if (headPercent != 0 && notePercent != 0) {
                g = g * 100 / headPercent;
            }
            artist->SetFontSpec(saved);
            // The up-stem case begins right of the stem and the down-stem case at the note's x.
            // Heads that belong left of the stem then move back by their width less the stem's, so
            // head and stem overlap.
            left = x + (up ? hw : 0);
            if (GetValueCode() < 2) {
                left += (g - hw) / 2;
            }
            const int side = GetHeadSide(h);
            if ((!up && side < 0) || (up && side == 0)) {
                left -= g - sw;
            }
        }
        const int32_t lineY = LineY(GetPartLine(static_cast<int16_t>(h)));
        CRect r(left, lineY - s / 2 + 1, left + g, lineY - s / 2 + s);
        // The accidental widens the rectangle only when the whole note is measured; a single
        // head's rectangle stays clear of it.
        if (whole && GetHeadAccidental(h) != 0 && IsHeadAccidentalShown(h)) {
            r.left -= Units(GetHeadAccDistance(h) * 5 +
                            AccidentalWidth(GetHeadAccidental(h), IsHeadAccidentalInParens(h)));
        }
        // At small sizes a side can round to nothing. Widening it keeps the rectangle from being
        // empty, since a union passes over empty ones and the head would be lost from the note's
        // extent.
        if (r.Width() == 0) {
            r.InflateRect(1, 0);
        }
        if (r.Height() == 0) {
            r.InflateRect(0, 1);
        }
        if (!any) {
            *rect = r;
            any = true;
        } else {
            rect->UnionRect(rect, &r);
        }
        c.staff = own;
        if (IsFixedLine()) {
            break;
        }
    }
    if (whole) {
        const int32_t s = Space();
        for (int i = 0; i < GetMarkCount(); ++i) {
            CRect mark;
            GetMarkRect(static_cast<int16_t>(i), &mark);
            mark.NormalizeRect();
            mark.top -= s;
            rect->UnionRect(rect, &mark);
        }
        // Measuring a mark may leave other metrics set: the note's are set again for its stem. Without marks they
        // are still the note's (the heads put back the font they changed), and setting them is a large part of
        // measuring a note.
        if (GetMarkCount() > 0) {
            PrepareMetrics();
        }
        rect->right += s * GetTrailingSpaces();
        const bool beamed = (LoadU8(Rec() + NoteRecord::kShape) & NoteRecord::kBeamed) != 0;
        if (!beamed && !(GetNoteFlags() & NoteRecord::kRhythmHidden) && GetValueCode() > 1) {
            CRect stem;
            GetStemRect(&stem);
            rect->UnionRect(rect, &stem);
        }
        if (IsSelected(kWholeItemPart)) {
            const int32_t grow = ScaleToView(2);
            rect->InflateRect(grow, grow);
        }
    }
    artist->SetFontSpec(saved);
    return any ? 1 : 0;
}

// A dotted, unbeamed note of value 4 with its stem up takes two spaces; with the stem down its
// flag takes none and the answer is 1. GetPartRect adds these to the right edge instead of
// measuring dots and flag.
int CNote::GetTrailingSpaces() const
{
    const bool flag = !IsBeamed() && GetValueCode() > 3 && IsStemUp();
    return GetDots() + (flag ? 1 : 0);
}

BOOL CNote::HitTest(int32_t x, int32_t y)
{
    if (!IsSelectable() && !IsSelected(kWholeItemPart)) {
        return FALSE;
    }
    // The boxes are set up before the parts are measured and read afterwards, so these two lines
    // must keep their order.
    CPartBoxes boxes;
    const bool measured = MeasureParts();
    // Heads come before marks and both before the stem, so where they overlap the click goes to
    // the head.
    if (HitTestHeads(boxes, x, y) || HitTestMarks(boxes, x, y)) {
        return TRUE;
    }
    const bool beamed = (LoadU8(Rec() + NoteRecord::kShape) & NoteRecord::kBeamed) != 0;
    const int value = GetValueCode();
    // A note without a stem (a whole or a hidden rhythm) has none to hit.
    const bool hasStem = value > 1 && !(GetNoteFlags() & NoteRecord::kRhythmHidden);
    // Beamed notes of other values stop here, so a click on their stems is not counted as a hit on
    // the note.
    if (!measured || !hasStem || (beamed && value != 2 && value != 3)) {
        return FALSE;
    }
    CRect stem = boxes.Get(CPartBoxes::kStem);
    if (stem.IsRectEmpty()) {
        // A beamed half or quarter: its beam draws the stem, which stands where the note's stem points are.
        PrepareMetrics();
        GetStemRect(&stem);
    } else {
        // A stem is a line or two wide: the staff's margin makes it a target a hand can hit.
        const int32_t m = Current().staff->GetStemHitMargin();
        stem.InflateRect(m, m);
    }
    if (stem.PtInRect(CPoint(x, y))) {
        RecordHit(kStemPart, PaletteTool::kNotes);
        return TRUE;
    }
    return FALSE;
}
