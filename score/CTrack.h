#pragma once
// One track of the score: its names, staff kind and look, instrument, range, tablature strings, percussion map and
// the output settings of its eight voices (port, channel, patch and the voice's playing options). Kept in the
// score's track array.

#include <cstddef>
#include <cstdint>

#include "score/CArrayItem.h"
#include "score/TrackRecord.h"

class CScore;

class CTrack : public CArrayItem {
public:
    // Sets the type and size only: the record's other bytes stay as they are.
    CTrack();

    // A new track: no names, no instrument, one voice, the whole pitch range, a five-line staff at 100 % showing
    // clef, time and key signature, no General MIDI equivalent, an empty percussion map; every voice on port 0,
    // channel 0, no patch, program, bank, volume or pan.
    void SetDefaults();

    // Reads the record; one of the older, shorter size gets the fields it lacks at their defaults and its short
    // name moved to where the record keeps it now.
    void Read(CFile* file) override;

    // The track's name, cut to the buffer; an empty name gives "Track" and the track number unless bare.
    void GetName(char* buffer, size_t size, bool bare = false) const;
    void SetName(const char* name);
    // The abbreviated staff name, cut to the buffer.
    void GetShortName(char* buffer, size_t size) const;
    // Copies up to 31 characters.
    void SetShortName(const char* text);
    signed char GetInstrument() const { return LoadI8(Rec() + TrackRecord::kInstrument); }
    void SetInstrument(signed char index) { StoreI8(Rec() + TrackRecord::kInstrument, index); }
    // 1-4, whatever the record's bits hold.
    int GetVoiceCount() const;
    // Clamped to 1-4.
    void SetVoiceCount(int count);
    BYTE GetStaffKind() const { return LoadU8(Rec() + TrackRecord::kStaffKind); }
    // Switching to tablature loads the default tuning.
    void SetStaffKind(BYTE kind);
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
    void SetTransposedClef(BYTE clef) { StoreU8(Rec() + TrackRecord::kTransposedClef, clef); }
    int16_t GetTransposition() const { return LoadI16(Rec() + TrackRecord::kTransposition); }
    void SetTransposition(int16_t semitones) { StoreI16(Rec() + TrackRecord::kTransposition, semitones); }
    // What playing adds to a written pitch: minus the interval while the track is shown transposed, else 0.
    int GetPlayTransposition() const { return IsShownTransposed() ? -GetTransposition() : 0; }
    // The clef the track's staves show: the transposed clef while the track is shown transposed.
    BYTE GetDisplayClef() const { return IsShownTransposed() ? GetTransposedClef() : GetClef(); }

    /// Staff look
    uint16_t GetLineMask() const { return LoadU16(Rec() + TrackRecord::kLineMask); }
    void SetLineMask(uint16_t mask) { StoreU16(Rec() + TrackRecord::kLineMask, mask); }
    int GetStaffSize() const { return LoadU8(Rec() + TrackRecord::kStaffSize); }
    // Kept to 25-250 percent.
    void SetStaffSize(int percent);
    BYTE GetDisplayFlags() const { return LoadU8(Rec() + TrackRecord::kDisplayFlags); }
    void SetDisplayFlags(BYTE flags) { StoreU8(Rec() + TrackRecord::kDisplayFlags, flags); }
    // The General MIDI program the track stands for, -1 none.
    int GetGMProgram() const { return LoadI8(Rec() + TrackRecord::kGMProgram); }
    void SetGMProgram(int program);

