/*
 * Gives typed access to a track kept as one raw byte record, each setting read and written at a
 * fixed offset through the Load and Store helpers. Voice settings go through one loop that serves
 * a single voice or all of them, and drum entries through an offset computed from their index.
 * Getters absorb bad stored values or indexes by clamping or returning a neutral answer. Reading
 * an older record fills in the fields it lacks before anything else uses them. On top sit the
 * conversions between pitch, staff line and note head, which try the string tuning or drum map
 * first and fall back to clef and key.
 */
#include "score/CTrack.h"

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "draw/CurrentContext.h"
#include "foundation/RecordIo.h"
#include "items/NoteRecord.h"
#include "items/PitchSpelling.h"
#include "platform/file/CFile.h"
#include "score/BankNaming.h"
#include "score/CStaff.h"
#include "score/ItemTypes.h"

namespace {

// The voice count shares its byte with other settings: it takes bits 1 to 4, so a count of 3 is
// stored as 0x06, and bits 0 and 5 to 7 belong to something else and must survive a write.
constexpr int kVoiceCountShift = 1;
constexpr BYTE kVoiceCountMask = 0x1E;
// The highest fret a tablature head can show.
constexpr int kTrackMaxFret = 25;
constexpr int kMaxCapo = 15;

// Copies a name into its field: zero-filled, at most the field less one byte.
void StoreName(BYTE* field, size_t fieldSize, const char* text)
{
    // The clear comes first and the copy stops one byte short, so the stored name always ends in a
    // zero and no tail of a longer old name remains. The text must therefore not point into the
    // field itself, as it would be wiped before being copied. A null text leaves the field empty.
    std::memset(field, 0, fieldSize);
    if (text != nullptr) {
        std::memcpy(field, text, strnlen(text, fieldSize - 1));
    }
}

// A name stored in its field, which need not be terminated inside it: read no further than the field.
void TrackLoadName(const BYTE* field, size_t fieldSize, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return;
    }
    const size_t length = strnlen(reinterpret_cast<const char*>(field), fieldSize);
    // One byte is kept for the terminator: with a buffer of 8, a name of 20 characters gives its
    // first 7.
    const size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, field, n);
    buffer[n] = '\0';
}

// The fields records of the older size do not have, at the values a new track starts with.
void StoreNewerFieldDefaults(BYTE* r)
{
    // Clears everything from the short name to the end of the stored record, so a caller that
    // wants to keep something from that stretch has to copy it out beforehand. The fields whose
    // default is not zero are written afterwards.
    std::memset(r + TrackRecord::kShortName, 0, TrackRecord::kStoredSize - TrackRecord::kShortName);
    StoreU16(r + TrackRecord::kLineMask, TrackRecord::kDefaultLineMask);
    StoreU8(r + TrackRecord::kStaffSize, TrackRecord::kDefaultStaffSize);
    StoreU8(r + TrackRecord::kDisplayFlags, TrackRecord::kDefaultDisplayFlags);
    StoreI8(r + TrackRecord::kGMProgram, -1);
}

} // namespace

CTrack::CTrack()
{
    SetType(kTrackItem);
    SetSize(static_cast<int16_t>(TrackRecord::kMemorySize));
}

// Calls the store function with the voice's bytes, once for a voice in range and once per voice
// for -1. Any other index matches nothing, so the setters built on this silently ignore it.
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
    std::memset(Rec() + TrackRecord::kOldShortName, 0, TrackRecord::kOldShortNameSize);
    // This block clear runs before the single setters below, so that a field both of them touch
    // ends up with the setter's value.
    StoreNewerFieldDefaults(Rec());
    SetInstrument(-1);
    SetVoiceCount(1);
    SetPitchRange(0, 127);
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

