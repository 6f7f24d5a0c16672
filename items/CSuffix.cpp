/*
 * Keeps a chord suffix as a packed record: tones counted from the first one, and a run of
 * fixed-size text elements at the record's end. Adding or removing an element changes the count
 * and the record size together, and readers take the smaller of the stored count and what the size
 * allows. Drawing and measuring walk the elements in order, and SelectElement puts each one's font
 * on the current artist before its text is drawn or measured.
 */
#include "items/CSuffix.h"

#include <algorithm>
#include <cstring>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "draw/FontSpec.h"
#include "items/ChordSymbolArt.h"
#include "platform/core/MulDiv.h"
#include "score/ItemTypes.h"

CSuffix::CSuffix()
{
    SetType(kSuffixItem);
    SetSize(static_cast<int16_t>(SuffixRecord::kStoredSize + ItemRecord::kObjectWord));
}

int CSuffix::GetElementCount() const
{
    // The stored count is cut to the whole elements that fit behind the fixed part, so a walk
    // stays inside the record. With 30 bytes left for 14-byte elements, a count of 5 reads as 2.
    const int room = (GetSize() - ItemRecord::kObjectWord - SuffixRecord::kElements) / SuffixRecord::Element::kSize;
    return std::clamp<int>(LoadU8(Rec() + SuffixRecord::kElementCount), 0, std::max(room, 0));
}

BYTE* CSuffix::GetElement(int i)
{
    if (i < 0 || i >= GetElementCount())
        return nullptr;
    return Rec() + SuffixRecord::kElements + SuffixRecord::Element::kSize * i;
}

BYTE* CSuffix::AddElement()
{
    const int n = GetElementCount();
    // The new element goes right behind the last counted one and is zeroed; only its advance then
    // gets a value, 20 twentieths, which is one point.
    BYTE* element = Rec() + SuffixRecord::kElements + SuffixRecord::Element::kSize * n;
    std::memset(element, 0, SuffixRecord::Element::kSize);
    StoreI16(element + SuffixRecord::Element::kXAdvance, 20);
    // Size and count grow together. Were only the count raised, GetElementCount would cut elements
    // off as soon as the spare room was used up.
    SetSize(static_cast<int16_t>(GetSize() + SuffixRecord::Element::kSize));
    StoreU8(Rec() + SuffixRecord::kElementCount, static_cast<BYTE>(n + 1));
    return element;
}

void CSuffix::RemoveElement(int i)
{
    const int n = GetElementCount();
    if (i < 0 || i >= n)
        return;
    BYTE* element = GetElement(i);
    // The end comes from the old size, so the room behind the last counted element slides down as
    // well. Size and count may only change after the move.
    BYTE* end = Rec() + GetSize() - ItemRecord::kObjectWord;
    std::memmove(element, element + SuffixRecord::Element::kSize,
                 static_cast<size_t>(end - element - SuffixRecord::Element::kSize));
    SetSize(static_cast<int16_t>(GetSize() - SuffixRecord::Element::kSize));
    StoreU8(Rec() + SuffixRecord::kElementCount, static_cast<BYTE>(n - 1));
}

int CSuffix::GetToneCount() const
{
    return std::min<int>(LoadU8(Rec() + SuffixRecord::kToneCount), SuffixRecord::kMaxTones);
}

int CSuffix::GetInterval(int i) const
{
    // An index outside the tones answers 0, the same value the first tone has.
    return i >= 0 && i < GetToneCount() ? LoadI8(Rec() + SuffixRecord::kTones + i) : 0;
}

int CSuffix::GetIntervals(int8_t* tones) const
{
    const int n = GetToneCount();
    for (int i = 0; i < n; ++i)
        tones[i] = LoadI8(Rec() + SuffixRecord::kTones + i);
    return n;
}

void CSuffix::SetRootOffset(int offset)
{
    // The remainder keeps a negative sign, so 144 (12 times 12) is added before the second
    // reduction: -4 becomes 140 and then 8.
    StoreU8(Rec() + SuffixRecord::kRootOffset, static_cast<BYTE>(((offset % 12) + 144) % 12));
}

void CSuffix::SetChord(int rootPitch, int count, const int* tones)
{
    const int n = std::clamp(count, 0, SuffixRecord::kMaxTones);
    int8_t intervals[SuffixRecord::kMaxTones] = {};
    for (int i = 0; i < n; ++i) {
        // Tones 64, 67, 72 with root 60 are stored as 0, 3, 8, and the root offset of -4 is kept
        // as 8.
        intervals[i] = static_cast<int8_t>(tones[i] - tones[0]);
        StoreI8(Rec() + SuffixRecord::kTones + i, intervals[i]);
    }
    StoreU8(Rec() + SuffixRecord::kToneCount, static_cast<BYTE>(n));
    StoreU16(Rec() + SuffixRecord::kCode, MakeChordCode(0, intervals, n));
    SetRootOffset(n > 0 ? rootPitch - tones[0] : 0);
}

