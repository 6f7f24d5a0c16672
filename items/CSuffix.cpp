#include "items/CSuffix.h"

#include <algorithm>
#include <cstring>

#include "InstrMgr/CChordLib.h"
#include "score/ItemTypes.h"

CSuffix::CSuffix()
{
    SetType(kSuffixItem);
    SetSize(static_cast<int16_t>(SuffixRecord::kStoredSize + ItemRecord::kObjectWord));
}

int CSuffix::GetElementCount() const
{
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
    BYTE* element = Rec() + SuffixRecord::kElements + SuffixRecord::Element::kSize * n;
    std::memset(element, 0, SuffixRecord::Element::kSize);
    StoreI16(element + SuffixRecord::Element::kXAdvance, 20);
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
    StoreU8(Rec() + SuffixRecord::kRootOffset, static_cast<BYTE>(((offset % 12) + 144) % 12));
}

void CSuffix::SetChord(int rootPitch, int count, const int* tones)
{
    const int n = std::clamp(count, 0, SuffixRecord::kMaxTones);
    int8_t intervals[SuffixRecord::kMaxTones] = {};
    for (int i = 0; i < n; ++i) {
        intervals[i] = static_cast<int8_t>(tones[i] - tones[0]);
        StoreI8(Rec() + SuffixRecord::kTones + i, intervals[i]);
    }
    StoreU8(Rec() + SuffixRecord::kToneCount, static_cast<BYTE>(n));
    StoreU16(Rec() + SuffixRecord::kCode, CChordLib::MakeChordCode(0, intervals, n));
    SetRootOffset(n > 0 ? rootPitch - tones[0] : 0);
}