void CTrack::Read(CFile* file)
{
    // The stored size is needed to tell the record's age, but the base class reads the record from
    // its start. The two bytes are therefore read ahead and the file is moved back over them.
    BYTE sizeField[2];
    ReadExact(file, sizeField, sizeof sizeField);
    file->Seek(-2, CFile::current);
    const int stored = LoadI16(sizeField);
    CScoreItem::Read(file);
    if (stored >= TrackRecord::kStoredSize) {
        return;
    }
    // The older record kept a short name of 16 bytes where 16 bytes now stand unused, and nothing from there on
    // but bytes of its own: the fields it lacks take the defaults.
    BYTE* r = Rec();
    // One byte longer than the old field, so a name that fills all 16 bytes is still terminated.
    // The copy is taken before the fields are cleared and reset below, and stays empty when the
    // record ended before the whole old field.
    char shortName[TrackRecord::kOldShortNameSize + 1] {};
    if (stored >= TrackRecord::kOldShortName + TrackRecord::kOldShortNameSize) {
        std::memcpy(shortName, r + TrackRecord::kOldShortName, TrackRecord::kOldShortNameSize);
    }
    std::memset(r + TrackRecord::kOldShortName, 0, TrackRecord::kOldShortNameSize);
    StoreNewerFieldDefaults(r);
    StoreName(r + TrackRecord::kShortName, TrackRecord::kShortNameSize, shortName);
    // A range left unset (both 0) meant the whole range.
    if (LoadU8(r + TrackRecord::kLowPitch) == 0 && LoadU8(r + TrackRecord::kHighPitch) == 0) {
        SetPitchRange(0, 127);
    }
}

void CTrack::GetName(char* buffer, size_t size, bool bare) const
{
    if (buffer == nullptr || size == 0) {
        return;
    }
    // The length is bounded by the field because the stored name may lack a terminator. The
    // substitute name counts from 1: link 0 gives "Track 1". With bare set, an empty name comes
    // back empty, which lets a caller tell an unnamed track from one really called that.
    if (strnlen(reinterpret_cast<const char*>(Rec() + TrackRecord::kName), TrackRecord::kNameSize) == 0 && !bare) {
        std::snprintf(buffer, size, "Track %d", GetLink() + 1);
        return;
    }
    TrackLoadName(Rec() + TrackRecord::kName, TrackRecord::kNameSize, buffer, size);
}

void CTrack::SetName(const char* name)
{
    StoreName(Rec() + TrackRecord::kName, TrackRecord::kNameSize, name);
}

void CTrack::GetShortName(char* buffer, size_t size) const
{
    TrackLoadName(Rec() + TrackRecord::kShortName, TrackRecord::kShortNameSize, buffer, size);
}

void CTrack::SetShortName(const char* text)
{
    StoreName(Rec() + TrackRecord::kShortName, TrackRecord::kShortNameSize, text);
}

void CTrack::SetStaffKind(BYTE kind)
{
    // Decided before the new kind is stored, since the test reads the stored kind. Setting
    // tablature on a track that already is tablature thus keeps its own tuning. The default tuning
    // follows the line mask, so a new mask has to be set before the switch to be taken into
    // account.
    const bool toTablature = kind == TrackRecord::kTablatureStaff && !IsTablature();
    StoreU8(Rec() + TrackRecord::kStaffKind, kind);
    if (toTablature) {
        SetDefaultTuning();
    }
}

void CTrack::SetStaffSize(int percent)
{
    // Clamped before it is narrowed to a byte: 300 becomes 250, where a bare cast would wrap it to
    // 44.
    StoreU8(Rec() + TrackRecord::kStaffSize,
            static_cast<BYTE>(std::clamp(percent, TrackRecord::kMinStaffSize, TrackRecord::kMaxStaffSize)));
}

void CTrack::SetGMProgram(int program)
{
    // A program outside 0 to 127 is stored as -1, none, instead of being moved to the nearest
    // valid one.
    StoreI8(Rec() + TrackRecord::kGMProgram, static_cast<signed char>(program >= 0 && program <= 127 ? program : -1));
}

// Reads a 16-bit field of one voice. Unlike in the setters, -1 does not stand for every voice
// here: like any index out of range it gives the caller's outside value.
int16_t CTrack::VoiceField(int voice, int offset, int16_t outside) const
{
    return voice >= 0 && voice < TrackRecord::kVoiceCountMax ? LoadI16(Voice(voice) + offset) : outside;
}

