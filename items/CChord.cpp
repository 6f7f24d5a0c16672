/*
 * Keeps a chord symbol's letters, accidentals and height in packed record fields and turns them
 * into a drawing, a box and edits. Respelling and both kinds of transposition read the record into
 * a ChordSpelling, let a helper change it and write it back. Drawing and measuring both start from
 * GetAnchor, which needs a current measure and staff, so the current context has to be set up
 * before either is called.
 */
#include "items/CChord.h"

#include <algorithm>
#include <cstdlib>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "items/ChordSymbolArt.h"
#include "items/ItemDrawing.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {

// Letters and accidentals read from a damaged record stay within their ranges.
SpelledNote ReadNote(int step, int accidental)
{
    // A step byte of 9 reads as 2, and an accidental above kAccDoubleFlat reads as none, since the
    // three stored bits can hold 0 to 7. The setters store the step as given, so the range is
    // enforced here on reading.
    return SpelledNote { step % 7, accidental <= kAccDoubleFlat ? accidental : kAccNone };
}

} // namespace

CChord::CChord()
{
    SetType(kChordItem);
    SetSize(static_cast<int16_t>(ChordRecord::kStoredSize + ItemRecord::kObjectWord));
}

SpelledNote CChord::GetRoot() const
{
    const BYTE bits = LoadU8(Rec() + ChordRecord::kBits);
    return ReadNote(LoadU8(Rec() + ChordRecord::kRootStep), (bits >> ChordRecord::kRootAccShift) & 7);
}

void CChord::SetRoot(const SpelledNote& root)
{
    BYTE* bits = Rec() + ChordRecord::kBits;
    // The same byte holds the bass accidental and the bass flags, so only the root's three bits
    // are cleared and replaced.
    StoreU8(bits, static_cast<BYTE>((LoadU8(bits) & ~(7 << ChordRecord::kRootAccShift)) |
                                    ((root.accidental & 7) << ChordRecord::kRootAccShift)));
    StoreU8(Rec() + ChordRecord::kRootStep, static_cast<BYTE>(root.step));
}

SpelledNote CChord::GetBass() const
{
    const BYTE bits = LoadU8(Rec() + ChordRecord::kBits);
    return ReadNote(LoadU8(Rec() + ChordRecord::kBassStep), (bits >> ChordRecord::kBassAccShift) & 7);
}

void CChord::SetBass(const SpelledNote& bass)
{
    BYTE* bits = Rec() + ChordRecord::kBits;
    StoreU8(bits, static_cast<BYTE>((LoadU8(bits) & ~(7 << ChordRecord::kBassAccShift)) |
                                    ((bass.accidental & 7) << ChordRecord::kBassAccShift)));
    StoreU8(Rec() + ChordRecord::kBassStep, static_cast<BYTE>(bass.step));
}

void CChord::SetHasBass(bool on)
{
    BYTE* bits = Rec() + ChordRecord::kBits;
    // Only the flag changes. The bass letter and accidental stay in the record, so switching the
    // bass off and on again brings back the same one.
    StoreU8(bits,
            static_cast<BYTE>(on ? (LoadU8(bits) | ChordRecord::kHasBass) : (LoadU8(bits) & ~ChordRecord::kHasBass)));
}

ChordSpelling CChord::GetSpelling() const
{
    return ChordSpelling { GetRoot(), GetBass(), HasBass() };
}

void CChord::SetSpelling(const ChordSpelling& spelling)
{
    SetRoot(spelling.root);
    // Without a bass in the spelling the stored letters are left alone. The has-bass flag is not
    // written in either case, so adding a bass also takes a call to SetHasBass.
    if (spelling.hasBass)
        SetBass(spelling.bass);
}

void CChord::SetYOffset(int16_t offset)
{
    StoreI16(Rec() + ChordRecord::kYOffset,
             static_cast<int16_t>(std::clamp<int>(offset, -ChordRecord::kMaxYOffset, ChordRecord::kMaxYOffset)));
}

void CChord::Respell()
{
    ChordSpelling spelling = GetSpelling();
    RespellChord(spelling);
    SetSpelling(spelling);
}

void CChord::Transpose(int16_t amount, int16_t mode)
{
    int16_t clef = 0;
    int16_t key = 0;
    // Without a current track measure the key stays 0. The clef is fetched along with the key but
    // plays no part in the transposition.
    if (CTrkBar* bar = Current().trkBar)
        bar->GetClefAndKeyAt(GetPos(), &clef, &key);
    TransposeInKey(amount, mode, key);
}

void CChord::TransposeInKey(int16_t amount, int16_t mode, int key)
{
    ChordSpelling spelling = GetSpelling();
    TransposeChord(spelling, amount, mode, key);
    SetSpelling(spelling);
}

void CChord::TransposeSemitones(int16_t oldKey, int16_t newKey, int16_t, int16_t semitones)
{
    ChordSpelling spelling = GetSpelling();
    TransposeChordSemitones(spelling, oldKey, newKey, semitones);
    SetSpelling(spelling);
}

