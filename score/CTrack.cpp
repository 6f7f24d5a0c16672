#include "score/CTrack.h"

#include <cstdio>
#include <cstring>

#include "score/ItemTypes.h"

namespace {

constexpr int kVoiceCountShift = 1;
constexpr BYTE kVoiceCountMask = 0x1E;

} // namespace

CTrack::CTrack()
{
    SetType(kTrackItem);
    SetSize(static_cast<int16_t>(TrackRecord::kMemorySize));
}

template <class Store> void CTrack::ForVoices(int voice, Store store)
{
    for (int v = 0; v < TrackRecord::kVoiceCountMax; ++v) {
        if (voice == -1 || voice == v) {
            store(Voice(v));
        }
    }
}

void CTrack::SetDefaults()
{
    SetName("");
    StoreU8(Rec() + TrackRecord::kShortName, 0);
    SetInstrument(-1);
    SetVoiceCount(1);
    ForVoices(-1, [](BYTE* v) {
        StoreI16(v + TrackRecord::Voice::kDevice, 0);
        StoreI16(v + TrackRecord::Voice::kChannel, 0);
        StoreI32(v + TrackRecord::Voice::kPatch, -1);
        StoreI16(v + TrackRecord::Voice::kProgram, -1);
        StoreI16(v + TrackRecord::Voice::kBank, -1);
        StoreI16(v + TrackRecord::Voice::kVolume, -1);
        StoreI16(v + TrackRecord::Voice::kPan, -1);
    });
}

void CTrack::GetName(char* buffer, size_t size, bool bare) const
{
    if (buffer == nullptr || size == 0) {
        return;
    }
    // A stored name need not be terminated inside its field: it is read no further than the field.
    const char* name = reinterpret_cast<const char*>(Rec() + TrackRecord::kName);
    const size_t length = strnlen(name, TrackRecord::kNameSize);
    if (length == 0 && !bare) {
        std::snprintf(buffer, size, "Track %d", GetLink() + 1);
        return;
    }
    const size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, name, n);
    buffer[n] = '\0';
}

void CTrack::SetName(const char* name)
{
    char* field = reinterpret_cast<char*>(Rec() + TrackRecord::kName);
    std::memset(field, 0, TrackRecord::kNameSize);
    if (name != nullptr) {
        std::strncpy(field, name, TrackRecord::kNameSize - 1);
    }
}

int CTrack::GetVoiceCount() const
{
    return (LoadU8(Rec() + TrackRecord::kVoiceCount) & kVoiceCountMask) >> kVoiceCountShift;
}

void CTrack::SetVoiceCount(int count)
{
    count = count < 1 ? 1 : count > 4 ? 4 : count;
    const BYTE bits = LoadU8(Rec() + TrackRecord::kVoiceCount) & ~kVoiceCountMask;
    StoreU8(Rec() + TrackRecord::kVoiceCount, static_cast<BYTE>(bits | (count << kVoiceCountShift)));
}

int16_t CTrack::GetVoiceDevice(int voice) const
{
    return voice >= 0 && voice < 8 ? LoadI16(Voice(voice) + TrackRecord::Voice::kDevice) : -1;
}

void CTrack::SetVoiceDevice(int voice, int16_t port)
{
    ForVoices(voice, [port](BYTE* v) { StoreI16(v + TrackRecord::Voice::kDevice, port); });
}

int16_t CTrack::GetVoiceChannel(int voice) const
{
    return voice >= 0 && voice < 8 ? LoadI16(Voice(voice) + TrackRecord::Voice::kChannel) : 0;
}

void CTrack::SetVoiceChannel(int voice, int16_t channel)
{
    ForVoices(voice, [channel](BYTE* v) { StoreI16(v + TrackRecord::Voice::kChannel, channel); });
}

int32_t CTrack::GetVoicePatch(int voice) const
{
    return voice >= 0 && voice < 8 ? LoadI32(Voice(voice) + TrackRecord::Voice::kPatch) : -1;
}

void CTrack::SetVoicePatch(int voice, int32_t patch)
{
    ForVoices(voice, [patch](BYTE* v) { StoreI32(v + TrackRecord::Voice::kPatch, patch); });
}

BYTE CTrack::GetVoiceInstrumentLink(int voice) const
{
    return voice >= 0 && voice < 8 ? LoadU8(Voice(voice) + TrackRecord::Voice::kInstrumentLink) : 0;
}

void CTrack::SetVoiceInstrumentLink(int voice, BYTE link)
{
    ForVoices(voice, [link](BYTE* v) { StoreU8(v + TrackRecord::Voice::kInstrumentLink, link); });
}
