/*
 * Lays out, draws, hit-tests and moves a tempo mark, which is made of a text and a metronome
 * figure beside it. Measure computes the positions of both parts and raises them clear of the
 * items below; drawing and the part boxes work from its result. In a drag, HitTestHandle leaves
 * the part that was hit in the current context, where DragMove and Relocate read it, and EndDrag
 * keeps the pointer for the time of the base call. SetValue derives the playback tempo from the
 * shown number, and SendMidi sends the playback tempo.
 */
#include "items/CTempo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "draw/FontRefs.h"
#include "foundation/ModifierKeys.h"
#include "items/CRawHead.h"
#include "items/ItemDrawing.h"
#include "items/ItemShared.h"
#include "items/TextRecord.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"
#include "score/MidiSend.h"

namespace {

// The "Tempo" text style of the preferences.
constexpr int kTempoStyleFont = 10;
// Note codes 0 to 8 have a glyph; NoteGlyph replaces others.
constexpr int kNoteCodes = 9;

// The pointer at the drop of the mark being dragged, kept from EndDrag for Relocate.
struct DropPoint {
    // Tells a real pointer position from the default one, since Relocate can also run without a
    // drop.
    bool set { false };
    CPoint point;
};
DropPoint g_drop;

FontSpec g_numberFont;
bool g_numberFontSet = false;

// Selects a font spec on the current artist at the item's size and the view's scale.
int16_t SelectSpec(CBarItem* item, const FontSpec& spec)
{
    // SelectFont reads a font in its stored form, so the spec is written to a temporary buffer
    // first.
    BYTE stored[FontSpecRecord::kSize] {};
    spec.Store(stored);
    return item->SelectFont(stored);
}

} // namespace

// The font is loaded at the first request and then kept. Callers get a reference to the shared
// font, so a change made through it lasts until the next reset.
FontSpec& TempoNumberFont()
{
    if (!g_numberFontSet) {
        ResetTempoNumberFont();
    }
    return g_numberFont;
}

void ResetTempoNumberFont()
{
    g_numberFont = GetPreferences().GetUsableTextStyleFont(kTempoStyleFont);
    g_numberFontSet = true;
}

CTempo::CTempo()
{
    SetType(kTempoItem);
    SetSize(static_cast<int16_t>(TempoRecord::kStoredSize + ItemRecord::kObjectWord));
}

CTempo* MakeTempoItem(void* buffer, int16_t bpm)
{
    // The buffer belongs to the caller and must hold the object word plus the stored size. It is
    // cleared before the construction, so fields not set below, the text among them, start at
    // zero.
    std::memset(buffer, 0, ItemRecord::kObjectWord + TempoRecord::kStoredSize);
    auto* tempo = new (buffer) CTempo;
    BYTE* rec = tempo->Rec();
    // The new mark has beat note code 3 and shows only its figure: bit 0x02 is set, while the text
    // bit 0x01 stays clear.
    StoreU8(rec + TempoRecord::kMarkFlags, static_cast<BYTE>((3 << TempoRecord::kBeatNoteShift) | 0x02));
    StoreU8(rec + TempoRecord::kGlyphSize, 16);
    StoreI16(rec + TempoRecord::kNumber, bpm);
    StoreI16(rec + TempoRecord::kPlaybackTempo, bpm);
    StoreI16(rec + TempoRecord::kYOffset, -480);
    const FontSpec font = GetPreferences().GetUsableTextStyleFont(kTempoStyleFont);
    font.Store(rec + TempoRecord::kTextFont);
    font.Store(rec + TempoRecord::kSecondFont);
    StoreU8(rec + TempoRecord::kSecondFlags, TempoRecord::kScoreWide);
    return tempo;
}

void CTempo::ResolveFonts(CFontArray* table)
{
    ResolveFontField(table, Rec() + TempoRecord::kTextFont + FontSpecRecord::kNumber);
    ResolveFontField(table, Rec() + TempoRecord::kSecondFont + FontSpecRecord::kNumber);
}

