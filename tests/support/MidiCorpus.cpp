/*
 * Gives tests real MIDI files and two ways of checking a reader against them. MidiCsvNotes runs
 * the converter through a pipe, reads its whole output, then walks the rows with one state per
 * track, turning note-ons and releases into notes and sorting them at the end. FormatZeroCopy
 * works on the raw bytes instead: it gathers the events with absolute times, sorts them across
 * tracks and writes them back as deltas through the MIDI file builder.
 */
#include "tests/support/MidiCorpus.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <tuple>

#include "tests/support/MidiFileBuilder.h"

namespace {
constexpr const char* kCorpusFolders[] = { "/usr/share/games/openttd/baseset/openmsx", "/usr/share/planetblupi/music" };

// A quote mark switches quoting on or off and is itself dropped, so a comma inside a quoted text
// does not split the field. Spaces before an unquoted field are skipped: "2, 0, Note_on_c" gives
// "2", "0" and "Note_on_c". Even an empty line yields one field.
std::vector<std::string> SplitCsv(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else if (!(c == ' ' && field.empty() && !quoted)) {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

// The caller must have checked that four bytes are there. The bytes 00 00 01 02 give 258.
uint32_t LoadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
} // namespace

// Compares every field that operator== does, so after sorting, two lists of the same notes are
// equal element by element.
bool CorpusNote::operator<(const CorpusNote& o) const
{
    return std::tie(track, start, channel, key, length, velocity, releaseVelocity) <
           std::tie(o.track, o.start, o.channel, o.key, o.length, o.velocity, o.releaseVelocity);
}

bool CorpusNote::operator==(const CorpusNote& o) const
{
    return std::tie(track, start, channel, key, length, velocity, releaseVelocity) ==
           std::tie(o.track, o.start, o.channel, o.key, o.length, o.velocity, o.releaseVelocity);
}

std::vector<std::filesystem::path> CorpusFiles()
{
    std::vector<std::filesystem::path> files;
    for (const char* folder : kCorpusFolders) {
        // With an error code, opening a missing folder gives an empty range instead of an
        // exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".mid") {
                files.push_back(entry.path());
            }
        }
    }
    // Directory order is unspecified; sorting gives the same list on every run.
    std::sort(files.begin(), files.end());
    return files;
}

bool HaveMidiCsv()
{
    return std::filesystem::exists("/usr/bin/midicsv");
}