namespace {

// Twentieths of a point to pixels at the artist's zoom.
int TwipsToView(CArtist* artist, int twips)
{
    // At zoom 100, 20 twentieths give 20 * 100 / 2000, one pixel.
    return MulDiv(twips, artist->GetZoom(), 2000);
}

} // namespace

// The font stays selected on the artist after the call, so callers can draw or measure the
// returned text at once. Without an element or an artist the text is empty and the font is left
// alone.
std::string CSuffix::SelectElement(int i)
{
    BYTE* element = GetElement(i);
    CArtist* artist = Current().artist;
    if (element == nullptr || artist == nullptr)
        return {};
    const int piece = LoadU8(element + SuffixRecord::Element::kPiece);
    FontSpec spec = FontSpec::Load(element + SuffixRecord::Element::kFont);
    // Glyph pieces take the default music face whatever face the record names; only this local
    // copy changes.
    if (IsChordGlyphElement(piece))
        spec.face = GetDefaultFonts().defaultMusic.face;
    artist->SetScaledFontSpec(spec);
    return GetChordElementText(piece);
}

int CSuffix::DrawText(int x, int y)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return x + 1;
    int right = x + 1;
    int run = 0;
    for (int i = 0; i < GetElementCount(); ++i) {
        const BYTE* element = GetElement(i);
        const std::string text = SelectElement(i);
        // The advance shifts this element and those after it, while the vertical offset applies to
        // this element alone. A negative advance can pull an element back over earlier ones, hence
        // the running maximum for the right edge.
        run += TwipsToView(artist, LoadI16(element + SuffixRecord::Element::kXAdvance));
        const int dy = TwipsToView(artist, LoadI16(element + SuffixRecord::Element::kYOffset));
        artist->DrawTextLeft(x + run, y + dy, text.c_str());
        run += artist->GetTextWidth(text.c_str());
        right = std::max(right, x + run);
    }
    return right;
}

int CSuffix::GetTextWidth()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return 0;
    int widest = 0;
    int run = 0;
    for (int i = 0; i < GetElementCount(); ++i) {
        const BYTE* element = GetElement(i);
        const std::string text = SelectElement(i);
        run += TwipsToView(artist, LoadI16(element + SuffixRecord::Element::kXAdvance));
        run += artist->GetTextWidth(text.c_str());
        widest = std::max(widest, run);
    }
    return widest;
}

void CSuffix::MeasureText(int n, RECT* rect)
{
    *rect = RECT {};
    CArtist* artist = Current().artist;
    if (artist == nullptr || n < 0 || n >= GetElementCount())
        return;
    int left = 0;
    for (int i = 0; i < n; ++i) {
        left += TwipsToView(artist, LoadI16(GetElement(i) + SuffixRecord::Element::kXAdvance));
        // These are the steps of DrawText, so the box lands where the element is drawn. The width
        // is right only with the font SelectElement has just selected.
        left += artist->GetTextWidth(SelectElement(i).c_str());
    }
    const BYTE* element = GetElement(n);
    left += TwipsToView(artist, LoadI16(element + SuffixRecord::Element::kXAdvance));
    const std::string text = SelectElement(n);
    const int size = artist->Scale(LoadI16(element + SuffixRecord::Element::kFont + FontSpec::kSizeOffset));
    int bottom = TwipsToView(artist, LoadI16(element + SuffixRecord::Element::kYOffset));
    // A piece with a rise has its box moved down by half its size: size 12 at offset 0 spans -6 to
    // 6 instead of -12 to 0.
    if (GetChordElementRise(LoadU8(element + SuffixRecord::Element::kPiece)) != 0)
        bottom += size / 2;
    *rect = RECT { left, bottom - size, left + artist->GetTextWidth(text.c_str()), bottom };
}

void CSuffix::AdjustElements(int piece, int dy, int16_t textFace)
{
    const bool glyph = IsChordGlyphElement(piece);
    const int16_t music = GetDefaultFonts().defaultMusic.face;
    for (int i = 0; i < GetElementCount(); ++i) {
        BYTE* element = GetElement(i);
        if (LoadU8(element + SuffixRecord::Element::kPiece) != piece)
            continue;
        StoreI16(element + SuffixRecord::Element::kYOffset,
                 static_cast<int16_t>(LoadI16(element + SuffixRecord::Element::kYOffset) + dy));
        BYTE* face = element + SuffixRecord::Element::kFont + FontSpec::kFaceOffset;
        if (glyph)
            StoreI16(face, music);
        else if (LoadI16(face) == music)
            StoreI16(face, textFace);
    }
}
