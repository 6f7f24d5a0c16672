/*
 * Keeps one staff's values as raw fields at fixed offsets in its item record, and turns them into
 * pixel positions and symbols on the page. Accessors taking a voice or bracket slot check the
 * index first, so a bad one reads as 0 or writes nothing. Distances go through UnitsToPixels, so
 * they follow the staff's current space. The drawing methods take their artist from the current
 * context and do nothing without one; they expect the staff's space, rectangle and reference y to
 * be set beforehand. ShownIndicators picks a range of handles, DrawIndicators walks it, and
 * GetIndicatorRect places each through GetIndicatorY.
 */
#include "score/CStaff.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "items/KeySigSymbols.h"
#include "items/TextRecord.h"
#include "platform/core/MulDiv.h"
#include "score/CMeter.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CTrack.h"
#include "score/ItemTypes.h"
#include "score/PageRecord.h"

namespace {

constexpr int kReferenceBit = 8;
// Bits 0 to 14 are searched, so line numbers run from -8 to 6; bit 15 never counts as a line.
constexpr int kMaskBits = 15;

} // namespace

CStaff::CStaff()
{
    SetType(kStaffItem);
    SetSize(static_cast<int16_t>(StaffRecord::kMemorySize));
}

// Leaves the rectangle, the reference y, the slash line and the bracket slots as they are; those
// have to be set separately.
void CStaff::SetDefaults()
{
    BYTE* r = Rec();
    SetType(kStaffItem);
    StoreU8(r + StaffRecord::kKey, 0);
    StoreU8(r + StaffRecord::kClef, 0);
    SetScale(100);
    StoreI16(r + StaffRecord::kWord1, 6);
    SetSpace(6);
    SetPenWidth(24);
    SetLineMask(StaffRecord::kFiveLines);
    SetStaffFlags(StaffRecord::kVisible | StaffRecord::kDefaultFlag);
    StoreU8(r + StaffRecord::kShowFlags,
            StaffRecord::kShowDefault | StaffRecord::kShowClef | StaffRecord::kShowTime | StaffRecord::kShowKey);
    // Negative is upward: 480/120 puts the chord-symbol line four spaces above the reference line.
    StoreI16(r + StaffRecord::kIndicatorOffset, -480);
    // The voices' lines start five spaces below the reference line (600/120) and follow two spaces
    // apart, down to 2280, or 19 spaces, for voice 7.
    for (int v = 0; v < 8; ++v) {
        SetVoiceOffset(v, static_cast<int16_t>(600 + 240 * v));
    }
    SetGap(static_cast<int16_t>(GetPreferences().GetStaffDistance() + 480));
}

void CStaff::Read(CFile* file)
{
    CArrayItem::Read(file);
    // A stored record may still carry the mark, so it is dropped after the base class has filled
    // the record.
    SetStaffFlags(static_cast<BYTE>(GetStaffFlags() & ~StaffRecord::kDrawn));
}

void CStaff::Write(CFile* file)
{
    const BYTE flags = GetStaffFlags();
    // The base class writes the live record, so the mark is taken out of it for the duration of
    // the write. Both ways out put the old flags back, so that saving, even when it throws,
    // doesn't disturb the working state.
    SetStaffFlags(static_cast<BYTE>(flags & ~StaffRecord::kDrawn));
    try {
        CArrayItem::Write(file);
    } catch (...) {
        SetStaffFlags(flags);
        throw;
    }
    SetStaffFlags(flags);
}

void CStaff::SetPenWidth(int16_t width)
{
    StoreI16(Rec() + StaffRecord::kPenWidth, width);
    // The class follows from the width: 71 gives 1, 72 and 135 give 2, 136 gives 3. Storing a
    // width without this step would leave the two fields disagreeing.
    const BYTE thickness = width < 72 ? 1 : width < 136 ? 2 : 3;
    StoreU8(Rec() + StaffRecord::kThickness, thickness);
}

void CStaff::SetVisible(bool visible)
{
    const BYTE flags = GetStaffFlags();
    SetStaffFlags(visible ? (flags | StaffRecord::kVisible) : (flags & ~StaffRecord::kVisible));
}

void CStaff::GetStaffRect(RECT& rect) const
{
    LoadRect(Rec() + StaffRecord::kRect, rect);
}

void CStaff::GetRect(CRect* rect)
{
    GetStaffRect(*rect);
}

void CStaff::SetRect(const RECT& rect)
{
    StoreRect(Rec() + StaffRecord::kRect, rect);
}

int16_t CStaff::GetVoiceOffset(int voice) const
{
    return voice >= 0 && voice < 8 ? LoadI16(Rec() + StaffRecord::kVoiceOffsets + 2 * voice) : 0;
}

