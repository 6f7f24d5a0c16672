#pragma once
// The Standard MIDI File reader: walks the chunks of a file image held in memory and turns the tempo track and
// every other track into plain lists (measures, meters, tempos, keys, texts; notes and channel data) at the
// score's 480 ticks a quarter. Every read stays inside its chunk and the image: a damaged file is refused or its
// damaged track ends where the damage starts, never read past.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

// The header chunk with its numbers in machine order.
struct MidiFileHeader {
    char tag[4] {};
    uint32_t length { 0 };
    uint16_t format { 0 };
    uint16_t tracks { 0 };
    uint16_t division { 0 };
};

// One event as read: its time in score ticks, its status (0xFF meta, 0xF0/0xF7 system exclusive, else a channel
// status), the meta type and the event's data inside the image.
struct MidiEvent {
    int64_t time { 0 };
    uint16_t status { 0 };
    uint16_t metaType { 0 };
    uint32_t length { 0 };
    const BYTE* data { nullptr };
    int Channel() const { return status & 0x0F; }
    int Kind() const { return status & 0xF0; }
    BYTE Data(uint32_t i) const { return i < length ? data[i] : 0; }
};

// A time-signature event as the reader takes it.
struct MidiMeter {
    int numerator { 4 };
    int denominator { 4 };
    int beatLength { 480 };
};

// A note of a track: start and length in score ticks, the channel, key, velocities and the voice its channel
// was given (1-7, in the order channels are met, the seventh and later channels sharing voice 7).
struct MidiNote {
    int64_t start { 0 };
    int64_t length { 0 };
    int channel { 0 };
    int key { 0 };
    int velocity { 0 };
    int releaseVelocity { 64 };
    int voice { 1 };
};

// A channel message that is not a note: controller (0xB0), program change (0xC0), key pressure (0xA0), channel
// pressure (0xD0) or pitch bend (0xE0).
struct MidiChannelData {
    int64_t time { 0 };
    int kind { 0 };
    int channel { 0 };
    int data1 { 0 };
    int data2 { 0 };
    int voice { 1 }; // as a note of the channel would take
};

struct MidiText {
    int64_t time { 0 };
    int type { 0 };
    std::string text;
    // The channel of the last channel message before the text in its track, -1 when none came before it.
    int channel { -1 };
};

// What one track chunk holds, read with a channel filter (-1 every channel).
struct MidiTrackContent {
    std::vector<MidiNote> notes;
    std::vector<MidiChannelData> data;
    std::vector<MidiText> texts; // 0x01 texts at time 0
    std::vector<std::string> lyrics;
    std::vector<int64_t> lyricTimes; // where each of the lyrics stands
    std::string name;       // the last 0x03 name
    std::string instrument; // the last 0x04 name
    int64_t endTime { 0 };
    int channelsMet { 0 };
    int lastChannel { -1 };
};

// A measure of the tempo track: its start in score ticks and its meter; `meterShown` when a time signature
// stands at its start.
struct MidiMeasure {
    int64_t start { 0 };
    MidiMeter meter;
    bool meterShown { false };
    int64_t End() const { return start + MidiMeterLength(meter); }
    static int64_t MidiMeterLength(const MidiMeter& m)
    {
        return static_cast<int64_t>(m.numerator) * 1920 / m.denominator;
    }
};

struct MidiTempo {
    int64_t time { 0 };
    int bpm { 120 };
};

// A key signature of the file as a score key code (0 none, 1-7 flats, 8-14 sharps).
struct MidiKey {
    int64_t time { 0 };
    int code { 0 };
};

struct MidiTempoContent {
    std::vector<MidiMeasure> measures;
    std::vector<MidiTempo> tempos;
    std::vector<MidiKey> keys;
    std::vector<MidiText> markers; // 0x06 and 0x07
    std::string title;
    std::string copyright;
};

class CMidiFile {
public:
    // Score ticks a quarter note.
    static constexpr int kTicksPerQuarter = 480;
    static constexpr size_t kHeaderSize = 14;
    // A file longer than this many measures is not a readable file.
    static constexpr int kMaxMeasures = 32767;
    // Texts are cut to this many characters.
    static constexpr size_t kMaxText = 31;

