#include "midi/CMidiImport.h"

#include <algorithm>
#include <cctype>

#include "foundation/ErrorCode.h"
#include "foundation/ResString.h"
#include "score/TrackRecord.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTitleBlock.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/MeterRecord.h"
#include "score/ScoreHeader.h"

namespace {
constexpr UINT kTrackRowName = 3214;
constexpr UINT kTrackChannelName = 6610;
constexpr int kPercussionChannel = 9;
constexpr int kSplitKey = 60;

std::string Lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}
} // namespace

void ImportChannelStats::Add(int key)
{
    highest = std::max<BYTE>(highest, static_cast<BYTE>(key));
    lowest = std::min<BYTE>(lowest, static_cast<BYTE>(key));
    above55 += key > 55 ? 1 : 0;
    below67 += key < 67 ? 1 : 0;
    ++notes;
}

void ImportChannelStats::Merge(const ImportChannelStats& other)
{
    used = static_cast<uint16_t>(std::min(used + other.used, 0xFFFF));
    if (other.notes > 0) {
        highest = std::max(highest, other.highest);
        lowest = std::min(lowest, other.lowest);
    }
    above55 += other.above55;
    below67 += other.below67;
    notes += other.notes;
}

int ImportState::StaffCount() const
{
    int staves = 0;
    for (const ImportRow& row : rows) {
        if (row.import) {
            staves += row.split >= 0 ? 2 : 1;
        }
    }
    return staves;
}

bool ImportState::AnyImported() const
{
    return std::any_of(rows.begin(), rows.end(), [](const ImportRow& r) { return r.import != 0; });
}

WORD CMidiImport::Scan(CMidiFile& file, ImportState* state)
{
    *state = ImportState {};
    if (file.CheckReadable() != kErrNone) {
        return kErrNotReadable;
    }
    MidiFileHeader header;
    file.ReadHeader(&header);
    state->format = header.format;
    state->mapChannels = header.format == 0;
    const int count = file.GetTrackCount();
    // Format 0 has one row, read from chunk 0; format 1 one a track after the tempo track.
    const int firstRowTrack = header.format == 0 ? 0 : 1;
    const int rowCount = std::max(0, count - firstRowTrack);
    state->tracks.resize(static_cast<size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        ImportRow& row = state->tracks[static_cast<size_t>(r)];
        row.fileTrack = static_cast<int16_t>(r + firstRowTrack);
        row.name = std::string(LoadCachedString(kTrackRowName)) + std::to_string(r + 1);
    }
    int64_t lastTime = 0;
    for (int t = 0; t < count; ++t) {
        if (!file.SeekTrack(t)) {
            break;
        }
        const int r = t - firstRowTrack;
        ImportRow* row = r >= 0 ? &state->tracks[static_cast<size_t>(r)] : nullptr;
        const bool tempoTrack = t == 0;
        MidiEvent event;
        while (file.ReadEvent(&event)) {
            if (event.status < 0xF0) {
                if (row == nullptr) {
                    continue;
                }
                ImportChannelStats& stats = row->channels[static_cast<size_t>(event.Channel())];
                stats.used = static_cast<uint16_t>(std::min(stats.used + 1, 0xFFFF));
                if (event.Kind() == 0x90 && (event.Data(1) & 0x7F) != 0) {
                    stats.Add(event.Data(0) & 0x7F);
                }
                continue;
            }
            if (event.status != 0xFF || event.time != 0) {
                continue;
            }
            switch (event.metaType) {
            case 0x01:
            case 0x03:
                if (row != nullptr && !row->nameFound) {
                    row->name = CMidiFile::MetaText(event);
                    row->nameFound = 1;
                }
                break;
            case 0x20:
                if (row != nullptr && event.length >= 1) {
                    row->channel = static_cast<BYTE>(event.data[0] & 0x0F);
                }
                break;
            case 0x59: {
                const int code = event.length >= 1 ? CMidiFile::KeyCode(static_cast<int8_t>(event.data[0])) : -1;
                if (code < 0) {
                    break;
                }
                if (tempoTrack) {
                    for (ImportRow& each : state->tracks) {
                        each.key = static_cast<int16_t>(code);
                    }
                } else if (row != nullptr) {
                    row->key = static_cast<int16_t>(code);
                }
                break;
            }
            default:
                break;
            }
        }
        lastTime = std::max(lastTime, file.GetTime());
    }
    for (ImportRow& row : state->tracks) {
        int used = 0;
        for (const ImportChannelStats& c : row.channels) {
            used += c.used > 0 ? 1 : 0;
        }
        if (used == 0) {
            row.channels[0].used = 1;
        }
        if (used > 2) {
            state->mapChannels = true;
        }
    }
    MidiTempoContent tempo;
    if (file.ReadTempoTrack(&tempo, lastTime) != kErrNone) {
        *state = ImportState {};
        return kErrNotReadable;
    }
    state->measureCount = static_cast<int32_t>(tempo.measures.size());
    BuildRows(state);
    return kErrNone;
}

