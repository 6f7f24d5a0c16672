/*
 * Parses a Standard MIDI File strictly into tracks of events at absolute ticks. ReadSmf checks the
 * header and walks the chunks, handing each track's range to ReadTrack through a Cursor. The first
 * fault stops the reading and is described in the error field, with the tracks read before it
 * kept. The declared track count is stored but not compared with the tracks found.
 */
#include "tests/support/SmfReader.h"

#include <iomanip>
#include <ostream>

namespace fixture {

namespace {

// Reads forward within one range and fails at its end, so a track cannot run into the next chunk.
// The end must lie within the bytes, which ReadSmf checks beforehand.
class Cursor {
public:
    Cursor(const std::vector<BYTE>& bytes, size_t at, size_t end) : m_bytes(bytes), m_at(at), m_end(end) {}
    bool AtEnd() const { return m_at >= m_end; }
    bool Take(BYTE& out)
    {
        if (m_at >= m_end)
            return false;
        out = m_bytes[m_at++];
        return true;
    }
    // Reads a variable-length number: seven bits per byte, highest first, with the top bit set on
    // all but the last. The bytes 81 48 give 1 * 128 + 72 = 200.
    bool Number(uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            BYTE b = 0;
            if (!Take(b))
                return false;
            out = (out << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return true;
        }
        return false; // more than four bytes
    }
    // Appends to out, so a status byte already there stays in front. The count is compared with
    // what remains, because adding it to the position first could overflow.
    bool Bytes(uint32_t count, std::vector<BYTE>& out)
    {
        if (count > m_end - m_at)
            return false;
        out.insert(out.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at),
                   m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + count));
        m_at += count;
        return true;
    }

private:
    const std::vector<BYTE>& m_bytes;
    size_t m_at;
    size_t m_end;
};

// Checks no bounds, so callers test the size first. The bytes 01 E0 give 480.
uint32_t BigEndian(const std::vector<BYTE>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

// Returns an empty string on success, else the first fault; events before the fault stay in the
// list.
std::string ReadTrack(Cursor in, std::vector<SmfEvent>& events)
{
    int64_t tick = 0;
    bool ended = false;
    while (!in.AtEnd()) {
        if (ended)
            return "an event after the end of the track";
        uint32_t delta = 0;
        if (!in.Number(delta))
            return "a cut or overlong delta time";
        tick += delta;
        SmfEvent event { tick, {} };
        BYTE status = 0;
        if (!in.Take(status))
            return "a delta time without an event";
        // An event that leaves out its status byte is refused, so each stored event begins with
        // its own.
        if (status < 0x80)
            return "running status";
        event.bytes.push_back(status);
        if (status == 0xFF) {
            BYTE type = 0;
            uint32_t length = 0;
            if (!in.Take(type) || !in.Number(length) || !in.Bytes(length, event.bytes))
                return "a cut meta event";
            // The type goes in behind the status and the length is dropped: FF 51 03 07 A1 20 is
            // kept as FF 51 07 A1 20.
            event.bytes.insert(event.bytes.begin() + 1, type);
            ended = type == 0x2F;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            if (!in.Number(length) || !in.Bytes(length, event.bytes))
                return "a cut SysEx event";
        } else if (status >= 0xF0) {
            return "a system message outside an escape";
        } else {
            // The mask matches C0 to DF, program change and channel pressure, which carry one data
            // byte; the other channel messages carry two.
            const uint32_t data = (status & 0xE0) == 0xC0 ? 1 : 2;
            if (!in.Bytes(data, event.bytes))
                return "a cut channel message";
            for (size_t i = 1; i < event.bytes.size(); ++i) {
                if (event.bytes[i] >= 0x80)
                    return "a data byte with its top bit set";
            }
        }
        events.push_back(std::move(event));
    }
    return ended ? "" : "no end of track";
}

} // namespace

SmfFile ReadSmf(const std::vector<BYTE>& bytes)
{
    SmfFile file;
    // The size is tested first, since the later tests read the first 8 bytes. Only a header length
    // of 6 is accepted, which puts the first track chunk at byte 14.
    if (bytes.size() < 14 || std::string(bytes.begin(), bytes.begin() + 4) != "MThd" || BigEndian(bytes, 4, 4) != 6) {
        file.error = "no header";
        return file;
    }
    file.format = static_cast<int>(BigEndian(bytes, 8, 2));
    file.declaredTracks = static_cast<int>(BigEndian(bytes, 10, 2));
    file.division = static_cast<int>(BigEndian(bytes, 12, 2));
    size_t at = 14;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) {
            file.error = "a cut chunk header";
            return file;
        }
        const std::string tag(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const uint32_t length = BigEndian(bytes, at + 4, 4);
        // At least 8 bytes are known to remain here, so the subtraction cannot wrap.
        if (tag != "MTrk" || length > bytes.size() - at - 8) {
            file.error = "a chunk that is not a track or runs past the file";
            return file;
        }
        std::vector<SmfEvent> events;
        const std::string error = ReadTrack(Cursor(bytes, at + 8, at + 8 + length), events);
        if (!error.empty()) {
            file.error = "track " + std::to_string(file.tracks.size()) + ": " + error;
            return file;
        }
        file.tracks.push_back(std::move(events));
        at += 8 + length;
    }
    return file;
}

// Keeps status bytes 80 to EF, leaving out meta and SysEx events. Ticks are absolute, so dropping
// events does not shift the rest.
std::vector<SmfEvent> ChannelEvents(const std::vector<SmfEvent>& track)
{
    std::vector<SmfEvent> out;
    for (const SmfEvent& e : track) {
        if (!e.bytes.empty() && e.bytes[0] >= 0x80 && e.bytes[0] < 0xF0)
            out.push_back(e);
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const SmfEvent& event)
{
    out << "{" << event.tick << ":";
    // Each byte is widened to int to print as a number: a note at tick 480 reads {480: 90 3c 40}.
    for (BYTE b : event.bytes)
        out << " " << std::hex << std::setw(2) << std::setfill('0') << int { b } << std::dec;
    return out << "}";
}

} // namespace fixture
