/*
 * Splits a mark's text into placed runs of characters and music glyphs, and serves drawing, hit
 * testing and bounds from that one layout. DrawShape, HitTest and GetRect each rebuild the pieces
 * through LayOutText, so the shape seen, clicked and measured agrees. The fonts, offsets and text
 * live in the item's record, and the layout is not cached. LayOutText changes the artist's font
 * and the context's current staff; its callers here bracket it with PushFont and PopFont, which
 * covers the font but not the staff. HitTest leaves the hit part in the shared hit state, from
 * which DragMove picks the offsets to move.
 */
#include "items/CTextJumper.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CFontArray.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "draw/FontRefs.h"
#include "items/ItemShared.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/ItemTypes.h"

namespace {

// The glyphs' drop below the text baseline (1/120 space) that drawing adds to their own offsets.
constexpr int kGlyphDrop = 90;

} // namespace

CTextJumper::CTextJumper()
{
    SetType(kJumperItem);
    SetSize(static_cast<int16_t>(TextJumperRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CTextJumper::ResetOffsets()
{
    StoreI16(Rec() + TextJumperRecord::kXOffset, 0);
    StoreI16(Rec() + TextJumperRecord::kHeight, TextJumperRecord::kDefaultHeight);
    StoreI16(Rec() + TextJumperRecord::kSegnoX, 0);
    StoreI16(Rec() + TextJumperRecord::kSegnoY, TextJumperRecord::kDefaultGlyphY);
    StoreI16(Rec() + TextJumperRecord::kCodaX, 0);
    StoreI16(Rec() + TextJumperRecord::kCodaY, TextJumperRecord::kDefaultGlyphY);
}

void CTextJumper::SetDefaults(BYTE kind)
{
    CJumper::SetDefaults(kind);
    // Set again after the base's defaults have run, so that the size of this type's record is the
    // one that stands.
    SetSize(static_cast<int16_t>(TextJumperRecord::kStoredSize + ItemRecord::kObjectWord));
    ResetOffsets();
    const FontSpec text = EndingFont();
    text.Store(Rec() + TextJumperRecord::kTextFont);
    // A text size of 12 gives a glyph size of 24. The result is stored as a font of its own, so
    // the layout does not derive it from the text font again.
    const FontSpec glyph { GetDefaultFonts().music.face, static_cast<int16_t>(text.size * 2), 0, 0 };
    glyph.Store(Rec() + TextJumperRecord::kGlyphFont);
    SetText("");
}

void CTextJumper::SelectGlyphFont()
{
    int32_t size = FontSpec::Load(Rec() + TextJumperRecord::kGlyphFont).size;
    const BYTE percent = LoadU8(Rec() + ItemRecord::kScale);
    // A scale of 0 means unscaled, not invisible. Otherwise the size is a percentage, rounded
    // down: 25 at 75 percent gives 18.
    if (percent != 0) {
        size = size * percent / 100;
    }
    Current().artist->SelectDorirFont(ScaleToView(size));
}

std::vector<CTextJumper::Piece> CTextJumper::LayOutText()
{
    std::vector<Piece> pieces;
    CurrentContext& c = Current();
    CArtist* artist = c.artist;
    const std::string text = GetText();
    const CLine* line = c.bar != nullptr ? c.bar->GetLine() : nullptr;
    // These exits come before a font is selected or the current staff is replaced, so an empty
    // mark leaves both as they were.
    if (artist == nullptr || line == nullptr || text.empty()) {
        return pieces;
    }
    // Jump marks stand over the system's first shown staff, whichever staff was current.
    c.staff = line->GetStaff(line->GetFirstVisibleStaff());
    if (c.staff == nullptr) {
        return pieces;
    }
    const int textSize = SelectFont(Rec() + TextJumperRecord::kTextFont);
    // The stored height counts upward from the system's top while y grows downward, hence the
    // subtraction.
    const int32_t y = SystemTop(c.bar) - c.staff->UnitsToPixels(LoadI16(Rec() + TextJumperRecord::kHeight));
    int32_t x = c.bar->GetLeft() + PageToPixels(LoadI16(Rec() + TextJumperRecord::kXOffset));
    const int glyphPoints = FontSpec::Load(Rec() + TextJumperRecord::kGlyphFont).size;
    std::string run;
    // Closes the collected run and moves x past it. The width is measured in the font selected at
    // that moment, so the text font must be on whenever this runs.
    auto flush = [&] {
        if (!run.empty()) {
            const int width = artist->GetTextWidth(run.c_str());
            pieces.push_back(Piece { static_cast<int>(x), static_cast<int>(y), width, textSize / 2, 0, run });
            x += width;
            run.clear();
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // A '#' at the end of the text or before another character stays plain text. "To #2" gives
        // the run "To " and one coda glyph.
        const bool glyph = text[i] == '#' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2');
        if (!glyph) {
            run += text[i];
            continue;
        }
        flush();
        const bool segno = text[i + 1] == '1';
        ++i;
        SelectGlyphFont();
        const int glyphSize = artist->GetFontSpec().size;
        // The division comes first and drops the remainder: a glyph size of 24 adds 80 to the
        // segno's drop, and 23 adds only 60. It uses the stored size, before the scale percentage.
        int drop = segno ? LoadI16(Rec() + TextJumperRecord::kSegnoY) + glyphPoints / 6 * 20
                         : LoadI16(Rec() + TextJumperRecord::kCodaY);
        drop += kGlyphDrop;
        const int code = segno ? kSegnoGlyph : kCodaGlyph;
        const int offset =
            PageToPixels(LoadI16(Rec() + (segno ? TextJumperRecord::kSegnoX : TextJumperRecord::kCodaX)));
        const int width = artist->GetCharWidth(code);
        // The glyph's own offset shifts this piece alone. Since x then advances by the bare width,
        // dragging a glyph does not push the text after it.
        pieces.push_back(Piece { static_cast<int>(x + offset),
                                 static_cast<int>(y + c.staff->UnitsToPixels(drop)),
                                 width,
                                 glyphSize / 2,
                                 code,
                                 {} });
        x += width;
        SelectFont(Rec() + TextJumperRecord::kTextFont);
    }
    flush();
    if (IsClosingMark()) {
        // Flush with the measure's right edge, whatever the text's length.
        const int32_t shift = c.bar->GetWidth() - (x - pieces.front().x);
        for (Piece& p : pieces) {
            p.x += shift;
        }
    }
    return pieces;
}

void CTextJumper::DrawShape()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    artist->PushFont();
    const std::vector<Piece> pieces = LayOutText();
    // LayOutText leaves the text font selected, which the runs rely on; each glyph therefore
    // switches back after itself.
    for (const Piece& p : pieces) {
        if (p.glyph == 0) {
            artist->DrawTextLeft(p.x, p.y, p.text.c_str());
            continue;
        }
        SelectGlyphFont();
        artist->DrawChar(p.x, p.y, p.glyph);
        SelectFont(Rec() + TextJumperRecord::kTextFont);
    }
    artist->PopFont();
}

BOOL CTextJumper::HitTest(int32_t x, int32_t y)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return FALSE;
    }
    artist->PushFont();
    const std::vector<Piece> pieces = LayOutText();
    int16_t part = -1;
    for (const Piece& p : pieces) {
        // The box reaches from the baseline up by the piece's height, both edges included.
        // Sideways the right edge is excluded, so neighbours do not both claim the same pixel.
        if (y < p.y - p.height || y > p.y) {
            continue;
        }
        if (p.glyph != 0) {
            if (x >= p.x && x < p.x + p.width) {
                part = p.glyph == kSegnoGlyph ? kSegnoPart : kCodaPart;
                break;
            }
            continue;
        }
        // Character by character, each in its own box.
        int32_t left = p.x;
        for (char ch : p.text) {
            // Measured in the text font that LayOutText left on. The cast keeps characters above
            // 127 from becoming negative codes.
            const int width = artist->GetCharWidth(static_cast<unsigned char>(ch));
            if (x >= left && x < left + width) {
                part = kTextPart;
                break;
            }
            left += width;
        }
        if (part >= 0) {
            break;
        }
    }
    artist->PopFont();
    if (part < 0) {
        return FALSE;
    }
    // DragMove later reads this part, so a press must be hit-tested before it is dragged.
    RecordHit(part, 0);
    GetHitState().level = kHitLevel;
    return TRUE;
}

void CTextJumper::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    artist->PushFont();
    for (const Piece& p : LayOutText()) {
        const CRect box(p.x, p.y - p.height, p.x + p.width, p.y);
        if (rect->IsRectEmpty()) {
            *rect = box;
        } else {
            rect->UnionRect(*rect, box);
        }
    }
    artist->PopFont();
}

void CTextJumper::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    // The delta is added to the stored value, so successive moves accumulate.
    auto add = [this](int offset, int delta) {
        StoreI16(Rec() + offset, static_cast<int16_t>(LoadI16(Rec() + offset) + delta));
    };
    switch (GetHitState().part) {
    case kSegnoPart:
        add(TextJumperRecord::kSegnoX, state->dx);
        add(TextJumperRecord::kSegnoY, state->dy);
        break;
    case kCodaPart:
        add(TextJumperRecord::kCodaX, state->dx);
        add(TextJumperRecord::kCodaY, state->dy);
        break;
    default:
        add(TextJumperRecord::kXOffset, state->dx);
        // Height counts upward but dy downward, so the sign turns: a drag of 10 down takes 10 off
        // the height. The glyphs' y offsets are drops and take dy as it is.
        add(TextJumperRecord::kHeight, -state->dy);
        break;
    }
}

void CTextJumper::ResolveFonts(CFontArray* table)
{
    ResolveFontField(table, Rec() + TextJumperRecord::kTextFont + FontSpec::kFaceOffset);
    ResolveFontField(table, Rec() + TextJumperRecord::kGlyphFont + FontSpec::kFaceOffset);
}