    /// Voices (0-7); -1 for the setters means every voice
    int16_t GetVoiceDevice(int voice) const;
    void SetVoiceDevice(int voice, int16_t port);
    int16_t GetVoiceChannel(int voice) const;
    void SetVoiceChannel(int voice, int16_t channel);
    int32_t GetVoicePatch(int voice) const;
    void SetVoicePatch(int voice, int32_t patch);
    // Program, bank, volume and pan: -1 where unset. The transposition is the voice's Key+ in semitones.
    int16_t GetVoiceProgram(int voice) const { return VoiceField(voice, TrackRecord::Voice::kProgram, -1); }
    void SetVoiceProgram(int voice, int16_t program) { SetVoiceField(voice, TrackRecord::Voice::kProgram, program); }
    // The voice's bank: the one set on it, else the bank its patch value selects by the bank-select method of the
    // instrument on its port and channel.
    int16_t GetVoiceBank(int voice) const;
    // Sets the bank, and re-encodes it into a patch value that has a program by that method.
    void SetVoiceBank(int voice, int16_t bank);
    int16_t GetVoiceVolume(int voice) const { return VoiceField(voice, TrackRecord::Voice::kVolume, -1); }
    void SetVoiceVolume(int voice, int16_t volume) { SetVoiceField(voice, TrackRecord::Voice::kVolume, volume); }
    int16_t GetVoicePan(int voice) const { return VoiceField(voice, TrackRecord::Voice::kPan, -1); }
    void SetVoicePan(int voice, int16_t pan) { SetVoiceField(voice, TrackRecord::Voice::kPan, pan); }
    int16_t GetVoiceTranspose(int voice) const { return VoiceField(voice, TrackRecord::Voice::kTranspose, 0); }
    void SetVoiceTranspose(int voice, int16_t semitones)
    {
        SetVoiceField(voice, TrackRecord::Voice::kTranspose, semitones);
    }
    // The track list's cell texts: the volume ("-" when unset), the pan and the Key+ transposition as numbers.
    void GetVoiceVolumeText(int voice, char* buffer, size_t size) const;
    void GetVoicePanText(int voice, char* buffer, size_t size) const;
    void GetVoiceTransposeText(int voice, char* buffer, size_t size) const;
    // The bank: "130 - " and the name of the patch list the voice's instrument keeps for it (TRUE), else the
    // number alone (empty when unset, FALSE).
    BOOL GetVoiceBankText(int voice, char* buffer, size_t size) const;
    BYTE GetVoiceInstrumentLink(int voice) const;
    void SetVoiceInstrumentLink(int voice, BYTE link);
    // 0 automatic, 1 up, 2 down; 0 for a voice outside 0-7.
    int16_t GetVoiceStemDir(int voice) const;
    void SetVoiceStemDir(int voice, int16_t dir);
    bool IsVoiceStemAuto(int voice) const { return GetVoiceStemDir(voice) == 0; }

    /// The track list's voice settings (CTrackVoiceSettings.cpp); voice -1 is every voice, shown by voice 0
    // The port and channel's text; FALSE when this machine lacks the port (then named from the score's table).
    BOOL GetVoiceDeviceText(const CScore& score, int voice, char* buffer, size_t size) const;
    // The port's number in the port list, " - " and the instrument assigned to the port and channel (the port's
    // own name while none is); FALSE when the port is not present.
    BOOL GetVoicePortInstrumentText(int voice, char* buffer, size_t size) const;
    // The patch's name; FALSE when it has none (its number, or "None" for no patch, is written instead).
    BOOL GetVoicePatchName(int voice, char* buffer, size_t size) const;
    // Sends the voice's volume (controller 7), pan (controller 10) or patch to its port and channel; every
    // voice's for -1, each port and channel once.
    void SendVoiceVolume(int voice) const;
    void SendVoicePan(int voice) const;
    void SendVoicePatch(int voice) const;
    // Pop-up choosers at a screen point. Volume: TRUE when a value was chosen; the others TRUE when the value
    // changed. What is chosen is stored for the voice (all voices for -1) and sent; a channel, bank or patch
    // change has the application run 4316. The port chooser sets the port and channel from the voice on (every
    // voice from it up while the track is not expanded) and has the application run 4316; the score's
    // device table takes the port when the score is saved.
    BOOL ChooseVoiceVolume(int x, int y, int voice);
    BOOL ChooseVoicePan(int x, int y, int voice);
    BOOL ChooseVoiceChannel(int x, int y, int voice);
    BOOL ChooseVoiceBank(int x, int y, int voice);
    BOOL ChooseVoicePatch(int x, int y, int voice);
    BOOL ChooseVoiceDevice(int x, int y, int voice);
    bool IsExpanded() const { return (GetStaffFlags() & TrackRecord::kExpanded) != 0; }