void CTempo::SetValue(int16_t number)
{
    // The shown number counts beats of the chosen note, while the playback tempo counts beats of
    // 480 ticks. A 480-tick beat with a dot has 720 ticks, so a shown 60 plays as 720 * 60 / 480 =
    // 90.
    const int shown = std::clamp<int>(number, TempoRecord::kMinTempo, TempoRecord::kMaxTempo);
    StoreI16(Rec() + TempoRecord::kNumber, static_cast<int16_t>(shown));
    const BYTE flags = LoadU8(Rec() + TempoRecord::kMarkFlags);
    int ticks = CRawHead::GetValueTicks(flags >> TempoRecord::kBeatNoteShift);
    if (flags & TempoRecord::kDottedBeat) {
        ticks += ticks / 2;
    }
    // The result is limited again because a long or short beat can carry an allowed number out of
    // the range. The division drops fractions: 240 ticks at 61 give 30.
    const int tempo = std::clamp(ticks * shown / 480, TempoRecord::kMinTempo, TempoRecord::kMaxTempo);
    StoreI16(Rec() + TempoRecord::kPlaybackTempo, static_cast<int16_t>(tempo));
}

int CTempo::NoteGlyph(int code)
{
    // A code without a glyph falls back to code 3, the beat note a new mark gets.
    return kNoteGlyph0 + (code >= 0 && code < kNoteCodes ? code : 3);
}

bool CTempo::IsTextShown() const
{
    // The flag alone is not enough: with an empty text the mark counts as having none, and its
    // figure takes the mark's own position.
    return (GetMarkFlags() & 0x01) != 0 && Rec()[TempoRecord::kText] != 0;
}

bool CTempo::IsMetronomeShown() const
{
    // Drag feedback always shows the figure, so the mark being moved can be seen whole.
    return (GetMarkFlags() & 0x02) != 0 || (GetFlags() & BarItemRecord::kSelected) != 0 || GetDrawFlags().dragFeedback;
}

void CTempo::SelectNoteFont()
{
    // The size comes from the mark's record and only the face and the rest from the default music
    // font, so notes scale apart from the text and the number.
    FontSpec spec = GetDefaultFonts().music;
    spec.size = LoadU8(Rec() + TempoRecord::kGlyphSize);
    SelectSpec(this, spec);
}

CTempo::Layout CTempo::Measure()
{
    Layout l;
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return l;
    }
    l.valid = true;
    l.x = c.bar->PosToXScaled(GetPos(), GetXOffset());
    l.y = c.staff->OffsetToY(GetYOffset());
    // Without a text the figure stands at the mark's own point, and the stored distance between
    // text and figure is not applied.
    l.mx = l.x;
    l.my = l.y;
    artist->PushFont();
    if (IsTextShown()) {
        // The extra zeroed byte ends the string even when the text fills its whole field.
        char text[TempoRecord::kTextCapacity + 1] {};
        std::memcpy(text, Rec() + TempoRecord::kText, TempoRecord::kTextCapacity);
        l.textHeight = SelectFont(Rec() + TempoRecord::kTextFont);
        l.textWidth = artist->GetTextWidth(text);
        // A word's space parts the text from the figure ("Moderato" and its note), wherever the figure was moved.
        l.mx = l.x + l.textWidth + artist->GetTextWidth(" ") + UnitsToPixels(LoadI16(Rec() + TempoRecord::kMetronomeX));
        l.my = l.y + UnitsToPixels(LoadI16(Rec() + TempoRecord::kMetronomeY));
    }
    SelectNoteFont();
    // Half the width of symbol 32 is the spacing unit of the figure: DrawShape uses it for the
    // gaps and for raising the notes, and Extent for its widths.
    l.h = artist->GetSymbolWidth(32) / 2;
    artist->PopFont();
    // The mark stands where it was put unless the notes, beams or other items of its system reach up into it: then
    // it goes up until it keeps half a space clear of them.
    const int32_t lift = LiftOverStaff(Extent(l, kWholeItemPart));
    l.y -= lift;
    l.my -= lift;
    return l;
}