bool MidiCsvNotes(const std::filesystem::path& file, std::vector<CorpusNote>* notes)
{
    notes->clear();
    const std::string command = "midicsv '" + file.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, n);
    }
    // The exit status is known only here, after the output has been read to its end. A command
    // that the shell cannot find also ends up as false.
    if (pclose(pipe) != 0) {
        return false;
    }
    int64_t division = 0;
    struct TrackState {
        int64_t lastFileTime { 0 };
        // Ticks times multiplier, not yet divided by the division, so that no remainder is lost.
        int64_t accumulated { 0 };
        int64_t multiplier { 480 };
        std::vector<CorpusNote> held;
    };
    std::map<int, TrackState> tracks;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = SplitCsv(line);
        if (f.size() < 3) {
            continue;
        }
        const int track = std::stoi(f[0]);
        const std::string& type = f[2];
        if (type == "Header") {
            division = std::stoll(f[5]);
            continue;
        }
        // Nothing can be timed before the Header row has given a division, and the rows numbered
        // track 0 belong to the file, not to a track.
        if (division <= 0 || track < 1) {
            continue;
        }
        TrackState& t = tracks[track];
        const int64_t fileTime = std::stoll(f[1]);
        // With a division of 1000, three deltas of 1 add up to 1440 and give tick 1; dividing each
        // delta by itself would give 0 every time.
        t.accumulated += (fileTime - t.lastFileTime) * t.multiplier;
        t.lastFileTime = fileTime;
        const int64_t time = t.accumulated / division;
        // Copies the note out before erasing it from the held list, which shifts the later
        // indexes, so callers stop or start again from 0 after a call. A release velocity of 0 is
        // stored as 64.
        auto release = [&](size_t i, int64_t at, int velocity) {
            CorpusNote note = t.held[i];
            note.length = at - note.start;
            note.releaseVelocity = velocity == 0 ? 64 : velocity;
            notes->push_back(note);
            t.held.erase(t.held.begin() + static_cast<std::ptrdiff_t>(i));
        };
        if (type == "Note_on_c" || type == "Note_off_c") {
            const int channel = std::stoi(f[3]);
            const int key = std::stoi(f[4]);
            const int velocity = std::stoi(f[5]);
            if (type == "Note_on_c" && velocity > 0) {
                t.held.push_back(CorpusNote { track - 1, channel, key, time, 0, velocity, 0 });
                continue;
            }
            // Held notes stand in the order they began, so the oldest match ends first: with key
            // 60 struck at 0 and 240, a release at 480 gives the first a length of 480. A release
            // that matches nothing is ignored.
            for (size_t i = 0; i < t.held.size(); ++i) {
                if (t.held[i].key == key && t.held[i].channel == channel) {
                    release(i, time, velocity);
                    break;
                }
            }
        } else if (type == "Time_signature" && f.size() >= 7) {
            // A value of 8 keeps 480, 4 gives 960 and 1 gives 3840. The time up to this event was
            // already added with the old multiplier, so the change counts only from here on, and
            // only for this track.
            const int thirtySeconds = std::stoi(f[6]);
            if (thirtySeconds == 1 || thirtySeconds == 2 || thirtySeconds == 4 || thirtySeconds == 8) {
                t.multiplier = (8 / thirtySeconds) * 480;
            }
        } else if (type == "End_track") {
            while (!t.held.empty()) {
                release(0, std::max(time, t.held.front().start), 0);
            }
        }
    }
    std::sort(notes->begin(), notes->end());
    return division > 0;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> FormatZeroCopy(const std::vector<uint8_t>& image)
{
    // The header chunk takes 14 bytes, and the division is read from the last two.
    if (image.size() < 14) {
        return {};
    }
    struct Event {
        uint64_t time;
        int track;
        size_t order;
        std::vector<uint8_t> bytes;
    };
    std::vector<Event> events;
    uint64_t endTime = 0;
    size_t pos = 8 + LoadBE32(&image[4]);
    int track = 0;
    while (pos + 8 <= image.size()) {
        const size_t length = LoadBE32(&image[pos + 4]);
        const bool isTrack = std::equal(image.begin() + static_cast<std::ptrdiff_t>(pos),
                                        image.begin() + static_cast<std::ptrdiff_t>(pos) + 4, "MTrk");
        size_t p = pos + 8;
        const size_t end = std::min(pos + 8 + length, image.size());
        // Moved on before the events are read, so leaving the event loop early still continues at
        // the next chunk. Chunks other than tracks do not use up a track number.
        pos += 8 + length;
        if (!isTrack) {
            continue;
        }
        uint64_t time = 0;
        uint8_t status = 0;
        // Reads seven bits a byte, high bits first: 81 00 gives 128. Fails when the chunk ends
        // first or a fourth byte still announces another.
        auto varlen = [&](uint32_t* v) {
            *v = 0;
            for (int i = 0; i < 4 && p < end; ++i) {
                const uint8_t b = image[p++];
                *v = (*v << 7) | (b & 0x7F);
                if ((b & 0x80) == 0) {
                    return true;
                }
            }
            return false;
        };
        while (p < end) {
            uint32_t delta = 0;
            if (!varlen(&delta) || p >= end) {
                break;
            }
            time += delta;
            uint8_t b = image[p];
            std::vector<uint8_t> bytes;
            // A data byte here means running status: the last channel status is used again and the
            // byte stays unread for the copy below. Each stored event therefore has a status of
            // its own, which the merge needs, since its neighbours may change.
            if (b < 0x80) {
                b = status;
            } else {
                ++p;
            }
            bytes.push_back(b);
            if (b < 0xF0) {
                status = b;
                const size_t count = ((b & 0xF0) == 0xC0 || (b & 0xF0) == 0xD0) ? 1 : 2;
                if (p + count > end) {
                    break;
                }
                bytes.insert(bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(p),
                             image.begin() + static_cast<std::ptrdiff_t>(p + count));
                p += count;
            } else {
                if (b == 0xFF) {
                    if (p >= end) {
                        break;
                    }
                    bytes.push_back(image[p++]);
                }
                uint32_t n = 0;
                // Remembered before varlen moves on, so that the length bytes are copied along
                // with the data.
                const size_t lengthAt = p;
                if (!varlen(&n) || p + n > end) {
                    break;
                }
                bytes.insert(bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(lengthAt),
                             image.begin() + static_cast<std::ptrdiff_t>(p + n));
                p += n;
                // End of track is not stored, because one in the middle would cut the merged track
                // short. Its time still counts towards endTime.
                if (b == 0xFF && bytes[1] == 0x2F) {
                    break;
                }
            }
            events.push_back(Event { time, track, events.size(), std::move(bytes) });
        }
        endTime = std::max(endTime, time);
        ++track;
    }
    // The stable sort keeps a track's own events in file order when their times are equal.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.time != b.time ? a.time < b.time : a.track < b.track;
    });
    std::vector<uint8_t> data;
    uint64_t last = 0;
    for (const Event& e : events) {
        Append(data, VarLen(static_cast<uint32_t>(e.time - last)));
        last = e.time;
        Append(data, e.bytes);
    }
    // The single end mark falls where the longest track ended, keeping any silence after the last
    // event.
    Append(data, VarLen(static_cast<uint32_t>(endTime - last)));
    Append(data, { 0xFF, 0x2F, 0x00 });
    std::vector<uint8_t> out = MidiHeader(0, 1, (image[12] << 8) | image[13]);
    Append(out, MidiChunk("MTrk", data));
    return out;
}