    /// Pitch range and strings
    void SetPitchRange(BYTE lowest, BYTE highest);
    // The range notes are kept in, as written: the stored range moved by the transposition while the track is
    // shown transposed. A range left unset (both 0) or turned round allows every pitch 0-127.
    int GetLowestPitch() const;
    int GetHighestPitch() const;
    bool IsInRange(int pitch) const { return pitch >= GetLowestPitch() && pitch <= GetHighestPitch(); }
    int GetStringCount() const;
    void SetStringCount(int count);
    // Tuning pitch of a string 0-7; 0 beyond, and setting one beyond is ignored.
    int GetStringTuning(int string) const;
    void SetStringTuning(int string, BYTE pitch);
    // The capo fret, 0-15.
    int GetCapo() const { return LoadU8(Rec() + TrackRecord::kTuning) & TrackRecord::kCapoMask; }
    void SetCapo(int fret);
    // The staff lines of the strings from the track's line mask (bit 15 first, at most 8); the string count.
    int GetStringLines(int lines[TrackRecord::kMaxStrings]) const;
    // The default tuning for the strings of the track's line mask: 6 strings 76 71 67 62 57 52, 4 strings 55 50
    // 45 40, any other count every string 60; the string count follows the line mask.
    void SetDefaultTuning();
    // The staff line of a string: string 0 on the highest line of the current staff's line mask (or of the
    // track's own line mask while no staff of this track is current), each further string on the next line down.
    int GetStringLine(int string) const;
    // The string whose line is nearest the line (the lower string when two are as near); -1 without strings.
    int GetStringAtLine(int line) const;

    /// Percussion map: 16 entries of staff position, head, pitch and voice; 0 for an entry out of range
    int GetDrumStaffPos(int entry) const;
    int GetDrumHead(int entry) const;
    int GetDrumPitch(int entry) const;
    int GetDrumVoice(int entry) const;
    void SetDrumEntry(int entry, int staffPos, BYTE head, BYTE pitch, BYTE voice);
    // The entry in use for a pitch, -1 when none.
    int FindDrumEntry(int pitch) const;

    /// Percussion set-up from the track's notes (CTrackDrums.cpp); `index` is the track's place in the score
    // Collects up to 16 distinct keys of the track's notes (the first met, measure by measure), sorted, into the
    // percussion map: a key the map holds keeps its entry; a key the drum map library has in use takes an unused
    // entry with that map's position and head; the others take unused entries on staff positions no entry uses (the
    // five lines, then the spaces, then further out above and below), the lowest key lowest, with the normal head.
    // Voice 0 for all. Answers the entries in use.
    int BuildDrumMap(CScore& score, int index);
    // Gives every raw note of the track the voice of its key's entry.
    void AssignDrumVoices(CScore& score, int index);
    // Puts every head of the track's notes whose key has an entry on the entry's staff position with its head;
    // a note with a head moved has its stem set again by its heads. Measures firstBar..lastBar only when given.
    void ApplyDrumMap(CScore& score, int index, int firstBar = 0, int lastBar = -1);
    // Tidies the voices the percussion map's entries use, measure by measure: a rest that directly follows a note
    // of the voice is joined into the note where one plain or dotted value says the same (a drum's length means
    // little; its rests only clutter the staff), again while the next one follows, and the voice is then beamed
    // by the meter from the measure's start. FALSE when a beam could not be made.
    BOOL TidyDrumVoices(CScore& score, int index);

    /// Pitches and lines by staff kind
    // Pitch of a line: on a tablature track the open pitch of the string there; on a percussion track the pitch
    // of the first drum entry on that line; otherwise (or without such a string or entry) the pitch the clef and
    // key give the line.
    int StaffPosToPitch(int line, int clef, int key) const;
    // Line of a pitch: on a tablature track the first argument is a string number and the answer its line (a
    // string beyond the string count falls back to spelling); on a percussion track the line of the pitch's drum
    // entry; otherwise (or without such an entry) the line of the pitch in the clef and key.
    int PitchToStaffPos(int pitch, int clef, int key) const;
    // Head shape for a pitch: 32 + fret on a tablature string (the fret kept to 0-25), the drum entry's head on a
    // percussion track, else 0 (the normal head).
    int GetHeadForPitch(int pitch, int string) const;
    // Sounds a pitch on the voice's device and channel (velocity 0 releases it); with noteOff the note is
    // released at once. Without a MIDI engine there is no device and nothing sounds.
    void PlayNote(int pitch, int velocity, int voice, bool noteOff);

private:
    BYTE* Voice(int voice) { return Rec() + TrackRecord::kVoices + TrackRecord::kVoiceSize * voice; }
    const BYTE* Voice(int voice) const { return Rec() + TrackRecord::kVoices + TrackRecord::kVoiceSize * voice; }
    template <class Store> void ForVoices(int voice, Store store);
    int16_t VoiceField(int voice, int offset, int16_t outside) const;
    void SetVoiceField(int voice, int offset, int16_t value);
    const BYTE* DrumEntry(int entry) const;
};
