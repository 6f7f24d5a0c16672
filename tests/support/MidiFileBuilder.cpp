/*
 * Assembles MIDI files from the inside out: the track methods append to one byte vector and return
 * the track, so calls can be chained, and MidiImage puts each track in a chunk behind the header.
 * Nothing is checked or added, not even an end of track, so a test can also build malformed files.
 */
#include "tests/support/MidiFileBuilder.h"

// The lowest seven bits go last, and each byte put in front carries the high bit: 480 is 3 * 128 +
// 96 and becomes 83 60. Zero still gives one byte.
std::vector<uint8_t> VarLen(uint32_t value)
{
    std::vector<uint8_t> out { static_cast<uint8_t>(value & 0x7F) };
    while ((value >>= 7) != 0) {
        out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    }
    return out;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

MidiTrackBytes& MidiTrackBytes::Raw(std::initializer_list<int> bytes)
{
    for (int b : bytes) {
        m_bytes.push_back(static_cast<uint8_t>(b));
    }
    return *this;
}

MidiTrackBytes& MidiTrackBytes::Event(uint32_t delta, std::initializer_list<int> bytes)
{
    Append(m_bytes, VarLen(delta));
    return Raw(bytes);
}

MidiTrackBytes& MidiTrackBytes::Meta(uint32_t delta, int type, const std::string& data)
{
    Append(m_bytes, VarLen(delta));
    m_bytes.push_back(0xFF);
    m_bytes.push_back(static_cast<uint8_t>(type));
    Append(m_bytes, VarLen(static_cast<uint32_t>(data.size())));
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    return *this;
}

// Goes through a string, which keeps its own size, so zero bytes in the data survive.
MidiTrackBytes& MidiTrackBytes::Meta(uint32_t delta, int type, std::initializer_list<int> data)
{
    std::string bytes;
    for (int b : data) {
        bytes.push_back(static_cast<char>(b));
    }
    return Meta(delta, type, bytes);
}

// The channel is merged into the status byte and must be 0 to 15: channel 2 gives 92.
MidiTrackBytes& MidiTrackBytes::NoteOn(uint32_t delta, int channel, int key, int velocity)
{
    return Event(delta, { 0x90 | channel, key, velocity });
}

MidiTrackBytes& MidiTrackBytes::NoteOff(uint32_t delta, int channel, int key, int velocity)
{
    return Event(delta, { 0x80 | channel, key, velocity });
}

// The fields are written high byte first: a division of 480 becomes 01 E0.
std::vector<uint8_t> MidiHeader(int format, int tracks, int division)
{
    return { 'M',
             'T',
             'h',
             'd',
             0,
             0,
             0,
             6,
             static_cast<uint8_t>(format >> 8),
             static_cast<uint8_t>(format),
             static_cast<uint8_t>(tracks >> 8),
             static_cast<uint8_t>(tracks),
             static_cast<uint8_t>(division >> 8),
             static_cast<uint8_t>(division) };
}

// A length of 0 or more is written as given while the data stays whole, so the two may disagree.
// The tag needs at least four characters.
std::vector<uint8_t> MidiChunk(const char* tag, const std::vector<uint8_t>& data, int64_t length)
{
    const uint32_t n = length < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(length);
    std::vector<uint8_t> out(tag, tag + 4);
    out.push_back(static_cast<uint8_t>(n >> 24));
    out.push_back(static_cast<uint8_t>(n >> 16));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
    Append(out, data);
    return out;
}

std::vector<uint8_t> MidiImage(int format, int division, const std::vector<MidiTrackBytes>& tracks)
{
    std::vector<uint8_t> out = MidiHeader(format, static_cast<int>(tracks.size()), division);
    for (const MidiTrackBytes& t : tracks) {
        Append(out, MidiChunk("MTrk", t.Bytes()));
    }
    return out;
}
