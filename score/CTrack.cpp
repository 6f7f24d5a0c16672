#include "score/CTrack.h"

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cstdlib>

#include "items/NoteRecord.h"
#include "items/PitchSpelling.h"
#include "score/CStaff.h"
#include "score/CurrentContext.h"
#include "score/ItemTypes.h"

namespace {

constexpr int kVoiceCountShift = 1;
constexpr BYTE kVoiceCountMask = 0x1E;
// The highest fret a tablature head can show.
constexpr int kMaxFret = 25;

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

int16_t CTrack::GetVoiceStemDir(int voice) const
{
    return voice >= 0 && voice < 8 ? LoadI16(Voice(voice) + TrackRecord::Voice::kStemDir) : 0;
}

void CTrack::SetVoiceStemDir(int voice, int16_t dir)
{
    ForVoices(voice, [dir](BYTE* v) { StoreI16(v + TrackRecord::Voice::kStemDir, dir); });
}

void CTrack::SetPitchRange(BYTE lowest, BYTE highest)
{
    StoreU8(Rec() + TrackRecord::kLowPitch, lowest);
    StoreU8(Rec() + TrackRecord::kHighPitch, highest);
}

namespace {
// A range left unset or turned round would keep every note from moving: it stands for the whole range.
bool IsRangeSet(int lowest, int highest)
{
    return highest >= lowest && (lowest != 0 || highest != 0);
}
} // namespace

int CTrack::GetLowestPitch() const
{
    const int lowest = LoadU8(Rec() + TrackRecord::kLowPitch);
    const int highest = LoadU8(Rec() + TrackRecord::kHighPitch);
    if (!IsRangeSet(lowest, highest))
        return 0;
    return std::clamp(lowest + (IsShownTransposed() ? GetTransposition() : 0), 0, 127);
}

int CTrack::GetHighestPitch() const
{
    const int lowest = LoadU8(Rec() + TrackRecord::kLowPitch);
    const int highest = LoadU8(Rec() + TrackRecord::kHighPitch);
    if (!IsRangeSet(lowest, highest))
        return 127;
    return std::clamp(highest + (IsShownTransposed() ? GetTransposition() : 0), 0, 127);
}

int CTrack::GetStringCount() const
{
    return std::min<int>(LoadU8(Rec() + TrackRecord::kStringCount), TrackRecord::kMaxStrings);
}

void CTrack::SetStringCount(int count)
{
    StoreU8(Rec() + TrackRecord::kStringCount, static_cast<BYTE>(std::clamp(count, 0, TrackRecord::kMaxStrings)));
}

int CTrack::GetOpenStringPitch(int string) const
{
    return string >= 0 && string < TrackRecord::kMaxStrings ? LoadU8(Rec() + TrackRecord::kOpenStrings + string) : 0;
}

void CTrack::SetOpenStringPitch(int string, BYTE pitch)
{
    if (string >= 0 && string < TrackRecord::kMaxStrings)
        StoreU8(Rec() + TrackRecord::kOpenStrings + string, pitch);
}

int CTrack::GetStringLine(int string) const
{
    const CurrentContext& c = Current();
    const uint16_t mask = c.track == this && c.staff != nullptr ? c.staff->GetLineMask() : StaffRecord::kFiveLines;
    int found = 0;
    int lowest = 4;
    // Bit 8 is the reference line; each bit higher is a line (two staff positions) higher.
    for (int bit = 15; bit >= 0; --bit) {
        if ((mask & (1u << bit)) == 0)
            continue;
        lowest = 2 * (bit - 8);
        if (found == string)
            return lowest;
        ++found;
    }
    // Strings beyond the staff's lines go on below its lowest line.
    return lowest - 2 * (string - found + 1);
}

int CTrack::GetStringAtLine(int line) const
{
    const int count = GetStringCount();
    int best = -1;
    int bestDistance = 0;
    for (int s = 0; s < count; ++s) {
        const int distance = std::abs(GetStringLine(s) - line);
        if (best < 0 || distance <= bestDistance) {
            best = s;
            bestDistance = distance;
        }
    }
    return best;
}

int CTrack::StaffPosToPitch(int line, int clef, int key) const
{
    if (IsTablature()) {
        const int string = GetStringAtLine(line);
        if (string >= 0)
            return GetOpenStringPitch(string);
    }
    return StaffPositionToPitch(line, clef, key);
}

int CTrack::PitchToStaffPos(int pitch, int clef, int key) const
{
    if (IsTablature() && pitch >= 0 && pitch < GetStringCount())
        return GetStringLine(pitch);
    return PitchToStaffPosition(pitch, clef, key);
}

int CTrack::GetHeadForPitch(int pitch, int string) const
{
    if (IsTablature() && string >= 0 && string < GetStringCount())
        return HeadRecord::kFirstFretShape + std::clamp(pitch - GetOpenStringPitch(string), 0, kMaxFret);
    return 0;
}
