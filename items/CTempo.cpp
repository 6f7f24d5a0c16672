#include "items/CTempo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/CPreferences.h"
#include "draw/DrawSettings.h"
#include "edit/CDragState.h"
#include "items/CRawHead.h"
#include "items/ItemDrawing.h"
#include "items/ItemShared.h"
#include "items/TextRecord.h"
#include "midi/CMidi.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/CurrentContext.h"
#include "score/FontRefs.h"
#include "score/ItemTypes.h"

namespace {

// The "Tempo" text style of the preferences.
constexpr int kTempoStyleFont = 10;
constexpr int kNoteCodes = 9;

FontSpec g_numberFont;
bool g_numberFontSet = false;

// Selects a font spec on the current artist at the item's size and the view's scale.
int16_t SelectSpec(CBarItem* item, const FontSpec& spec)
{
    BYTE stored[FontSpecRecord::kSize] {};
    spec.Store(stored);
    return item->SelectFont(stored);
}

} // namespace

FontSpec& TempoNumberFont()
{
    if (!g_numberFontSet) {
        ResetTempoNumberFont();
    }
    return g_numberFont;
}

void ResetTempoNumberFont()
{
    g_numberFont = GetPreferences().GetTextStyleFont(kTempoStyleFont);
    g_numberFontSet = true;
}

CTempo::CTempo()
{
    SetType(kTempoItem);
    SetSize(static_cast<int16_t>(TempoRecord::kStoredSize + ItemRecord::kObjectWord));
}

CTempo* MakeTempoItem(void* buffer, int16_t bpm)
{
    std::memset(buffer, 0, ItemRecord::kObjectWord + TempoRecord::kStoredSize);
    auto* tempo = new (buffer) CTempo;
    BYTE* rec = tempo->Rec();
    StoreU8(rec + TempoRecord::kMarkFlags, static_cast<BYTE>((3 << TempoRecord::kBeatNoteShift) | 0x02));
    StoreU8(rec + TempoRecord::kGlyphSize, 16);
    StoreI16(rec + TempoRecord::kNumber, bpm);
    StoreI16(rec + TempoRecord::kPlaybackTempo, bpm);
    StoreI16(rec + TempoRecord::kYOffset, -480);
    const FontSpec font = GetPreferences().GetTextStyleFont(kTempoStyleFont);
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
    const int shown = std::clamp<int>(number, TempoRecord::kMinTempo, TempoRecord::kMaxTempo);
    StoreI16(Rec() + TempoRecord::kNumber, static_cast<int16_t>(shown));
    const BYTE flags = LoadU8(Rec() + TempoRecord::kMarkFlags);
    int ticks = CRawHead::GetValueTicks(flags >> TempoRecord::kBeatNoteShift);
    if (flags & TempoRecord::kDottedBeat) {
        ticks += ticks / 2;
    }
    const int tempo = std::clamp(ticks * shown / 480, TempoRecord::kMinTempo, TempoRecord::kMaxTempo);
    StoreI16(Rec() + TempoRecord::kPlaybackTempo, static_cast<int16_t>(tempo));
}

int CTempo::NoteGlyph(int code)
{
    return kNoteGlyph0 + (code >= 0 && code < kNoteCodes ? code : 3);
}

bool CTempo::IsTextShown() const
{
    return (GetMarkFlags() & 0x01) != 0 && Rec()[TempoRecord::kText] != 0;
}

bool CTempo::IsMetronomeShown() const
{
    return (GetMarkFlags() & 0x02) != 0 || (GetFlags() & BarItemRecord::kSelected) != 0;
}

void CTempo::SelectNoteFont()
{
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
    l.mx = l.x;
    l.my = l.y;
    artist->PushFont();
    if (IsTextShown()) {
        char text[TempoRecord::kTextCapacity + 1] {};
        std::memcpy(text, Rec() + TempoRecord::kText, TempoRecord::kTextCapacity);
        l.textHeight = SelectFont(Rec() + TempoRecord::kTextFont);
        l.textWidth = artist->GetTextWidth(text);
        l.mx = l.x + l.textWidth + UnitsToPixels(LoadI16(Rec() + TempoRecord::kMetronomeX));
        l.my = l.y + UnitsToPixels(LoadI16(Rec() + TempoRecord::kMetronomeY));
    }
    SelectNoteFont();
    l.h = artist->GetSymbolWidth(32) / 2;
    artist->PopFont();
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
        int32_t x = l.mx;
        const int32_t y = l.my;
        SelectNoteFont();
        const int beat = NoteGlyph(flags >> TempoRecord::kBeatNoteShift);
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
        const bool noteForm = (second & 0x04) != 0;
        if (!noteForm) {
            artist->DrawNumberLeft(x, y, GetValue());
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
            FontSpec paren = TempoNumberFont();
            if (noteForm) {
                x += h / 2;
                paren.size = static_cast<int16_t>(paren.size * 3 / 2);
            }
            SelectSpec(this, paren);
            artist->DrawTextLeft(l.mx - artist->GetTextWidth("("), y, "(");
            artist->DrawTextLeft(x, y, ")");
        }
    }
    artist->PopFont();
}

int CTempo::GetPartRect(CRect* rect, int16_t part)
{
    rect->SetRectEmpty();
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    const Layout l = Measure();
    if (!l.valid) {
        return 0;
    }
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
        *rect = text;
    } else if (part == kMetronomePart) {
        *rect = metronome;
    } else if (!metronomeShown) {
        *rect = text;
    } else if (text.IsRectEmpty()) {
        *rect = metronome;
    } else {
        rect->UnionRect(&text, &metronome);
    }
    if ((GetMarkFlags() & 0x08) != 0 && metronomeShown && !rect->IsRectEmpty()) {
        rect->InflateRect(l.h, l.h);
    }
    return 0;
}

BOOL CTempo::HitTestHandle(int32_t x, int32_t y)
{
    Current().handleHit = 0;
    GetHitState().part = kTextPart;
    if ((GetFlags() & BarItemRecord::kHidden) != 0 && (GetFlags() & BarItemRecord::kSelected) == 0) {
        return FALSE;
    }
    const CPoint point(x, y);
    CRect rect;
    if (IsTextShown()) {
        GetPartRect(&rect, kTextPart);
        if (rect.PtInRect(point)) {
            return TRUE;
        }
    }
    if (IsMetronomeShown()) {
        GetPartRect(&rect, kMetronomePart);
        if (rect.PtInRect(point)) {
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
    if (CMidi* midi = GetMidi()) {
        midi->SetTempo(std::clamp<int>(GetPlaybackTempo(), TempoRecord::kMinTempo, TempoRecord::kMaxTempo));
    }
}

void CTempo::Edit()
{
    if (CVesDoc* doc = Current().doc) {
        doc->DoCommand(kSetTempoCommand);
    }
}