void CStaff::SetVoiceOffset(int voice, int16_t offset)
{
    if (voice >= 0 && voice < 8) {
        StoreI16(Rec() + StaffRecord::kVoiceOffsets + 2 * voice, offset);
    }
}

// Searches from the highest bit down, GetBottomLine from the lowest up. With bits 4 to 8 set, the
// top is 8 - 8 = 0 and the bottom 4 - 8 = -4. An empty mask answers 0, the same as a lone
// reference line.
int CStaff::GetTopLine() const
{
    const uint16_t mask = GetLineMask();
    for (int bit = kMaskBits - 1; bit >= 0; --bit) {
        if (mask & (1u << bit)) {
            return bit - kReferenceBit;
        }
    }
    return 0;
}

int CStaff::GetBottomLine() const
{
    const uint16_t mask = GetLineMask();
    for (int bit = 0; bit < kMaskBits; ++bit) {
        if (mask & (1u << bit)) {
            return bit - kReferenceBit;
        }
    }
    return 0;
}

BYTE CStaff::GetBracketKind(int slot) const
{
    return slot >= 0 && slot < StaffRecord::kBracketCount ? LoadU8(Bracket(slot) + StaffRecord::kBracketKind) : 0;
}

BYTE CStaff::GetBracketSpan(int slot) const
{
    return slot >= 0 && slot < StaffRecord::kBracketCount ? LoadU8(Bracket(slot) + StaffRecord::kBracketSpan) : 0;
}

int16_t CStaff::GetBracketWidth(int slot) const
{
    return slot >= 0 && slot < StaffRecord::kBracketCount ? LoadI16(Bracket(slot) + StaffRecord::kBracketWidth) : 0;
}

int16_t CStaff::GetBracketOffset(int slot) const
{
    return slot >= 0 && slot < StaffRecord::kBracketCount ? LoadI16(Bracket(slot) + StaffRecord::kBracketOffset) : 0;
}

void CStaff::SetBracket(int slot, BYTE kind, BYTE span, int16_t width, int16_t offset)
{
    if (slot < 0 || slot >= StaffRecord::kBracketCount) {
        return;
    }
    BYTE* b = Bracket(slot);
    StoreU8(b + StaffRecord::kBracketKind, kind);
    StoreU8(b + StaffRecord::kBracketSpan, span);
    StoreI16(b + StaffRecord::kBracketZero1, 0);
    StoreI16(b + StaffRecord::kBracketZero2, 0);
    StoreI16(b + StaffRecord::kBracketWidth, width);
    StoreI16(b + StaffRecord::kBracketOffset, offset);
}

// The lowest slot with a kind from 1 to 4 decides, even if a later slot spans further. On track 2
// a span of 3 gives 5. When false is answered, lastStaff is left unwritten.
bool CStaff::FindBracketEnd(int16_t* lastStaff) const
{
    for (int slot = 0; slot < StaffRecord::kBracketCount; ++slot) {
        const BYTE kind = GetBracketKind(slot);
        if (kind >= 1 && kind <= 4) {
            if (lastStaff != nullptr) {
                *lastStaff = static_cast<int16_t>(GetTrack() + GetBracketSpan(slot));
            }
            return true;
        }
    }
    return false;
}

int32_t CStaff::UnitsToPixels(int32_t units) const
{
    return MulDiv(units, GetSpace(), 120);
}

// The division alone is only an estimate, because rounding can make it convert back to a different
// pixel; StepToPixels adjusts it against the wanted value. A space of 0 has no inverse and answers
// 0 before the division.
int32_t CStaff::PixelsToUnits(int32_t pixels) const
{
    return GetSpace() == 0 ? 0 : StepToPixels(MulDiv(pixels, 120, GetSpace()), pixels);
}

bool CStaff::ShowsKeySignatures() const
{
    const CScore* score = Current().score;
    const CTrack* track =
        score != nullptr && GetTrack() < score->GetTrackCount() ? score->GetTrack(GetTrack()) : nullptr;
    // Without a current score, or with a track index past its end, the staff counts as a normal
    // one and shows its key.
    return track == nullptr || track->IsNormalStaff();
}

void CStaff::DrawKeySignature(int32_t x0, int32_t x, int key, int previous, int clef, int cancellation, int placement,
                              bool beforeBarline) const
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    const int space = GetSpace();
    for (const KeySigSymbol& s : GetKeyChangeSymbols(previous, key, clef, cancellation, placement, beforeBarline)) {
        const int32_t from = s.fromMeasureLeft ? x0 : x;
        // The symbol's x counts half spaces: with a space of 6 pixels, an x of 2 lands 6 pixels to
        // the right of its origin.
        artist->DrawSymbol(from + MulDiv(s.x, space, 2), StaffPosToY(s.position), s.glyph);
    }
}