void CTempo::DrawShape()
{
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    const Layout l = Measure();
    if (!l.valid) {
        return;
    }
    CSelectionColor color(artist, (GetFlags() & BarItemRecord::kSelected) != 0);
    artist->PushFont();
    GetItemDrawState().x = l.x;
    if (IsTextShown()) {
        char text[TempoRecord::kTextCapacity + 1] {};
        std::memcpy(text, Rec() + TempoRecord::kText, TempoRecord::kTextCapacity);
        SelectFont(Rec() + TempoRecord::kTextFont);
        artist->DrawTextLeft(l.x, l.y, text);
        GetItemDrawState().x = l.mx;
    }
    if (IsMetronomeShown()) {
        const BYTE flags = GetMarkFlags();
        const BYTE second = GetSecondFlags();
        const int h = l.h;
        // From here x walks to the right over the figure, each piece starting where the one before
        // it ended plus a gap. The font must be selected before a piece's width is asked for.
        int32_t x = l.mx;
        const int32_t y = l.my;
        SelectNoteFont();
        const int beat = NoteGlyph(flags >> TempoRecord::kBeatNoteShift);
        // Notes and dots are drawn h higher than the line on which the equals sign and the number
        // stand.
        artist->DrawSymbol(x, y - h, beat);
        x += artist->GetSymbolWidth(beat);
        if (flags & TempoRecord::kDottedBeat) {
            x += h;
            artist->DrawSymbol(x, y - h, kDotGlyph);
            x += h / 2;
        }
        SelectSpec(this, TempoNumberFont());
        x += h;
        artist->DrawTextLeft(x, y, "=");
        x += artist->GetTextWidth("=") + h;
        // Bit 0x04 puts a second note in place of the number. Its code is in the upper four bits
        // and bit 0x08 gives it a dot.
        const bool noteForm = (second & 0x04) != 0;
        if (!noteForm) {
            artist->DrawNumberLeft(x, y, GetValue());
            // The number's width is needed only to place the closing parenthesis, so it is
            // measured just for that case.
            if (flags & 0x08) {
                char number[8];
                std::snprintf(number, sizeof number, "%d", GetValue());
                x += artist->GetTextWidth(number);
            }
        } else {
            SelectNoteFont();
            const int other = NoteGlyph(second >> 4);
            artist->DrawSymbol(x, y - h, other);
            x += artist->GetSymbolWidth(other);
            if (second & 0x08) {
                x += h;
                artist->DrawSymbol(x, y - h, kDotGlyph);
                x += h;
            }
        }
        if (flags & 0x08) {
            // This is a copy, so the larger parentheses around a note, 18 for a size of 12, leave
            // the shared number font as it is.
            FontSpec paren = TempoNumberFont();
            if (noteForm) {
                x += h / 2;
                paren.size = static_cast<int16_t>(paren.size * 3 / 2);
            }
            SelectSpec(this, paren);
            // The opening parenthesis hangs to the left of the figure's start, so the figure stays
            // in place when parentheses are switched on.
            artist->DrawTextLeft(l.mx - artist->GetTextWidth("("), y, "(");
            artist->DrawTextLeft(x, y, ")");
        }
    }
    artist->PopFont();
}

// The box is that of the raised mark, as drawn, and stays empty when there is no valid layout. The
// answer is 0 in either case.
int CTempo::GetPartRect(CRect* rect, int16_t part)
{
    rect->SetRectEmpty();
    const Layout l = Measure();
    if (l.valid) {
        *rect = Extent(l, part);
    }
    return 0;
}

// Works only from the layout it is given and never calls Measure, which lets Measure use it before
// the lift is known. The layout must be valid, since the artist is used without a check.
CRect CTempo::Extent(const Layout& l, int16_t part)
{
    CArtist* artist = Current().artist;
    CRect rect;
    CRect text;
    if (IsTextShown()) {
        text = CRect(l.x, l.y - l.textHeight, l.x + l.textWidth, l.y);
    }
    CRect metronome;
    const bool metronomeShown = IsMetronomeShown();
    if (metronomeShown) {
        artist->PushFont();
        SelectNoteFont();
        const BYTE flags = GetMarkFlags();
        int32_t width = artist->GetSymbolWidth(NoteGlyph(flags >> TempoRecord::kBeatNoteShift)) + l.h;
        if (flags & TempoRecord::kDottedBeat) {
            // Matches the room DrawShape gives the dot: h before it and h / 2 after it.
            width += 3 * l.h / 2;
        }
        const int32_t glyphHeight = ScaleToView(LoadU8(Rec() + TempoRecord::kGlyphSize));
        SelectSpec(this, TempoNumberFont());
        char number[8];
        std::snprintf(number, sizeof number, "%d", GetValue());
        width += artist->GetTextWidth("=") + artist->GetTextWidth(number);
        artist->PopFont();
        metronome = CRect(l.mx, l.my - glyphHeight, l.mx + width, l.my);
    }
    if (part == kTextPart) {
        rect = text;
    } else if (part == kMetronomePart) {
        rect = metronome;
    } else if (!metronomeShown) {
        // For the whole mark, a part that is not shown must not stretch the box, so the union is
        // taken only when both have one.
        rect = text;
    } else if (text.IsRectEmpty()) {
        rect = metronome;
    } else {
        rect.UnionRect(&text, &metronome);
    }
    // Parentheses stand outside the measured figure, so the box grows by h on all four sides. A
    // text part asked for alone grows too while the figure is shown.
    if ((GetMarkFlags() & 0x08) != 0 && metronomeShown && !rect.IsRectEmpty()) {
        rect.InflateRect(l.h, l.h);
    }
    return rect;
}