    CMidiFile() = default;

    // Takes the image (not copied: it must outlive the reader) and copies its header chunk.
    void SetImage(const BYTE* image, size_t size);
    // The header with its numbers in machine order; FALSE when the image is shorter than a header chunk.
    BOOL ReadHeader(MidiFileHeader* out);
    // 0 when the file can be read: "MThd", format 0 or 1, at least one track, a division of ticks a quarter
    // (neither 0 nor SMPTE); else 101.
    WORD CheckReadable() const;
    // Track chunks ("MTrk") in the image; other chunks are skipped by their length.
    int CountTracks() const;
    // Sets the read position to the first event of track chunk n (0 the first); FALSE when there is none.
    BOOL SeekTrack(int n);
    // Resets the event reader for a new track: time 0, multiplier 480, no running status.
    void BeginTrack();
    // Reads one variable-length number (at most 4 bytes) inside the chunk; FALSE when it is cut or too long.
    BOOL ReadVarLen(uint32_t* value);
    // Reads the next event; FALSE at the end-of-track event, at the chunk's end or where the track is damaged
    // (see Damaged()).
    BOOL ReadEvent(MidiEvent* event);
    // The last ReadEvent ended at damage (a cut event, a number too long, a data byte with no status before it)
    // rather than at an end-of-track event or the chunk's end.
    bool Damaged() const { return m_damaged; }
    // The time of the last event read.
    int64_t GetTime() const { return m_time; }

    // Reads the tempo track (track chunk 0) into measures, meters, tempos, keys and texts. The measures reach the
    // last event of `lastTime` (the end of the longest track) at least. 101 when that takes more than 32767
    // measures, else 0.
    WORD ReadTempoTrack(MidiTempoContent* out, int64_t lastTime);
    // Reads track chunk n with a channel filter (-1 every channel).
    void ReadTrack(int n, int channelFilter, MidiTrackContent* out);
    // The text events (0x01) at the start (time 0) of track chunk n, each with the channel met last before it;
    // the read stops at the first later event.
    void ReadStartTexts(int n, std::vector<MidiText>* out);
    // Track chunks the reader takes: the header's count, or fewer when the image holds fewer.
    int GetTrackCount() const;
    // The first of those track chunks (0 the first) whose length runs past the end of the image, so the reader
    // takes only what the image holds of it; -1 when every one is whole.
    int FindShortTrack() const;
    size_t GetImageSize() const { return m_size; }

    // Key code of a key-signature event's sf byte, -1 outside -7..7.
    static int KeyCode(int sf);
    // The meter a time-signature event gives `current`: numerator 0, a power above 6 or a measure too long for
    // the score leave it as it was (FALSE). A beat of 0 clocks, or one that is not a whole number of the
    // meter's beat units (the unit, three units in compound time) dividing the measure, becomes that beat unit.
    static BOOL ApplyTimeSignature(const BYTE* data, uint32_t length, MidiMeter* current);
    // Beats a minute of a tempo event's three bytes, within 10..500 (a tempo of 0 is 500).
    static int TempoBpm(const BYTE* data, uint32_t length);
    // A meta text as kept: cut to 31 characters.
    static std::string MetaText(const MidiEvent& event, size_t limit = kMaxText);

private:
    // The bounds of chunk n (tag "MTrk") inside the image; FALSE when there is none.
    BOOL FindTrack(int n, const BYTE** begin, const BYTE** end) const;
    BOOL Byte(BYTE* value);
    void AdvanceTime(uint32_t delta);
    void ChangeMultiplier(const MidiEvent& event);

    const BYTE* m_image { nullptr };
    size_t m_size { 0 };
    BYTE m_header[kHeaderSize] {};
    MidiFileHeader m_fields;

    const BYTE* m_readPtr { nullptr };
    const BYTE* m_chunkEnd { nullptr };
    int64_t m_time { 0 };
    int64_t m_remainder { 0 };
    int32_t m_multiplier { kTicksPerQuarter };
    uint16_t m_status { 0 };
    bool m_damaged { false };
};