void CStaff::DrawTimeSignature(int32_t x, const BYTE* meter) const
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || meter == nullptr) {
        return;
    }
    RECT r;
    GetStaffRect(r);
    const int32_t middle = (r.top + r.bottom) / 2;
    const BYTE signs = LoadU8(meter + MeterRecord::kFlags1);
    // A sign replaces the figures altogether, and the common sign wins if both bits are set.
    if (signs & (CMeter::kCommonTime | CMeter::kCutTime)) {
        artist->DrawSymbol(x, middle, (signs & CMeter::kCommonTime) ? kCommonTimeGlyph : kCutTimeGlyph);
        return;
    }
    const std::string top = std::to_string(LoadU8(meter + MeterRecord::kNumerator));
    const std::string bottom = std::to_string(LoadU8(meter + MeterRecord::kDenominator));
    auto widthOf = [artist](const std::string& figure) {
        int width = 0;
        for (char digit : figure) {
            width += artist->GetSymbolWidth(kTimeDigitGlyph + (digit - '0'));
        }
        return width;
    };
    const int widest = std::max(widthOf(top), widthOf(bottom));
    auto drawFigure = [&](const std::string& figure, int32_t y) {
        // Half of the spare width goes to the left. If each digit is 5 pixels wide, 12 over 8 has
        // a widest of 10, and the 8 starts at x + 2.
        int32_t at = x + (widest - widthOf(figure)) / 2;
        for (char digit : figure) {
            const int glyph = kTimeDigitGlyph + (digit - '0');
            artist->DrawSymbol(at, y, glyph);
            at += artist->GetSymbolWidth(glyph);
        }
    };
    const int space = GetSpace();
    drawFigure(top, middle - space);
    drawFigure(bottom, middle + space);
}

void CStaff::DrawFrame(const RECT& rect, const BYTE* style) const
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || style == nullptr) {
        return;
    }
    // The frame record sits in an item at the offset a text keeps it at; its fields count from there.
    const int base = TextRecord::kFrameReserved;
    // The margins are staff units and grow with the space, while the line width is handed to the
    // artist unscaled.
    const int32_t mx = UnitsToPixels(LoadI16(style + TextRecord::kFrameMarginX - base));
    const int32_t my = UnitsToPixels(LoadI16(style + TextRecord::kFrameMarginY - base));
    int width = LoadI16(style + TextRecord::kFrameLineWidth - base);
    artist->SetPenWidth(width == 2 ? 10 : width);
    artist->FrameRect(RECT { rect.left - mx, rect.top - my, rect.right + mx, rect.bottom + my });
    // The pen is left at 20, not at the width it had before the call, so a caller that needs
    // another width must set it again.
    artist->SetPenWidth(20);
}

int32_t CStaff::GetIndicatorY(int index) const
{
    if (index == kChordIndicator) {
        return GetChordLineY();
    }
    if (index == kSlashIndicator) {
        return StaffPosToY(GetSlashLine());
    }
    if (index >= kFirstLyricIndicator && index <= kLastLyricIndicator) {
        // Indicators 2 to 9 stand for voices 0 to 7.
        return OffsetToY(GetVoiceOffset(index - kFirstLyricIndicator));
    }
    return GetReferenceY();
}

void CStaff::GetIndicatorRect(int index, RECT& rect) const
{
    // This check is needed because GetIndicatorY answers the reference line for an unknown index,
    // which would otherwise yield a plausible handle.
    if (index < kChordIndicator || index > kLastLyricIndicator) {
        rect = RECT {};
        return;
    }
    RECT staff;
    GetStaffRect(staff);
    const int32_t y = GetIndicatorY(index);
    rect = RECT { staff.left - 8, y - 2, staff.left - 3, y + 3 };
}

bool CStaff::ShownIndicators(uint8_t displays, int verses, int* first, int* last)
{
    // The displays are tested in order, so chord positions hide slash positions, and both hide the
    // lyric lines. When none is on, first and last are not written.
    if (displays & CScoreCursor::kShowChordPositions) {
        *first = *last = kChordIndicator;
    } else if (displays & CScoreCursor::kShowSlashPositions) {
        *first = *last = kSlashIndicator;
    } else if (displays & CScoreCursor::kShowLyricPositions) {
        *first = kFirstLyricIndicator;
        *last = kFirstLyricIndicator + std::clamp(verses, 1, kLastLyricIndicator - kFirstLyricIndicator + 1) - 1;
    } else {
        return false;
    }
    return true;
}

void CStaff::DrawIndicators(int first, int last) const
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || !IsVisible()) {
        return;
    }
    // The range is cut to the existing indicators, and a first beyond last draws nothing.
    for (int i = std::max(first, 0); i <= std::min(last, static_cast<int>(kLastLyricIndicator)); ++i) {
        RECT r;
        GetIndicatorRect(i, r);
        artist->FillRectColor(r, CArtist::kBlack);
    }
}