void CTrack::SetVoiceField(int voice, int offset, int16_t value)
{
    ForVoices(voice, [offset, value](BYTE* v) { StoreI16(v + offset, value); });
}

void CTrack::GetVoiceVolumeText(int voice, char* buffer, size_t size) const
{
    const int volume = GetVoiceVolume(voice);
    // A voice out of range also reads as -1, so it shows the dash too.
    if (volume == -1) {
        std::snprintf(buffer, size, "-");
    } else {
        std::snprintf(buffer, size, "%d", volume);
    }
}

void CTrack::GetVoicePanText(int voice, char* buffer, size_t size) const
{
    // -1 is the unset pan, which the player never sends: it shows as an unset volume does.
    const int pan = GetVoicePan(voice);
    if (pan == -1) {
        std::snprintf(buffer, size, "-");
    } else {
        std::snprintf(buffer, size, "%d", pan);
    }
}

void CTrack::GetVoiceTransposeText(int voice, char* buffer, size_t size) const
{
    std::snprintf(buffer, size, "%d", GetVoiceTranspose(voice));
}

int16_t CTrack::GetVoiceBank(int voice) const
{
    // A bank stored on the voice wins; only without one is the bank worked out from the patch
    // value.
    const int16_t bank = VoiceField(voice, TrackRecord::Voice::kBank, -1);
    if (bank != -1 || voice < 0 || voice >= TrackRecord::kVoiceCountMax)
        return bank;
    // A plain program (below 256) selects no bank.
    const int32_t patch = GetVoicePatch(voice);
    return patch >= -1 && patch < 256 ? int16_t { -1 }
                                      : BankOfPatch(GetVoiceDevice(voice), GetVoiceChannel(voice), patch);
}

void CTrack::SetVoiceBank(int voice, int16_t bank)
{
    // The bank field is stored for every voice addressed, even for those whose patch the loop then
    // leaves alone.
    SetVoiceField(voice, TrackRecord::Voice::kBank, bank);
    for (int v = 0; v < TrackRecord::kVoiceCountMax; ++v) {
        const int32_t patch = GetVoicePatch(v);
        // Only a patch whose low byte is a program, 0 to 127, can be re-encoded. An unset patch is
        // tested on its own, although its low byte of 255 would be skipped as well.
        if ((voice != -1 && voice != v) || patch == -1 || (patch & 0xFF) >= 128)
            continue;
        // No bank leaves the plain program, which sends no bank select.
        SetVoicePatch(v,
                      bank == -1 ? (patch & 0xFF) : PatchWithBank(GetVoiceDevice(v), GetVoiceChannel(v), bank, patch));
    }
}

BOOL CTrack::GetVoiceBankText(int voice, char* buffer, size_t size) const
{
    const int16_t bank = GetVoiceBank(voice);
    if (bank == -1) {
        std::snprintf(buffer, size, "%s", "");
        return FALSE;
    }
    std::string name;
    // The list name is looked up by the voice's port and channel, so the same bank number can read
    // differently on two voices. FALSE with text in the buffer means the bank is set but has no
    // name there.
    if (GetBankListName(GetVoiceDevice(voice), GetVoiceChannel(voice), bank, &name)) {
        std::snprintf(buffer, size, "%hd - %s", bank, name.c_str());
        return TRUE;
    }
    std::snprintf(buffer, size, "%d", bank);
    return FALSE;
}

int CTrack::GetVoiceCount() const
{
    // The four bits hold up to 15, but a track has at most four voices: a damaged count is read as the nearest.
    const int stored = (LoadU8(Rec() + TrackRecord::kVoiceCount) & kVoiceCountMask) >> kVoiceCountShift;
    return std::clamp(stored, 1, 4);
}

void CTrack::SetVoiceCount(int count)
{
    count = count < 1 ? 1 : count > 4 ? 4 : count;
    // Only the four count bits are cleared, and the count is limited first so that it cannot spill
    // into the bits beside them.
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
    // Both ends at 0 mean unset, so a range holding pitch 0 alone cannot be expressed. A stored 60
    // to 50 is turned round and counts as unset too, while 0 to 50 is a real range.
    return highest >= lowest && (lowest != 0 || highest != 0);
}
} // namespace

