#pragma once
// One track of the score: its name, staff kind, instrument and the output settings of its eight voices (port,
// channel, patch and the voice's playing options). Kept in the score's track array.

#include <cstddef>

#include "score/CArrayItem.h"
#include "score/TrackRecord.h"

class CTrack : public CArrayItem {
public:
    // Sets the type and size only: the record's other bytes stay as they are.
    CTrack();

    // A new track: no name, no instrument, one voice; every voice on port 0, channel 0, no patch, program, bank,
    // volume or pan.
    void SetDefaults();

    // The track's name, cut to the buffer; an empty name gives "Track" and the track number unless bare.
    void GetName(char* buffer, size_t size, bool bare = false) const;
    void SetName(const char* name);
    signed char GetInstrument() const { return LoadI8(Rec() + TrackRecord::kInstrument); }
    void SetInstrument(signed char index) { StoreI8(Rec() + TrackRecord::kInstrument, index); }
    int GetVoiceCount() const;
    // Clamped to 1-4.
    void SetVoiceCount(int count);
    BYTE GetStaffKind() const { return LoadU8(Rec() + TrackRecord::kStaffKind); }
    void SetStaffKind(BYTE kind) { StoreU8(Rec() + TrackRecord::kStaffKind, kind); }
    bool IsNormalStaff() const { return GetStaffKind() == TrackRecord::kNormalStaff; }
    bool IsPercussion() const { return GetStaffKind() == TrackRecord::kPercussionStaff; }
    bool IsTablature() const { return GetStaffKind() == TrackRecord::kTablatureStaff; }
    BYTE GetClef() const { return LoadU8(Rec() + TrackRecord::kClef); }
    void SetClef(BYTE clef) { StoreU8(Rec() + TrackRecord::kClef, clef); }

    /// Display and playing flags (the score-wide operations)
    BYTE GetStaffFlags() const { return LoadU8(Rec() + TrackRecord::kStaffFlags); }
    void SetStaffFlag(BYTE bit, bool on)
    {
        const BYTE flags = GetStaffFlags();
        StoreU8(Rec() + TrackRecord::kStaffFlags, on ? (flags | bit) : (flags & ~bit));
    }
    bool IsMuted() const { return (GetStaffFlags() & TrackRecord::kMuted) != 0; }
    bool IsSoloed() const { return (GetStaffFlags() & TrackRecord::kSoloed) != 0; }
    bool Plays() const { return (GetStaffFlags() & TrackRecord::kPlays) != 0; }
    bool IsShownTransposed() const { return (GetStaffFlags() & TrackRecord::kShownTransposed) != 0; }
    BYTE GetTransposedClef() const { return LoadU8(Rec() + TrackRecord::kTransposedClef); }
    int16_t GetTransposition() const { return LoadI16(Rec() + TrackRecord::kTransposition); }
    // The clef the track's staves show: the transposed clef while the track is shown transposed.
    BYTE GetDisplayClef() const { return IsShownTransposed() ? GetTransposedClef() : GetClef(); }

    /// Voices (0-7); -1 for the setters means every voice
    int16_t GetVoiceDevice(int voice) const;
    void SetVoiceDevice(int voice, int16_t port);
    int16_t GetVoiceChannel(int voice) const;
    void SetVoiceChannel(int voice, int16_t channel);
    int32_t GetVoicePatch(int voice) const;
    void SetVoicePatch(int voice, int32_t patch);
    BYTE GetVoiceInstrumentLink(int voice) const;
    void SetVoiceInstrumentLink(int voice, BYTE link);
    // 0 automatic, 1 up, 2 down; 0 for a voice outside 0-7.
    int16_t GetVoiceStemDir(int voice) const;
    void SetVoiceStemDir(int voice, int16_t dir);
    bool IsVoiceStemAuto(int voice) const { return GetVoiceStemDir(voice) == 0; }

    /// Pitch range and strings
    void SetPitchRange(BYTE lowest, BYTE highest);
    // The range notes are kept in, as written: the stored range moved by the transposition while the track is
    // shown transposed. A range left unset (both 0) or turned round allows every pitch 0-127.
    int GetLowestPitch() const;
    int GetHighestPitch() const;
    bool IsInRange(int pitch) const { return pitch >= GetLowestPitch() && pitch <= GetHighestPitch(); }
    int GetStringCount() const;
    void SetStringCount(int count);
    // Open pitch of a string 0-7; 0 beyond.
    int GetOpenStringPitch(int string) const;
    void SetOpenStringPitch(int string, BYTE pitch);
    // The staff line of a string: string 0 on the highest line of the current staff's line mask (or of a five-line
    // staff while no staff of this track is current), each further string on the next line down.
    int GetStringLine(int string) const;
    // The string whose line is nearest the line (the lower string when two are as near); -1 without strings.
    int GetStringAtLine(int line) const;

    /// Pitches and lines by staff kind
    // Pitch of a line: on a tablature track the open pitch of the string there; otherwise (also on percussion
    // tracks while no drum map is at hand) the pitch the clef and key give the line.
    int StaffPosToPitch(int line, int clef, int key) const;
    // Line of a pitch: on a tablature track the first argument is a string number and the answer its line (a
    // string beyond the string count falls back to spelling); otherwise the line of the pitch in the clef and key.
    int PitchToStaffPos(int pitch, int clef, int key) const;
    // Head shape for a pitch: 32 + fret on a tablature string (the fret kept to 0-25), else 0 (the normal head,
    // also on percussion tracks while no drum map is at hand).
    int GetHeadForPitch(int pitch, int string) const;
    // Sounds a pitch on the voice's device and channel (velocity 0 releases it); with noteOff the note is
    // released after its own length. Without a MIDI engine there is no device and nothing sounds.
    void PlayNote(int pitch, int velocity, int voice, bool noteOff);

private:
    BYTE* Voice(int voice) { return Rec() + TrackRecord::kVoices + TrackRecord::kVoiceSize * voice; }
    const BYTE* Voice(int voice) const { return Rec() + TrackRecord::kVoices + TrackRecord::kVoiceSize * voice; }
    template <class Store> void ForVoices(int voice, Store store);
};
