#pragma once
// Field helpers the transcription engine shares between its passes: head onsets and play lengths, places of
// records inside a track measure's buffer, and the track measure's count of voices in use.

#include <algorithm>
#include <cstdint>

#include "items/CRawNote.h"
#include "score/CTrkBar.h"

namespace transcriber {

// Onset offsets are 16-bit: a shift that would leave the range stops at its end.
inline int32_t ClampOffset(int32_t offset)
{
    return std::clamp<int32_t>(offset, -32768, 32767);
}
inline int32_t HeadOnset(const CRawNote* note, int h)
{
    return LoadI16(note->GetHead(h) + HeadRecord::kStartOffset);
}
inline int32_t HeadPlay(const CRawNote* note, int h)
{
    return LoadI32(note->GetHead(h) + HeadRecord::kPlayLength);
}
inline void SetHeadPlay(CRawNote* note, int h, int32_t play)
{
    StoreI32(note->GetHead(h) + HeadRecord::kPlayLength, play);
}
inline void SetHeadOnset(CRawNote* note, int h, int32_t onset)
{
    StoreI16(note->GetHead(h) + HeadRecord::kStartOffset, static_cast<int16_t>(ClampOffset(onset)));
}
// Adds delta to every head's onset offset (the note's time moves the other way).
inline void ShiftOnsets(CRawNote* note, int32_t delta)
{
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        SetHeadOnset(note, h, HeadOnset(note, h) + delta);
    }
}
// Average over the heads of the onset offset, and of the performed end, from the note's time.
inline int32_t AverageOnset(const CRawNote* note)
{
    const int n = std::max(1, note->GetHeadCount());
    int64_t sum = 0;
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        sum += HeadOnset(note, h);
    }
    return static_cast<int32_t>(sum / n);
}
inline int32_t AveragePlay(const CRawNote* note)
{
    const int n = std::max(1, note->GetHeadCount());
    int64_t sum = 0;
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        sum += HeadPlay(note, h);
    }
    return static_cast<int32_t>(sum / n);
}
inline int32_t AverageEnd(const CRawNote* note)
{
    return note->GetSignedTime() + AverageOnset(note) + AveragePlay(note);
}
// The latest performed end of a head, from the note's time.
inline int32_t LatestEnd(const CRawNote* note)
{
    int32_t end = 0;
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        end = std::max(end, HeadOnset(note, h) + HeadPlay(note, h));
    }
    return end;
}
inline uint32_t OffsetOf(const CTrkBar* trkBar, const CBarItem* item)
{
    return static_cast<uint32_t>(reinterpret_cast<const BYTE*>(item) -
                                 reinterpret_cast<const BYTE*>(trkBar->GetItemBuffer()));
}
inline CBarItem* AtOffset(const CTrkBar* trkBar, uint32_t offset)
{
    return reinterpret_cast<CBarItem*>(reinterpret_cast<BYTE*>(trkBar->GetItemBuffer()) + offset);
}
// Bits 3-7 of the track measure's flag byte: the voices in use.
inline void SetVoiceCount(CTrkBar* trkBar, int count)
{
    BYTE* flags = trkBar->Rec() + TrkBarRecord::kSpare;
    StoreU8(flags, static_cast<BYTE>((LoadU8(flags) & 0x07) | (std::clamp(count, 0, 31) << 3)));
}
inline int GetVoiceCount(const CTrkBar* trkBar)
{
    return LoadU8(trkBar->Rec() + TrkBarRecord::kSpare) >> 3;
}

} // namespace transcriber