int CTrack::GetLowestPitch() const
{
    const int lowest = LoadU8(Rec() + TrackRecord::kLowPitch);
    const int highest = LoadU8(Rec() + TrackRecord::kHighPitch);
    if (!IsRangeSet(lowest, highest))
        return 0;
    // The stored range is moved only for a track shown transposed: with a lowest pitch of 40 and a
    // transposition of 2 the answer is 42. The sum is kept to 0 to 127, so a wide range loses a
    // little at one end.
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

int CTrack::GetStringTuning(int string) const
{
    return string >= 0 && string < TrackRecord::kMaxStrings ? LoadU8(Rec() + TrackRecord::kOpenStrings + string) : 0;
}

void CTrack::SetStringTuning(int string, BYTE pitch)
{
    if (string >= 0 && string < TrackRecord::kMaxStrings)
        StoreU8(Rec() + TrackRecord::kOpenStrings + string, pitch);
}

void CTrack::SetCapo(int fret)
{
    // The capo shares its byte with other bits, which are carried over unchanged. A fret above 15
    // is stored as 15.
    const BYTE rest = LoadU8(Rec() + TrackRecord::kTuning) & ~TrackRecord::kCapoMask;
    StoreU8(Rec() + TrackRecord::kTuning, static_cast<BYTE>(rest | std::clamp(fret, 0, kMaxCapo)));
}

int CTrack::GetStringLines(int lines[TrackRecord::kMaxStrings]) const
{
    const uint16_t mask = GetLineMask();
    int count = 0;
    // Runs from the highest line down, so index 0 is the top string. Bit 8 is position 0 and
    // neighbouring bits are two positions apart: bits 10 to 6 give 4, 2, 0, -2, -4. Stopping at
    // the string limit keeps the array from being overrun, and entries past the returned count are
    // left unwritten.
    for (int bit = 15; bit >= 0 && count < TrackRecord::kMaxStrings; --bit) {
        if ((mask & (1u << bit)) != 0) {
            lines[count++] = 2 * (bit - 8);
        }
    }
    return count;
}

void CTrack::SetDefaultTuning()
{
    // Highest string first, matching the top-down order of the lines.
    static constexpr BYTE kSix[] = { 76, 71, 67, 62, 57, 52 };
    static constexpr BYTE kFour[] = { 55, 50, 45, 40 };
    int lines[TrackRecord::kMaxStrings];
    const int count = GetStringLines(lines);
    for (int s = 0; s < TrackRecord::kMaxStrings; ++s) {
        // With three lines the strings become 60, 60, 60 and the rest 0. Strings past the count
        // are zeroed so that no pitch of an earlier tuning stays behind.
        const BYTE pitch = count == 6 && s < 6 ? kSix[s] : count == 4 && s < 4 ? kFour[s] : 60;
        SetStringTuning(s, s < count ? pitch : 0);
    }
    SetStringCount(count);
}

// Does no range check of its own: callers test the entry against the map's size first.
const BYTE* CTrack::DrumEntry(int entry) const
{
    return Rec() + TrackRecord::kDrumMap + TrackRecord::kDrumEntrySize * entry;
}

int CTrack::GetDrumStaffPos(int entry) const
{
    return entry >= 0 && entry < TrackRecord::kDrumEntries ? LoadI8(DrumEntry(entry) + TrackRecord::Drum::kStaffPos)
                                                           : 0;
}

int CTrack::GetDrumHead(int entry) const
{
    return entry >= 0 && entry < TrackRecord::kDrumEntries ? LoadU8(DrumEntry(entry) + TrackRecord::Drum::kHead) : 0;
}

int CTrack::GetDrumPitch(int entry) const
{
    return entry >= 0 && entry < TrackRecord::kDrumEntries ? LoadU8(DrumEntry(entry) + TrackRecord::Drum::kPitch) : 0;
}

int CTrack::GetDrumVoice(int entry) const
{
    return entry >= 0 && entry < TrackRecord::kDrumEntries ? LoadU8(DrumEntry(entry) + TrackRecord::Drum::kVoice) : 0;
}

void CTrack::SetDrumEntry(int entry, int staffPos, BYTE head, BYTE pitch, BYTE voice)
{
    if (entry < 0 || entry >= TrackRecord::kDrumEntries) {
        return;
    }
    BYTE* e = Rec() + TrackRecord::kDrumMap + TrackRecord::kDrumEntrySize * entry;
    // The position is signed, as lines below the reference are negative, and is clamped to what
    // one signed byte holds.
    StoreI8(e + TrackRecord::Drum::kStaffPos, static_cast<signed char>(std::clamp(staffPos, -128, 127)));
    StoreU8(e + TrackRecord::Drum::kHead, head);
    StoreU8(e + TrackRecord::Drum::kPitch, pitch);
    StoreU8(e + TrackRecord::Drum::kVoice, voice);
}

int CTrack::FindDrumEntry(int pitch) const
{
    // Pitch 0 marks an unused entry. Without this test a search for 0 would return the first empty
    // entry as if it were a match. When two entries share a pitch, the first one is found.
    if (pitch <= 0) {
        return -1;
    }
    for (int i = 0; i < TrackRecord::kDrumEntries; ++i) {
        if (GetDrumPitch(i) == pitch) {
            return i;
        }
    }
    return -1;
}

int CTrack::GetStringLine(int string) const
{
    const CurrentContext& c = Current();
    // A staff may show other lines than its track, so the current staff's mask is preferred, but
    // only while this very track is current. The same string can therefore give a different line
    // depending on the current context.
    uint16_t mask = c.track == this && c.staff != nullptr ? c.staff->GetLineMask() : GetLineMask();
    if (mask == 0) {
        mask = StaffRecord::kFiveLines;
    }
    int found = 0;
    int lowest = 4;
    // Bit 8 is the reference line; each bit higher is a line (two staff positions) higher.
    for (int bit = 15; bit >= 0; --bit) {
        if ((mask & (1u << bit)) == 0)
            continue;
        // Remembered at each line passed, so that after the loop it holds the bottom line, from
        // which further strings are counted.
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
        // The answer is the open string's pitch, without any fret. Only a track with no strings
        // gets past this to the clef and key.
        const int string = GetStringAtLine(line);
        if (string >= 0)
            return GetStringTuning(string);
    }
    if (IsPercussion()) {
        for (int i = 0; i < TrackRecord::kDrumEntries; ++i) {
            // Unused entries have to be skipped: an empty one has staff position 0 and would
            // otherwise claim that line with pitch 0.
            if (GetDrumPitch(i) != 0 && GetDrumStaffPos(i) == line)
                return GetDrumPitch(i);
        }
    }
    return StaffPositionToPitch(line, clef, key);
}

int CTrack::PitchToStaffPos(int pitch, int clef, int key) const
{
    // On tablature this argument is a string number, so the method does not undo StaffPosToPitch,
    // which answers with a pitch. An actual pitch such as 60 is above any string count and is
    // spelled by clef and key instead.
    if (IsTablature() && pitch >= 0 && pitch < GetStringCount())
        return GetStringLine(pitch);
    if (IsPercussion()) {
        if (const int entry = FindDrumEntry(pitch); entry >= 0)
            return GetDrumStaffPos(entry);
    }
    return PitchToStaffPosition(pitch, clef, key);
}

int CTrack::GetHeadForPitch(int pitch, int string) const
{
    // The fret is the distance above the open string: pitch 79 on a string tuned to 76 is fret 3,
    // shape 32 + 3 = 35. A pitch below the open string shows fret 0, and the capo plays no part in
    // the sum.
    if (IsTablature() && string >= 0 && string < GetStringCount())
        return HeadRecord::kFirstFretShape + std::clamp(pitch - GetStringTuning(string), 0, kTrackMaxFret);
    if (IsPercussion()) {
        // A pitch without an entry in the map gets the normal head, 0, like a note on an ordinary
        // staff.
        if (const int entry = FindDrumEntry(pitch); entry >= 0)
            return GetDrumHead(entry);
    }
    return 0;
}