// Answers how many pixels the mark has to go up, 0 when nothing is in its way or the context is
// incomplete. The given box must be the unraised one, because the largest push found is measured
// from it.
int32_t CTempo::LiftOverStaff(const CRect& mark)
{
    const CurrentContext& c = Current();
    CBar* bar = c.bar;
    CStaff* staff = c.staff;
    CScore* score = c.score;
    if (bar == nullptr || staff == nullptr || score == nullptr || mark.IsRectEmpty()) {
        return 0;
    }
    CLine* line = bar->GetLine();
    CStaffArray* staves = line != nullptr ? line->GetStaffArray() : nullptr;
    if (staves == nullptr) {
        return 0;
    }
    // Half a staff space, but at least one pixel, so that a gap remains at small zooms.
    const int32_t clearance = std::max<int32_t>(staff->GetSpace() / 2, 1);
    int32_t lift = 0;
    // LiftOverItems makes each visited track measure the current context, so the scope guards the
    // context of the mark, which is still needed afterwards. Bar, staff and score were copied out
    // above because c refers to the live context.
    CContextScope scope;
    // The mark's text may run on over the next measures of its system; whatever reaches up under it from any shown
    // staff (a lower staff's items too, where they rise that far) pushes it.
    for (int b = bar->GetLink(); b < score->GetBarCount(); ++b) {
        CBar* under = score->GetBar(b);
        // The mark's own measure is looked at whatever its left edge. Later ones count only while
        // they are in the same system and begin left of the mark's right edge.
        if (under->GetLine() != line || (b > bar->GetLink() && under->GetLeft() >= mark.right)) {
            break;
        }
        for (int s = 0; s < staves->GetCount(); ++s) {
            const CStaff* shown = staves->GetStaff(s);
            CTrkBar* trkBar = shown->IsVisible() ? score->GetTrackBar(shown->GetTrack(), b) : nullptr;
            if (trkBar != nullptr) {
                LiftOverItems(*trkBar, mark, clearance, &lift);
            }
        }
    }
    return lift;
}

void CTempo::LiftOverItems(CTrkBar& trkBar, const CRect& mark, int32_t clearance, int32_t* lift)
{
    // The items work out their boxes from the current bar and staff, so the context has to be set
    // before the first GetRect.
    trkBar.SetContext();
    for (CBarItem* item : trkBar.LiveItems()) {
        // Marks kept in a track measure do not move each other (nor ask themselves).
        if (item->GetType() == kTempoItem) {
            continue;
        }
        CRect r;
        item->GetRect(&r);
        // The comparisons below need left before right and top before bottom.
        r.NormalizeRect();
        // What stands wholly above the mark (a text placed there) does not push it.
        if (r.IsRectEmpty() || r.right <= mark.left || r.left >= mark.right || r.bottom <= mark.top) {
            continue;
        }
        *lift = std::max<int32_t>(*lift, mark.bottom + clearance - r.top);
    }
}

