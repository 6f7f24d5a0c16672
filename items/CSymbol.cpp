/*
 * Draws, measures and moves a single character whose kind bits make it a barline, a music symbol
 * or a text-font character. AnchorX and AnchorY turn the stored offsets into view coordinates
 * through the current bar and staff, and drawing and boxes start from that anchor. SelectOwnFont
 * changes the font of the shared artist, so its callers wrap it in PushFont and PopFont. When the
 * artist, bar or staff is missing, nothing is drawn and the box stays empty.
 */
#include "items/CSymbol.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "draw/FontRefs.h"
#include "items/ItemDrawing.h"
#include "items/ItemShared.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

namespace {
constexpr int kSymbolSelectedText = 2;
constexpr int kNormalText = 1;
} // namespace

CSymbol::CSymbol()
{
    SetType(kSymbolItem);
    SetSize(static_cast<int16_t>(SymbolRecord::kStoredSize + ItemRecord::kObjectWord));
}

int32_t CSymbol::AnchorX() const
{
    const CBar* bar = Current().bar;
    return bar != nullptr
               ? bar->PosToXScaled(const_cast<CSymbol*>(this)->GetPos(), LoadI16(Rec() + SymbolRecord::kXOffset))
               : 0;
}

int32_t CSymbol::AnchorY() const
{
    const CStaff* staff = Current().staff;
    return staff != nullptr ? staff->OffsetToY(LoadI16(Rec() + SymbolRecord::kYOffset)) : 0;
}

bool CSymbol::SelectOwnFont()
{
    const CurrentContext& c = Current();
    if (c.artist == nullptr || c.staff == nullptr) {
        return false;
    }
    if (IsMusicSymbol()) {
        // The default music font is written into the record at each selection, so a font stored
        // there before is replaced even when the symbol is only being measured.
        SetFont(GetDefaultFonts().music);
        return SelectStaffMusicFont(this);
    }
    SelectFont(Rec() + SymbolRecord::kFont);
    return true;
}

void CSymbol::DrawShape()
{
    const CurrentContext& c = Current();
    if (c.artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    const int32_t x = AnchorX();
    const int32_t y = AnchorY();
    const bool selected = (GetFlags() & BarItemRecord::kSelected) != 0 && !IsHighlightSuppressed();
    // A barline needs only its x and no font, so it leaves before the font is pushed.
    if (IsBarlineSymbol()) {
        c.bar->DrawBarline(x, SymbolRecord::kBarlineStyle);
        return;
    }
    c.artist->PushFont();
    SelectOwnFont();
    if (IsMusicSymbol()) {
        if (selected) {
            c.artist->SetTextColorIndex(kSymbolSelectedText);
        }
        // A centred symbol 12 pixels wide at x 100 starts at 94. GetRect halves the same
        // GetSymbolWidth, so box and drawing agree.
        const int32_t left = (GetKind() & SymbolRecord::kCentred) ? x - c.artist->GetSymbolWidth(GetCode()) / 2 : x;
        c.artist->DrawSymbol(left, y, GetCode());
        // The artist is shared, so the normal colour is put back for whatever is drawn next.
        if (selected) {
            c.artist->SetTextColorIndex(kNormalText);
        }
    } else {
        c.artist->DrawChar(x, y, GetCode());
        if (selected) {
            CRect box;
            // GetRect pushes and pops the font itself, so the call nests within the pair around
            // this drawing.
            GetRect(&box);
            c.artist->FrameRectDotted(box);
        }
    }
    c.artist->PopFont();
}

void CSymbol::Edit()
{
    if (IsFontSymbol()) {
        if (CVesDoc* doc = Current().doc) {
            doc->DoCommand(kEditCommand);
        }
    }
}

void CSymbol::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    const CurrentContext& c = Current();
    if (c.artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    const int32_t x = AnchorX();
    if (IsBarlineSymbol()) {
        // The box reaches half a staff space to each side of the line, which gives a thin line
        // some width: space 8 at x 100 spans 96 to 104.
        const int half = std::max<int>(c.staff->GetSpace(), 1) / 2;
        RECT system;
        c.line->GetLineRect(system);
        rect->SetRect(x - half, system.top - half, x + half, system.bottom);
        return;
    }
    const int32_t y = AnchorY();
    c.artist->PushFont();
    SelectOwnFont();
    const FontMetrics m = c.artist->GetCharMetrics(GetCode());
    // The width must come from the same call DrawShape centres with; only the height is taken from
    // the character metrics.
    const int width = IsMusicSymbol() ? c.artist->GetSymbolWidth(GetCode()) : m.width;
    c.artist->PopFont();
    const int32_t left = (GetKind() & SymbolRecord::kCentred) ? x - width / 2 : x;
    rect->SetRect(left, y - m.ascent, left + width, y + m.descent);
}

void CSymbol::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    // The step is added to the stored offset, so successive calls during one drag add up.
    SetXOffset(static_cast<int16_t>(GetXOffset() + state->dx));
    if (!IsBarlineSymbol()) {
        SetYOffset(static_cast<int16_t>(GetYOffset() + state->dy));
    }
}

void CSymbol::ResolveFonts(CFontArray* table)
{
    // Only a font symbol keeps a font of its own choice; a music symbol's font is rewritten by
    // SelectOwnFont.
    if (IsFontSymbol()) {
        ResolveFontField(table, Rec() + SymbolRecord::kFont + FontSpec::kFaceOffset);
    }
}

void CSymbol::GetEndPoints(CPoint* start, CPoint* end)
{
    if (!IsFontSymbol() || Current().artist == nullptr) {
        CBarItem::GetEndPoints(start, end);
        // A centred music symbol is dropped by its centre, the point its position names: from its box's left edge
        // it would land half its width further left at every drop.
        if (start != nullptr && IsMusicSymbol() && (GetKind() & SymbolRecord::kCentred) != 0) {
            CRect box;
            GetRect(&box);
            start->x = box.left + box.Width() / 2;
        }
        return;
    }
    // Both points lie at the anchor's height, one character width apart, and either pointer may be
    // null.
    CArtist* artist = Current().artist;
    artist->PushFont();
    SelectOwnFont();
    const int width = artist->GetCharWidth(GetCode());
    artist->PopFont();
    const CPoint s(AnchorX(), AnchorY());
    if (start != nullptr) {
        *start = s;
    }
    if (end != nullptr) {
        *end = CPoint(s.x + width, s.y);
    }
}

CBarItem* CSymbol::Relocate(const CScoreCursor& from, const CScoreCursor& to)
{
    // Height and kind are read before the move because the base may answer another item than this
    // one. The height then goes to whichever item came back, and a null result is passed on.
    const int16_t height = GetYOffset();
    const bool keepHeight = IsMusicSymbol();
    CBarItem* moved = CBarItem::Relocate(from, to);
    if (moved != nullptr && keepHeight) {
        moved->SetYOffset(height);
    }
    return moved;
}
