#include "midi/CMidiFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/ErrorCode.h"

namespace {
uint32_t LoadBE32(const BYTE* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint16_t LoadBE16(const BYTE* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The longest variable-length number the format allows.
constexpr int kMaxVarLenBytes = 4;
constexpr uint32_t kMinHeaderLength = 6;
} // namespace

void CMidiFile::SetImage(const BYTE* image, size_t size)
{
    m_image = image;
    m_size = image != nullptr ? size : 0;
    std::memset(m_header, 0, sizeof m_header);
    if (m_size >= kHeaderSize) {
        std::memcpy(m_header, m_image, kHeaderSize);
    }
    m_fields = MidiFileHeader {};
    std::memcpy(m_fields.tag, m_header, 4);
    m_fields.length = LoadBE32(m_header + 4);
    m_fields.format = LoadBE16(m_header + 8);
    m_fields.tracks = LoadBE16(m_header + 10);
    m_fields.division = LoadBE16(m_header + 12);
    m_readPtr = m_chunkEnd = nullptr;
}

BOOL CMidiFile::ReadHeader(MidiFileHeader* out)
{
    if (m_size < kHeaderSize) {
        return FALSE;
    }
    if (out != nullptr) {
        *out = m_fields;
    }
    return TRUE;
}

WORD CMidiFile::CheckReadable() const
{
    if (m_size < kHeaderSize || std::memcmp(m_fields.tag, "MThd", 4) != 0 || m_fields.length < kMinHeaderLength) {
        return kErrNotReadable;
    }
    if (m_fields.format > 1 || m_fields.tracks == 0) {
        return kErrNotReadable;
    }
    // A division of 0 would divide by zero; SMPTE frames are not ticks a quarter.
    if (m_fields.division == 0 || (m_fields.division & 0x8000) != 0) {
        return kErrNotReadable;
    }
    return GetTrackCount() > 0 ? kErrNone : kErrNotReadable;
}

BOOL CMidiFile::FindTrack(int n, const BYTE** begin, const BYTE** end) const
{
    if (m_size < kHeaderSize || n < 0) {
        return FALSE;
    }
    // The chunks start after the header's own length, whatever it says.
    uint64_t pos = 8ull + m_fields.length;
    int found = 0;
    while (pos + 8 <= m_size) {
        const BYTE* chunk = m_image + pos;
        const uint64_t length = LoadBE32(chunk + 4);
        if (std::memcmp(chunk, "MTrk", 4) == 0) {
            if (found == n) {
                *begin = chunk + 8;
                // A chunk that says it goes past the file ends with the file.
                *end = m_image + std::min<uint64_t>(pos + 8 + length, m_size);
                return TRUE;
            }
            ++found;
        }
        pos += 8 + length;
    }
    return FALSE;
}

int CMidiFile::CountTracks() const
{
    int count = 0;
    const BYTE* begin = nullptr;
    const BYTE* end = nullptr;
    while (FindTrack(count, &begin, &end)) {
        ++count;
    }
    return count;
}

int CMidiFile::GetTrackCount() const
{
    return std::min<int>(m_fields.tracks, CountTracks());
}

int CMidiFile::FindShortTrack() const
{
    const int tracks = GetTrackCount();
    for (int n = 0; n < tracks; ++n) {
        const BYTE* begin = nullptr;
        const BYTE* end = nullptr;
        if (FindTrack(n, &begin, &end) && static_cast<uint64_t>(end - begin) < LoadBE32(begin - 4)) {
            return n;
        }
    }
    return -1;
}

BOOL CMidiFile::SeekTrack(int n)
{
    const BYTE* begin = nullptr;
    const BYTE* end = nullptr;
    if (!FindTrack(n, &begin, &end)) {
        m_readPtr = m_chunkEnd = nullptr;
        return FALSE;
    }
    m_readPtr = begin;
    m_chunkEnd = end;
    BeginTrack();
    return TRUE;
}

void CMidiFile::BeginTrack()
{
    m_time = 0;
    m_remainder = 0;
    m_multiplier = kTicksPerQuarter;
    m_status = 0;
    m_damaged = false;
}

BOOL CMidiFile::Byte(BYTE* value)
{
    if (m_readPtr == nullptr || m_readPtr >= m_chunkEnd) {
        return FALSE;
    }
    *value = *m_readPtr++;
    return TRUE;
}

BOOL CMidiFile::ReadVarLen(uint32_t* value)
{
    uint32_t result = 0;
    for (int i = 0; i < kMaxVarLenBytes; ++i) {
        BYTE b = 0;
        if (!Byte(&b)) {
            return FALSE;
        }
        result = (result << 7) | (b & 0x7F);
        if ((b & 0x80) == 0) {
            *value = result;
            return TRUE;
        }
    }
    return FALSE;
}

void CMidiFile::AdvanceTime(uint32_t delta)
{
    // The remainder is carried, so a track's events land at floor(T x 480 / division) whatever its length.
    const int64_t division = m_fields.division;
    const int64_t product = static_cast<int64_t>(delta) * m_multiplier;
    m_time += product / division;
    m_remainder += product % division;
    if (m_remainder >= division) {
        ++m_time;
        m_remainder -= division;
    }
}

void CMidiFile::ChangeMultiplier(const MidiEvent& event)
{
    if (event.length < 4) {
        return;
    }
    // Only a 32nds byte that divides 8 gives a multiplier; 0 divided by, and 10 to 184 in real files put every
    // later event on tick 0.
    switch (event.data[3]) {
    case 1:
    case 2:
    case 4:
    case 8:
        m_multiplier = (8 / event.data[3]) * kTicksPerQuarter;
        break;
    default:
        break;
    }
}

BOOL CMidiFile::ReadEvent(MidiEvent* event)
{
    m_damaged = false;
    if (m_readPtr == nullptr || m_readPtr >= m_chunkEnd || m_fields.division == 0) {
        return FALSE;
    }
    uint32_t delta = 0;
    BYTE b = 0;
    if (!ReadVarLen(&delta) || !Byte(&b)) {
        m_damaged = true;
        return FALSE;
    }
    AdvanceTime(delta);
    event->time = m_time;
    event->metaType = 0;
    if (b < 0x80) {
        // Running status repeats the last channel status; with none yet the track is damaged.
        if (m_status == 0) {
            m_damaged = true;
            return FALSE;
        }
        --m_readPtr;
        b = static_cast<BYTE>(m_status);
    }
    event->status = b;
    if (b < 0xF0) {
        m_status = b;
        const uint32_t count = ((b & 0xF0) == 0xC0 || (b & 0xF0) == 0xD0) ? 1 : 2;
        if (static_cast<size_t>(m_chunkEnd - m_readPtr) < count) {
            m_damaged = true;
            return FALSE;
        }
        event->data = m_readPtr;
        event->length = count;
        m_readPtr += count;
        return TRUE;
    }
    // Meta and system exclusive events do not set running status.
    if (b == 0xFF) {
        BYTE type = 0;
        if (!Byte(&type)) {
            m_damaged = true;
            return FALSE;
        }
        event->metaType = type;
    } else if (b != 0xF0 && b != 0xF7) {
        m_damaged = true;
        return FALSE;
    }
    uint32_t length = 0;
    if (!ReadVarLen(&length) || length > static_cast<size_t>(m_chunkEnd - m_readPtr)) {
        m_damaged = true;
        return FALSE;
    }
    event->data = m_readPtr;
    event->length = length;
    m_readPtr += length;
    if (b == 0xFF && event->metaType == 0x2F) {
        return FALSE;
    }
    if (b == 0xFF && event->metaType == 0x58) {
        ChangeMultiplier(*event);
    }
    return TRUE;
}

int CMidiFile::KeyCode(int sf)
{
    if (sf < -7 || sf > 7) {
        return -1;
    }
    return sf < 0 ? -sf : (sf > 0 ? sf + 7 : 0);
}

BOOL CMidiFile::ApplyTimeSignature(const BYTE* data, uint32_t length, MidiMeter* current)
{
    if (length < 3) {
        return FALSE;
    }
    const int numerator = data[0];
    const int power = data[1];
    if (numerator == 0 || power > 6) {
        return FALSE;
    }
    const int denominator = 1 << power;
    const int unit = 1920 / denominator;
    const int barLength = numerator * unit;
    // The measure's length is a 16-bit number of ticks.
    if (barLength > 0xFFFF) {
        return FALSE;
    }
    // Compound time beats in dotted notes of three units.
    const int beatUnit = (numerator > 3 && numerator % 3 == 0) ? 3 * unit : unit;
    int beat = data[2] * 20;
    if (beat <= 0 || beat % beatUnit != 0 || barLength % beat != 0) {
        beat = beatUnit;
    }
    current->numerator = numerator;
    current->denominator = denominator;
    current->beatLength = beat;
    return TRUE;
}

int CMidiFile::TempoBpm(const BYTE* data, uint32_t length)
{
    if (length < 3) {
        return 120;
    }
    const uint32_t micro = (static_cast<uint32_t>(data[0]) << 16) | (data[1] << 8) | data[2];
    if (micro == 0) {
        return 500;
    }
    // Rounded: a file's 526316 microseconds (114 beats a minute written to the nearest microsecond) read as 114.
    return static_cast<int>(std::clamp<uint32_t>((60000000u + micro / 2) / micro, 10, 500));
}

std::string CMidiFile::MetaText(const MidiEvent& event, size_t limit)
{
    const size_t n = std::min<size_t>(event.length, limit);
    std::string text(reinterpret_cast<const char*>(event.data), n);
    // A text ends at its first zero byte.
    if (const size_t zero = text.find('\0'); zero != std::string::npos) {
        text.resize(zero);
    }
    return text;
}

WORD CMidiFile::ReadTempoTrack(MidiTempoContent* out, int64_t lastTime)
{
    *out = MidiTempoContent {};
    out->measures.push_back(MidiMeasure {});
    out->tempos.push_back(MidiTempo { 0, 120 });
    int previousKey = -1;
    auto reach = [out](int64_t time) {
        while (time >= out->measures.back().End()) {
            if (static_cast<int>(out->measures.size()) >= kMaxMeasures) {
                return false;
            }
            MidiMeasure next;
            next.start = out->measures.back().End();
            next.meter = out->measures.back().meter;
            out->measures.push_back(next);
        }
        return true;
    };
    if (SeekTrack(0)) {
        MidiEvent event;
        while (ReadEvent(&event)) {
            if (!reach(event.time)) {
                return kErrNotReadable;
            }
            if (event.status != 0xFF) {
                continue;
            }
            MidiMeasure& measure = out->measures.back();
            switch (event.metaType) {
            case 0x51:
                out->tempos.push_back(MidiTempo { event.time, TempoBpm(event.data, event.length) });
                break;
            case 0x58:
                if (ApplyTimeSignature(event.data, event.length, &measure.meter)) {
                    measure.meterShown = true;
                }
                break;
            case 0x59: {
                const int code = event.length >= 1 ? KeyCode(static_cast<int8_t>(event.data[0])) : -1;
                if (code < 0) {
                    break;
                }
                // At time 0 the key is every track's own; later only a change at a measure's start counts.
                if (event.time == 0 || (event.time == measure.start && code != previousKey)) {
                    out->keys.push_back(MidiKey { event.time, code });
                }
                previousKey = code;
                break;
            }
            case 0x02:
                if (out->copyright.empty()) {
                    out->copyright = MetaText(event, 255);
                }
                break;
            case 0x03:
                if (out->title.empty()) {
                    out->title = MetaText(event, 255);
                }
                break;
            case 0x06:
            case 0x07:
                out->markers.push_back(MidiText { event.time, static_cast<int>(event.metaType), MetaText(event) });
                break;
            default:
                break;
            }
        }
    }
    // The measures reach the end of the longest track.
    if (lastTime > 0 && !reach(lastTime - 1)) {
        return kErrNotReadable;
    }
    return kErrNone;
}

void CMidiFile::ReadTrack(int n, int channelFilter, MidiTrackContent* out)
{
    *out = MidiTrackContent {};
    if (!SeekTrack(n)) {
        return;
    }
    // A note takes at least six bytes of its track (a start and an end, each a time and two data bytes under
    // running status): with room for them all at once the list is never copied as it grows, a long track's notes
    // written into fresh pages twice over.
    out->notes.reserve(static_cast<size_t>(m_chunkEnd - m_readPtr) / 6);
    // A note takes its place in the list when it starts, so the list comes in time order; of the notes that start
    // together the one released first comes first, as the list is ordered below. (Sorting a list made in release
    // order walked a long track's notes back and forth many times.)
    struct Held {
        int key;
        int channel;
        size_t slot;
    };
    std::vector<Held> held;
    std::vector<uint32_t> releaseOrder;
    releaseOrder.reserve(out->notes.capacity());
    uint32_t released = 0;
    std::vector<int> channels;
    auto voiceOf = [&channels](int channel) {
        auto it = std::find(channels.begin(), channels.end(), channel);
        if (it == channels.end()) {
            channels.push_back(channel);
            it = channels.end() - 1;
        }
        // Seven voices: the seventh channel met and every later one share the last.
        return static_cast<int>(std::min<ptrdiff_t>(it - channels.begin(), 6)) + 1;
    };
    auto release = [&](size_t i, int64_t time, int velocity) {
        MidiNote& note = out->notes[held[i].slot];
        note.length = time - note.start;
        note.releaseVelocity = velocity == 0 ? 64 : velocity;
        releaseOrder[held[i].slot] = released++;
        held.erase(held.begin() + static_cast<ptrdiff_t>(i));
    };
    MidiEvent event;
    while (ReadEvent(&event)) {
        if (event.status < 0xF0) {
            const int channel = event.Channel();
            if (channelFilter >= 0 && channel != channelFilter) {
                continue;
            }
            out->lastChannel = channel;
            const int kind = event.Kind();
            const int d1 = event.Data(0) & 0x7F;
            const int d2 = event.Data(1) & 0x7F;
            if (kind == 0x80 || (kind == 0x90 && d2 == 0)) {
                for (size_t i = 0; i < held.size(); ++i) {
                    if (held[i].key == d1 && held[i].channel == channel) {
                        release(i, event.time, d2);
                        break;
                    }
                }
            } else if (kind == 0x90) {
                MidiNote note;
                note.start = event.time;
                note.channel = channel;
                note.key = d1;
                note.velocity = d2;
                note.voice = voiceOf(channel);
                held.push_back(Held { note.key, note.channel, out->notes.size() });
                out->notes.push_back(note);
                releaseOrder.push_back(0);
            } else {
                out->data.push_back(MidiChannelData { event.time, kind, channel, d1,
                                                      kind == 0xC0 || kind == 0xD0 ? 0 : d2, voiceOf(channel) });
            }
            continue;
        }
        if (event.status != 0xFF) {
            continue;
        }
        switch (event.metaType) {
        case 0x01:
            if (event.time == 0) {
                out->texts.push_back(MidiText { 0, 1, MetaText(event) });
            }
            break;
        case 0x03:
            out->name = MetaText(event);
            break;
        case 0x04:
            out->instrument = MetaText(event);
            break;
        case 0x05: {
            std::string text = MetaText(event);
            if (text.empty()) {
                break;
            }
            if (static_cast<unsigned char>(text[0]) <= ' ') {
                text[0] = ' ';
            }
            // A syllable that does not end with a blank continues the word; one that already ends with the joiner
            // keeps its one (a second would hang a second hyphen on the same note).
            if (text.back() != ' ' && text.back() != '-') {
                text += '-';
            }
            out->lyrics.push_back(text);
            out->lyricTimes.push_back(event.time);
            break;
        }
        default:
            break;
        }
    }
    out->endTime = m_time;
    // Notes still held when the track ends are released there.
    while (!held.empty()) {
        release(0, std::max(out->endTime, out->notes[held.front().slot].start), 0);
    }
    // The notes in order of their starts, then of their releases.
    std::vector<std::pair<uint32_t, MidiNote>> together;
    const auto byStart = [](const MidiNote& a, const MidiNote& b) { return a.start < b.start; };
    if (!std::is_sorted(out->notes.begin(), out->notes.end(), byStart)) {
        // Times only grow along a track; should one not, the whole list is ordered at once.
        for (size_t i = 0; i < out->notes.size(); ++i) {
            together.emplace_back(releaseOrder[i], out->notes[i]);
        }
        std::sort(together.begin(), together.end(), [](const auto& a, const auto& b) {
            return a.second.start != b.second.start ? a.second.start < b.second.start : a.first < b.first;
        });
        for (size_t i = 0; i < together.size(); ++i) {
            out->notes[i] = together[i].second;
        }
    } else {
        for (size_t first = 0; first < out->notes.size();) {
            size_t end = first + 1;
            while (end < out->notes.size() && out->notes[end].start == out->notes[first].start) {
                ++end;
            }
            if (end - first > 1) {
                together.clear();
                for (size_t i = first; i < end; ++i) {
                    together.emplace_back(releaseOrder[i], out->notes[i]);
                }
                std::sort(together.begin(), together.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
                for (size_t i = first; i < end; ++i) {
                    out->notes[i] = together[i - first].second;
                }
            }
            first = end;
        }
    }
    out->channelsMet = static_cast<int>(channels.size());
}

void CMidiFile::ReadStartTexts(int n, std::vector<MidiText>* out)
{
    out->clear();
    if (!SeekTrack(n)) {
        return;
    }
    int channel = -1;
    MidiEvent event;
    while (ReadEvent(&event) && event.time == 0) {
        if (event.status < 0xF0) {
            channel = event.Channel();
        } else if (event.status == 0xFF && event.metaType == 0x01) {
            MidiText text { 0, 1, MetaText(event), channel };
            if (!text.text.empty()) {
                out->push_back(std::move(text));
            }
        }
    }
}