BOOL CTempo::HitTestHandle(int32_t x, int32_t y)
{
    // The handle is cleared first, so a miss or a hit on the text leaves 0 and a following drag
    // moves the whole mark.
    Current().handleHit = 0;
    GetHitState().part = kTextPart;
    // A hidden mark can be hit only while it is selected.
    if ((GetFlags() & BarItemRecord::kHidden) != 0 && (GetFlags() & BarItemRecord::kSelected) == 0) {
        return FALSE;
    }
    const CPoint point(x, y);
    CRect rect;
    if (IsTextShown()) {
        // The text is tried first and wins where the two boxes overlap.
        GetPartRect(&rect, kTextPart);
        if (rect.PtInRect(point)) {
            return TRUE;
        }
    }
    if (IsMetronomeShown()) {
        GetPartRect(&rect, kMetronomePart);
        if (rect.PtInRect(point)) {
            // A figure standing alone counts as the mark itself. Its separate offset is not used
            // without a text, so dragging it must move the whole mark.
            const int16_t part = IsTextShown() ? kMetronomePart : kTextPart;
            GetHitState().part = part;
            Current().handleHit = part;
            return TRUE;
        }
    }
    return FALSE;
}

void CTempo::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    if (Current().handleHit == kMetronomePart) {
        // Only the figure's distance from the text changes here; the mark's own offsets stay, and
        // Relocate leaves its measure alone.
        StoreI16(Rec() + TempoRecord::kMetronomeX,
                 static_cast<int16_t>(LoadI16(Rec() + TempoRecord::kMetronomeX) + state->dx));
        StoreI16(Rec() + TempoRecord::kMetronomeY,
                 static_cast<int16_t>(LoadI16(Rec() + TempoRecord::kMetronomeY) + state->dy));
        return;
    }
    SetXOffset(static_cast<int16_t>(GetXOffset() + state->dx));
    SetYOffset(static_cast<int16_t>(GetYOffset() + state->dy));
}

void CTempo::SendMidi(int16_t, int16_t)
{
    // Limited here as well, because MakeTempoItem stores its tempo without a check.
    MidiSetTempo(std::clamp<int>(GetPlaybackTempo(), TempoRecord::kMinTempo, TempoRecord::kMaxTempo));
}

void CTempo::Edit()
{
    if (CVesDoc* doc = Current().doc) {
        doc->DoCommand(kSetTempoCommand);
    }
}

void CTempo::EndDrag(CDragState* state)
{
    // The pointer must be in place before the base call and is cleared after it, so that a later
    // move without a drag cannot pick up an old drop.
    if (state != nullptr) {
        g_drop = DropPoint { true, state->point };
    }
    CBarItem::EndDrag(state);
    g_drop = DropPoint {};
}

CBarItem* CTempo::MoveTo(const CScoreCursor& at)
{
    CScore* score = Current().score;
    if (score == nullptr || at.bar < 0 || at.bar >= score->GetBarCount() || at.track < 0 ||
        at.track >= score->GetTrackCount()) {
        return nullptr;
    }
    // The mark is flagged before its copy goes in: the measure's buffer may move under it.
    SetFlags(GetFlags() | BarItemRecord::kRemoved);
    CBarItem* moved = PlaceCopy(at);
    if (moved == nullptr) {
        // Without a copy the mark has to stay, so the flag is taken back. After a successful copy
        // this object is not touched again.
        SetFlags(GetFlags() & ~BarItemRecord::kRemoved);
    }
    return moved;
}