bool CChord::GetAnchor(int32_t* x, int32_t* y)
{
    const CurrentContext& c = Current();
    // On failure x and y are left untouched, so callers must test the result before using them.
    if (c.bar == nullptr || c.staff == nullptr)
        return false;
    *x = c.bar->PosToX(GetPos());
    *y = c.staff->OffsetToY(c.staff->GetChordLine() + GetYOffset());
    return true;
}

namespace {

// The artist's zoom scaled by an item's size percent while it lives.
class CItemZoom {
public:
    CItemZoom(CArtist* artist, int percent) : m_artist(artist), m_zoom(artist->GetZoom())
    {
        // A zoom of 200 at 75 percent becomes 150. A stored size of 0 counts as full size, and the
        // destructor puts back the zoom read at construction.
        if (percent != 0 && percent != 100)
            m_artist->SetZoom(m_zoom * percent / 100);
    }
    ~CItemZoom() { m_artist->SetZoom(m_zoom); }
    CItemZoom(const CItemZoom&) = delete;
    CItemZoom& operator=(const CItemZoom&) = delete;

private:
    CArtist* m_artist;
    int m_zoom;
};

} // namespace

void CChord::DrawShape()
{
    CArtist* artist = Current().artist;
    int32_t x = 0;
    int32_t y = 0;
    if (artist == nullptr || !GetAnchor(&x, &y))
        return;
    artist->PushFont();
    {
        // The inner block ends the scaled zoom before the font is restored and the handle is
        // drawn, so the handle does not shrink or grow with the symbol.
        CItemZoom zoom(artist, LoadU8(Rec() + ItemRecord::kScale));
        const SpelledNote root = GetRoot();
        const SpelledNote bass = GetBass();
        DrawChordSymbol(x, y, root.step, root.accidental, bass.step, bass.accidental, HasBass() && !IsBassHidden(),
                        false, static_cast<uint16_t>(GetEntry()));
    }
    artist->PopFont();
    if (IsSelected(-32767) && !IsHighlightSuppressed())
        artist->DrawHandle(x, y, false);
}

void CChord::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    CArtist* artist = Current().artist;
    int32_t x = 0;
    int32_t y = 0;
    if (artist == nullptr || !GetAnchor(&x, &y))
        return;
    artist->PushFont();
    CItemZoom zoom(artist, LoadU8(Rec() + ItemRecord::kScale));
    const SpelledNote root = GetRoot();
    const SpelledNote bass = GetBass();
    // The bass condition is the one DrawShape uses, so a hidden bass adds no width.
    const int width = GetChordSymbolWidth(root.step, root.accidental, bass.step, bass.accidental,
                                          HasBass() && !IsBassHidden(), static_cast<uint16_t>(GetEntry()));
    SelectChordRootFont();
    const FontMetrics metrics = artist->GetFontMetrics();
    artist->PopFont();
    // The anchor is the bottom left corner: with y 100, ascent 12 and descent 4 the box runs from
    // 84 to 100.
    rect->SetRect(x, y - (metrics.ascent + metrics.descent), x + width, y);
}

void CChord::MoveBy(int16_t dx, int16_t dy)
{
    const CurrentContext& c = Current();
    if (dx != 0 && c.bar != nullptr)
        SetPos(static_cast<uint16_t>(c.bar->StepPosToNextX(static_cast<int16_t>(GetPos()), dx > 0 ? 1 : -1)));
    if (dy == 0 || c.staff == nullptr)
        return;
    // Only the sign of dy counts, and a positive one lowers the offset.
    const int step = dy > 0 ? -1 : 1;
    const int line = c.staff->GetChordLine();
    const int32_t start = c.staff->OffsetToY(line + GetYOffset());
    int offset = GetYOffset();
    // One pixel is at most 120 units at the smallest space.
    for (int i = 0; i < 240 && c.staff->OffsetToY(line + offset) == start; ++i) {
        // At the limit the search stops, and the last offset within range is stored even if y has
        // not changed yet.
        if (std::abs(offset + step) > ChordRecord::kMaxYOffset)
            break;
        offset += step;
    }
    SetYOffset(static_cast<int16_t>(offset));
}

CBarItem* CChord::Relocate(const CScoreCursor& from, const CScoreCursor& to)
{
    // The base moves the item first, and the height is then set on the item it returns, which may
    // be null.
    CBarItem* moved = CBarItem::Relocate(from, to);
    CScore* score = Current().score;
    if (moved == nullptr || score == nullptr || to.track == from.track || to.bar < 0 || to.bar >= score->GetBarCount())
        return moved;
    const CLine* line = score->GetBar(to.bar)->GetLine();
    const CStaff* staff = line != nullptr ? line->GetStaff(to.track) : nullptr;
    // A drop offset of -30 on a staff whose chord line is at -40 is stored as 10.
    if (staff != nullptr)
        moved->SetYOffset(static_cast<int16_t>(to.yOffset - staff->GetChordLine()));
    return moved;
}