bool CMidiImport::IsSplitCandidate(const ImportRow& row)
{
    if (row.clef != ImportRow::kClefTreble || row.total.notes == 0 || row.total.highest - row.total.lowest <= 18) {
        return false;
    }
    const std::string name = Lower(row.name);
    const bool keyboard = name.find("piano") != std::string::npos || name.find("harp") != std::string::npos ||
                          name.find("organ") != std::string::npos;
    return keyboard && row.total.highest > 66 && row.total.lowest < 49;
}

void CMidiImport::BuildRows(ImportState* state)
{
    state->rows.clear();
    for (const ImportRow& track : state->tracks) {
        if (!state->mapChannels) {
            if (static_cast<int>(state->rows.size()) >= ImportState::kMaxRows) {
                break;
            }
            ImportRow row = track;
            row.total = ImportChannelStats {};
            int most = -1;
            for (int c = 0; c < 16; ++c) {
                row.total.Merge(track.channels[static_cast<size_t>(c)]);
                if (track.channels[static_cast<size_t>(c)].notes > 0 &&
                    (most < 0 ||
                     track.channels[static_cast<size_t>(c)].notes > track.channels[static_cast<size_t>(most)].notes)) {
                    most = c;
                }
            }
            if (most >= 0) {
                row.channel = static_cast<BYTE>(most);
            }
            state->rows.push_back(row);
            continue;
        }
        for (int c = 0; c < 16 && static_cast<int>(state->rows.size()) < ImportState::kMaxRows; ++c) {
            if (track.channels[static_cast<size_t>(c)].used == 0) {
                continue;
            }
            ImportRow row = track;
            row.channel = static_cast<BYTE>(c);
            row.total = track.channels[static_cast<size_t>(c)];
            if (!track.nameFound) {
                row.name = std::string(LoadCachedString(kTrackChannelName)) + " " +
                           std::to_string(track.fileTrack + 1) + "-" + std::to_string(c + 1);
            }
            state->rows.push_back(row);
        }
    }
    for (ImportRow& row : state->rows) {
        row.import = row.total.notes > 0 ? 1 : 0;
        row.split = -1;
        row.clef = ImportRow::kClefTreble;
        if (row.channel == kPercussionChannel) {
            row.clef = ImportRow::kClefPercussion;
        } else if (IsSplitCandidate(row)) {
            row.split = kSplitKey;
        } else if (row.total.below67 > row.total.above55) {
            row.clef = ImportRow::kClefBass;
        }
    }
}

std::vector<std::string> CMidiImport::SplitTextLines(const std::string& text)
{
    constexpr size_t kLineLimit = 64;
    constexpr size_t kMaxLines = 4;
    auto trim = [](std::string s) {
        const size_t first = s.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) {
            return std::string();
        }
        return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
    };
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size() && lines.size() < kMaxLines) {
        const std::string window = text.substr(pos, kLineLimit);
        size_t cut = window.find(';');
        if (cut == std::string::npos) {
            cut = window.find('\r');
        }
        if (cut == std::string::npos) {
            cut = window.find('\n');
        }
        if (cut == std::string::npos) {
            // No separator near the start: the line runs to the next one, or is the rest of the text, kept whole.
            cut = text.find_first_of(";\r\n", pos);
            cut = cut == std::string::npos ? text.size() - pos : cut - pos;
        }
        lines.push_back(trim(text.substr(pos, cut)));
        pos += cut + 1;
    }
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& s) { return s.empty(); }),
                lines.end());
    return lines;
}