CBarItem* CTempo::RelocateScoreWide(const CScoreCursor& from, const CScoreCursor& to, CScoreCursor* place)
{
    CScore* score = Current().score;
    // The drop is looked up again at the height of the mark's own staff, the first shown one of its system, so
    // that only the horizontal movement chooses the measure.
    CBar* toBar = score->GetBar(to.bar);
    const CLine* line = toBar->GetLine();
    const CStaff* staff = line != nullptr ? line->GetStaff(line->GetFirstVisibleStaff()) : nullptr;
    if (staff == nullptr) {
        return nullptr;
    }
    RECT staffRect;
    staff->GetStaffRect(staffRect);
    // The target position becomes a view x, which is then looked up again together with the top of
    // the staff found above.
    const int32_t x = toBar->PosToX(to.position);
    CScoreCursor& at = *place;
    at.page = line->GetPageIndex();
    if (!score->FindStaffAt(x, staffRect.top, &at)) {
        return nullptr;
    }
    // The lookup may have changed the track, so the target's track and the mark's own voice are
    // put back.
    at.track = to.track;
    at.voice = GetVoice();
    CBarItem* result = this;
    // The offset is reckoned from the position found, so the mark stays at x. It is stored before
    // any copy is made, and the copy carries it along.
    SetXOffset(static_cast<int16_t>(score->GetBar(at.bar)->XToOffset(x, at.position, this)));

    // With Ctrl over a track other than the first, a copy bound to that track stays where the mark was dropped.
    CScoreCursor drop = at;
    // After a drag the track under the pointer counts; otherwise it is the target's track.
    if (g_drop.set) {
        score->FindStaffAt(g_drop.point.x, g_drop.point.y, &drop);
    } else {
        drop.track = to.track;
    }
    if (GetModifierKeys().ctrl && drop.track > 0 && drop.track < score->GetTrackCount()) {
        SetFlags(GetFlags() | BarItemRecord::kRemoved);
        const CStaff* dropStaff = score->GetLine(drop.line)->GetStaff(drop.staff);
        if (g_drop.set && dropStaff != nullptr) {
            // The height is taken anew from the staff under the pointer, since the old offset was
            // measured from another staff.
            SetYOffset(static_cast<int16_t>(dropStaff->YToOffset(g_drop.point.y)));
        }
        const int size = GetSize();
        // Whole 8-byte words keep the copy aligned, with the size rounded up: 90 bytes take 12
        // words.
        std::vector<uint64_t> storage(static_cast<size_t>(size + 7) / 8, 0);
        auto* copy = reinterpret_cast<CBarItem*>(storage.data());
        std::memcpy(static_cast<void*>(copy), static_cast<const void*>(this), static_cast<size_t>(size));
        // The bytes were copied after the original was flagged as removed, so the copy must lose
        // that flag before it goes in.
        copy->SetFlags(copy->GetFlags() & ~BarItemRecord::kRemoved);
        copy->SetTime(static_cast<uint16_t>(drop.time));
        copy->SetPos(drop.position);
        BYTE* second = copy->Rec() + TempoRecord::kSecondFlags;
        StoreU8(second, static_cast<BYTE>(LoadU8(second) & ~TempoRecord::kScoreWide));
        // The inserted item is what counts from here on; the copy's storage ends with this block.
        result = score->GetTrackBar(drop.track, drop.bar)->InsertItem(copy);
        if (result == nullptr) {
            return nullptr;
        }
        // Tells the caller where the mark really went, as Relocate goes on from this place.
        at = drop;
    } else if (at.bar != from.bar) {
        result = MoveTo(at);
    } else {
        // Within the same measure no copy is needed, and the mark only gets its new time and
        // position.
        SetTime(static_cast<uint16_t>(at.time));
        SetPos(at.position);
    }
    return result;
}

CBarItem* CTempo::Relocate(const CScoreCursor& from, const CScoreCursor& to)
{
    // Asked for before anything moves, while the mark still has its old place.
    Invalidate();
    // DragMove has already stored the figure's new distance, so there is nothing to move between
    // measures.
    if (Current().handleHit == kMetronomePart) {
        return nullptr;
    }
    CScore* score = Current().score;
    if (score == nullptr || to.bar < 0 || to.bar >= score->GetBarCount()) {
        return CBarItem::Relocate(from, to);
    }
    CScoreCursor at = to;
    CBarItem* result = IsInTrack() ? CBarItem::Relocate(from, to) : RelocateScoreWide(from, to, &at);
    if (result == nullptr) {
        return nullptr;
    }

    // Past the measure's end the mark goes to the start of the next measure of its system, where it stays put.
    CBar* bar = score->GetBar(at.bar);
    if (result->GetPos() > 1023 && !bar->IsLastInLine() && at.bar + 1 < score->GetBarCount()) {
        // The view x is taken in the old measure and turned into an offset from position 0 of the
        // next one, so the mark does not jump on the screen.
        const int32_t markX = bar->PosToXScaled(result->GetPos(), result->GetXOffset());
        CScoreCursor next = at;
        ++next.bar;
        next.position = 0;
        next.time = 0;
        result->SetXOffset(static_cast<int16_t>(score->GetBar(next.bar)->XToOffset(markX, 0, result)));
        auto* tempo = static_cast<CTempo*>(result);
        result = tempo->MoveTo(next);
    }
    return result;
}
