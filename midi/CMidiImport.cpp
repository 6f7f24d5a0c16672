#include "midi/CMidiImport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "edit/CLyricWnd.h"
#include "edit/CProgressDlg.h"
#include "foundation/ErrorCode.h"
#include "foundation/ResString.h"
#include "foundation/TextCase.h"
#include "items/CData.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/CTempo.h"
#include "items/LyricTokens.h"
#include "items/TempoRecord.h"
#include "midi/ImportTexts.h"
#include "midi/InstrumentManager.h"
#include "platform/core/LittleEndian.h"
#include "platform/kernel/RunPhase.h"
#include "score/BarRecord.h"
#include "score/BusyProgress.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CDevices.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CMeter.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTitleBlock.h"
#include "score/CTrack.h"
#include "score/CTranscriber.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemList.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "score/MeterRecord.h"
#include "score/ScoreHeader.h"
#include "score/TrackRecord.h"

namespace {
constexpr UINT kTrackRowName = 3214;
constexpr UINT kTrackChannelName = 6610;
constexpr int kPercussionChannel = 9;
constexpr int kSplitKey = 60;
constexpr UINT kLyricLineName = 6040;
constexpr UINT kJustifyingBarCaption = 10041;
constexpr UINT kLayingOutPagesCaption = 10042;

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
    heldUnder += other.heldUnder;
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

namespace {
// Notes held on under a later note's start: both a sixteenth apart from it, so that chord notes struck together
// and a legato player's small overlaps do not count. The times are the reader's, 480 ticks a quarter whatever the
// file's division, so the sixteenth is one in every file.
class NoteOverlaps {
public:
    void Start(int channel, int key, int64_t at)
    {
        m_held[static_cast<size_t>(channel)].push_back({ key, at });
        m_onsets[static_cast<size_t>(channel)].push_back(at);
    }
    // Releases the earliest held note of the key (the reader's rule); true when it sounded under a later start.
    bool Release(int channel, int key, int64_t at)
    {
        auto& held = m_held[static_cast<size_t>(channel)];
        const auto it = std::find_if(held.begin(), held.end(), [key](const Held& h) { return h.key == key; });
        if (it == held.end()) {
            return false;
        }
        const int64_t start = it->start;
        held.erase(it);
        const auto& onsets = m_onsets[static_cast<size_t>(channel)];
        const auto later = std::lower_bound(onsets.begin(), onsets.end(), start + kApart);
        return later != onsets.end() && *later + kApart <= at;
    }
    int ReleaseAll(int channel, int64_t at)
    {
        int count = 0;
        while (!m_held[static_cast<size_t>(channel)].empty()) {
            count += Release(channel, m_held[static_cast<size_t>(channel)].front().key, at) ? 1 : 0;
        }
        return count;
    }

private:
    static constexpr int64_t kApart = 120;
    struct Held {
        int key;
        int64_t start;
    };
    std::array<std::vector<Held>, 16> m_held;
    std::array<std::vector<int64_t>, 16> m_onsets;
};
} // namespace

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
        NoteOverlaps overlaps;
        MidiEvent event;
        while (file.ReadEvent(&event)) {
            if (event.status < 0xF0) {
                if (row == nullptr) {
                    continue;
                }
                ImportChannelStats& stats = row->channels[static_cast<size_t>(event.Channel())];
                stats.used = static_cast<uint16_t>(std::min(stats.used + 1, 0xFFFF));
                const int key = event.Data(0) & 0x7F;
                if (event.Kind() == 0x90 && (event.Data(1) & 0x7F) != 0) {
                    stats.Add(key);
                    overlaps.Start(event.Channel(), key, event.time);
                } else if (event.Kind() == 0x80 || event.Kind() == 0x90) {
                    stats.heldUnder += overlaps.Release(event.Channel(), key, event.time) ? 1 : 0;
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
        // Notes still held at the track's end end there.
        for (int c = 0; row != nullptr && c < 16; ++c) {
            row->channels[static_cast<size_t>(c)].heldUnder += overlaps.ReleaseAll(c, file.GetTime());
        }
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

bool CMidiImport::IsKeyboardName(const std::string& name)
{
    const std::string lower = LowerCase(name);
    return lower.find("piano") != std::string::npos || lower.find("harp") != std::string::npos ||
           lower.find("organ") != std::string::npos;
}

bool CMidiImport::IsSplitCandidate(const ImportRow& row)
{
    if (row.clef != ImportRow::kClefTreble || row.total.notes == 0 || row.total.highest - row.total.lowest <= 18) {
        return false;
    }
    return IsKeyboardName(row.name) && row.total.highest > 66 && row.total.lowest < 49;
}

bool CMidiImport::IsMultiVoiceCandidate(const ImportRow& row)
{
    // One note in twelve held on under another line: a moving line over held notes (a piano's hands), not a
    // melody that now and then lets a note ring.
    return row.clef != ImportRow::kClefPercussion && row.total.heldUnder >= 2 &&
           row.total.heldUnder * 12 >= row.total.notes;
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
        row.voices = IsMultiVoiceCandidate(row) ? 1 : 0;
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

std::string CMidiImport::ShortStaffName(const std::string& name)
{
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < name.size()) {
        const size_t start = name.find_first_not_of(' ', pos);
        if (start == std::string::npos) {
            break;
        }
        const size_t end = std::min(name.find(' ', start), name.size());
        std::string word = name.substr(start, end - start);
        // A number written onto the word ("Staff-1", "Flute2") is a number of its own.
        size_t digits = word.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(word[digits - 1]))) {
            --digits;
        }
        if (digits > 0 && digits < word.size()) {
            std::string number = word.substr(digits);
            word.erase(digits);
            if (word.back() == '-') {
                word.pop_back();
            }
            if (!word.empty()) {
                words.push_back(word);
            }
            words.push_back(number);
        } else {
            words.push_back(word);
        }
        pos = end;
    }
    auto isNumber = [](const std::string& word) {
        static const char* const kRoman[] = { "I", "II", "III", "IV", "V", "VI", "VII", "VIII" };
        if (std::all_of(word.begin(), word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            return true;
        }
        return std::any_of(std::begin(kRoman), std::end(kRoman), [&word](const char* r) { return word == r; });
    };
    size_t base = words.size();
    while (base > 0 && isNumber(words[base - 1])) {
        --base;
    }
    if (base == 0) {
        return name.substr(0, TrackRecord::kShortNameSize - 1);
    }
    // The instrument word is the last of three letters or more ("Horn in F" is a horn).
    size_t instrument = base - 1;
    for (size_t w = base; w-- > 0;) {
        if (words[w].size() >= 3) {
            instrument = w;
            break;
        }
    }
    const std::string& word = words[instrument];
    std::string shortName = word.size() > 4 ? word.substr(0, 3) + "." : word;
    for (size_t w = base; w < words.size(); ++w) {
        shortName += " " + words[w];
    }
    return shortName.substr(0, TrackRecord::kShortNameSize - 1);
}

/// Conversion

namespace {
constexpr BYTE kFinalBarline = 4;
// The score's clef codes of the rows' clefs: treble, bass, alto, tenor, percussion.
constexpr BYTE kClefCodes[ImportRow::kClefCount] = { 0, 1, 2, 3, 11 };
// Barlines run through every staff of a system, a line joins the staves at its start; the two staves of a split
// row take a brace, neighbouring staves of one instrument a bracket.
constexpr int kJoinBracket = 127;
constexpr int kBraceBracket = 1;
constexpr int kSquareBracket = 2;
constexpr int kSystemLineBracket = 3;
constexpr int kTitleKind = 0;
constexpr int kCopyrightKind = 3;

struct ImportStaff {
    const ImportRow* row { nullptr };
    bool lower { false };
};

int MeasureAt(const std::vector<MidiMeasure>& measures, int64_t time)
{
    auto it = std::upper_bound(measures.begin(), measures.end(), time,
                               [](int64_t t, const MidiMeasure& m) { return t < m.start; });
    return it == measures.begin() ? 0 : static_cast<int>(it - measures.begin()) - 1;
}

// An empty text empties the block: a new document's placeholder title is not printed over an import.
void SetTitleLines(CVesDoc* doc, int kind, const std::string& text)
{
    for (int b = 0; b < TitleBlockRecord::kBlockCount; ++b) {
        CTitleBlock& block = doc->GetTitleBlock(b);
        if (block.GetKind() != kind) {
            continue;
        }
        const std::vector<std::string> lines = CMidiImport::SplitTextLines(text);
        for (int slot = 0; slot < block.GetSlotCount(); ++slot) {
            block.SetText(slot, slot < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(slot)].c_str() : "");
        }
        return;
    }
}

// The title an import takes from its file's name when the file has none: "night_song" reads "night song".
std::string TitleFromFileStem(std::string stem)
{
    std::replace(stem.begin(), stem.end(), '_', ' ');
    return stem;
}

// What groups staves of one instrument: the first word of the name the file gives, in lower case, without figures
// ("Violin 1" and "Violin 2"); empty for a staff without a name of its own.
std::string InstrumentWord(const ImportStaff& staff)
{
    if (staff.lower || !staff.row->nameFound) {
        return {};
    }
    std::string word;
    for (char c : staff.row->name) {
        if (c == ' ' && !word.empty()) {
            break;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return word;
}

// Every system's barlines run through all its staves, neighbouring staves of one instrument are bracketed, and each
// system's indent is made as wide as the names and brackets it shows.
void JoinSystems(CScore* score, const std::vector<ImportStaff>& staves)
{
    const int count = static_cast<int>(staves.size());
    for (int l = 0; l < score->GetLineCount(); ++l) {
        CLine* line = score->GetLine(l);
        for (int first = 0; first < count;) {
            const std::string word = InstrumentWord(staves[static_cast<size_t>(first)]);
            int last = first;
            while (!word.empty() && last + 1 < count && InstrumentWord(staves[static_cast<size_t>(last) + 1]) == word) {
                ++last;
            }
            // A keyboard's two staves ("Piano RH", "Piano LH") are one instrument's hands: braced, as a split row's.
            // Otherwise a group of every staff says nothing the joined barlines do not ("Staff 1" to "Staff 4").
            if (last == first + 1 && CMidiImport::IsKeyboardName(staves[static_cast<size_t>(first)].row->name)) {
                line->AddBracket(kBraceBracket, first, last);
            } else if (last > first && (first > 0 || last < count - 1)) {
                line->AddBracket(kSquareBracket, first, last);
            }
            first = last + 1;
        }
        if (count > 1) {
            line->AddBracket(kJoinBracket, 0, count - 1);
        }
        line->SetLeftIndent(0);
        line->RecalcIndent();
    }
}

void SetMeasures(CScore* score, const MidiTempoContent& tempo)
{
    size_t nextTempo = 0;
    int bpm = 120;
    // A file's time signature is shown in figures from its measure on: a 3/4 must not keep the new score's C.
    bool fromSignature = false;
    for (int i = 0; i < score->GetBarCount(); ++i) {
        CBar* bar = score->GetBar(i);
        const MidiMeasure& m = tempo.measures[static_cast<size_t>(i)];
        bar->SetMeter(static_cast<BYTE>(m.meter.numerator), static_cast<BYTE>(m.meter.denominator));
        BYTE* meter = bar->Meter();
        fromSignature = fromSignature || m.meterShown;
        if (fromSignature) {
            CMeter(meter).ShowAsFigures();
        }
        StoreU16(meter + MeterRecord::kBeatLength, static_cast<uint16_t>(m.meter.beatLength));
        StoreU8(meter + MeterRecord::kBeats, static_cast<BYTE>(bar->GetBarLength() / m.meter.beatLength));
        BYTE flags = bar->GetFlagsB();
        // A file that states its unchanged meter again (sequencers often do) shows no new time signature.
        const MidiMeter* before = i > 0 ? &tempo.measures[static_cast<size_t>(i - 1)].meter : nullptr;
        const bool changes =
            before == nullptr || before->numerator != m.meter.numerator || before->denominator != m.meter.denominator;
        flags = static_cast<BYTE>((m.meterShown && changes) || i == 0 ? (flags | BarRecord::kShowMeter)
                                                                      : (flags & ~BarRecord::kShowMeter));
        StoreU8(bar->Rec() + BarRecord::kFlagsB, flags);
        // The measure plays at the tempo in force at its start.
        while (nextTempo < tempo.tempos.size() && tempo.tempos[nextTempo].time <= m.start) {
            bpm = tempo.tempos[nextTempo++].bpm;
        }
        bar->SetTempo(static_cast<uint16_t>(bpm));
    }
}

// The voices from `first` on that have a raw note in the track, one bit a voice. The walk ends once each of them is
// found: a long track is walked once for all of them rather than once a voice.
unsigned RawNoteVoices(CScore* score, int track, int first)
{
    const unsigned wanted = 0xFFu & ~((1u << first) - 1u);
    unsigned found = 0;
    for (int b = 0; b < score->GetBarCount() && found != wanted; ++b) {
        for (CBarItem* item : score->GetTrackBar(track, b)->LiveItems()) {
            if (item->GetType() == kRawNoteItem && item->GetVoice() >= first && item->GetVoice() < 8) {
                found |= 1u << item->GetVoice();
            }
        }
    }
    return found & wanted;
}

// Notates a staff's raw notes with the row's grid and voices, one channel's voice after the other. `rawVoices`: the
// voices that hold raw notes, one bit a voice, when the caller knows them; else kVoicesUnknown.
constexpr int kVoicesUnknown = -1;
WORD Transcribe(CScore* score, int track, const ImportRow& row, int rawVoices)
{
    CTranscriber& engine = GetTranscriber();
    // Which voices hold raw notes is asked again only after a transcription, the one thing that changes it.
    for (int voice = 0; voice < 8; ++voice) {
        if (rawVoices == kVoicesUnknown) {
            rawVoices = static_cast<int>(RawNoteVoices(score, track, voice));
        }
        if ((rawVoices & (1 << voice)) == 0) {
            continue;
        }
        rawVoices = kVoicesUnknown;
        engine.Init(score, CTranscriber::GridFromCode(row.quantize), 1, 1, row.voices);
        const int result =
            engine.Transcribe(static_cast<uint16_t>(track), 0, static_cast<int16_t>(score->GetBarCount() - 1),
                              static_cast<int16_t>(voice));
        if (result != CTranscriber::kDone) {
            // The transcription steps the progress window, whose Cancel stops it.
            return result == CTranscriber::kCancelled ? kErrCancelled : kErrOutOfMemory;
        }
    }
    if (score->GetTrack(track)->IsPercussion()) {
        return kErrNone; // its drums are stemmed and rested once they stand on their lines
    }
    // Each channel's voice was written while the later ones were still raw, so only now, with every voice written,
    // can the stems go by voice (the upper voice's up, the lower's down) as they do for voices the transcription
    // splits itself; the rests, all of them the import's, are then placed anew against those stems.
    for (int b = 0; b < score->GetBarCount(); ++b) {
        CTrkBar* trkBar = score->GetTrackBar(track, b);
        trkBar->SetContext();
        trkBar->AutoStemVoices();
        trkBar->PlaceRests(true);
    }
    return kErrNone;
}

// Key changes of the tempo track after the start, at the start of their measure, in every track that shows key
// signatures (percussion staves have none). With "Add Double Bar for Key Changes" the measure before ends with a
// double bar.
WORD PlaceKeyChanges(const MidiTempoContent& tempo, CScore* score)
{
    constexpr BYTE kDoubleBarline = 1;
    const bool doubleBar = GetPreferences().GetFlag(PrefField::kDoubleBarForKeys);
    for (const MidiKey& key : tempo.keys) {
        if (key.time == 0) {
            continue;
        }
        const int m = MeasureAt(tempo.measures, key.time);
        if (m <= 0 || m >= score->GetBarCount()) {
            continue;
        }
        if (doubleBar) {
            CBar* before = score->GetBar(m - 1);
            before->SetBarlines(static_cast<BYTE>(before->GetBarlines() & 0x0F), kDoubleBarline);
        }
        for (int t = 0; t < score->GetTrackCount(); ++t) {
            const CTrack* track = score->GetTrack(t);
            if (track->IsPercussion() || (track->GetDisplayFlags() & TrackRecord::kShowKeySignature) == 0) {
                continue;
            }
            if (score->GetTrackBar(t, m)->SetKeySignature(key.code, 0, false, 0, false) == nullptr) {
                return kErrOutOfMemory;
            }
        }
    }
    return kErrNone;
}

// Key changes a format 1 track carries in its own chunk (an exported score keeps each staff's keys in its track)
// go into that row's staves, like the tempo track's: at a measure's start, differing from the track's key before.
WORD PlaceTrackKeyChanges(CMidiFile& file, const ImportState& state, const std::vector<ImportStaff>& staves,
                          const MidiTempoContent& tempo, CScore* score)
{
    if (state.format != 1) {
        return kErrNone;
    }
    for (size_t t = 0; t < staves.size(); ++t) {
        const ImportRow& row = *staves[t].row;
        const CTrack* track = score->GetTrack(static_cast<int>(t));
        if (row.fileTrack == 0 || track->IsPercussion() ||
            (track->GetDisplayFlags() & TrackRecord::kShowKeySignature) == 0 || !file.SeekTrack(row.fileTrack)) {
            continue;
        }
        int previous = row.key;
        MidiEvent event;
        while (file.ReadEvent(&event)) {
            if (event.status != 0xFF || event.metaType != 0x59 || event.length < 1) {
                continue;
            }
            const int code = CMidiFile::KeyCode(static_cast<int8_t>(event.data[0]));
            if (code < 0) {
                continue;
            }
            const int m = MeasureAt(tempo.measures, event.time);
            if (event.time > 0 && code != previous && m > 0 && m < score->GetBarCount() &&
                tempo.measures[static_cast<size_t>(m)].start == event.time &&
                score->GetTrackBar(static_cast<int>(t), m)->SetKeySignature(code, 0, false, 0, false) == nullptr) {
                return kErrOutOfMemory;
            }
            previous = code;
        }
    }
    return kErrNone;
}

// A verse of the track's lyric events as a lyric line of the score, "Lyrics 1" for the first verse (0), "Lyrics 2"
// for the second. Each text as the reader kept it: a syllable that continues its word ends with '-', which the
// line's tokenizer takes as the joiner. `starts` receives where each event's text begins in the line's text.
bool AddLyricLine(CScore* score, int track, int verse, const std::vector<std::string>& syllables,
                  std::vector<int>* starts)
{
    LyricLineSpec spec;
    spec.name = std::string(LoadCachedString(kLyricLineName)) + " " + std::to_string(verse + 1);
    spec.track = track;
    spec.verse = verse;
    for (const std::string& syllable : syllables) {
        starts->push_back(static_cast<int>(spec.text.size()));
        spec.text += syllable;
    }
    // The track's last syllable continues into nothing: its joiner would hang a hyphen after the last word.
    while (!spec.text.empty() && spec.text.back() == '-') {
        spec.text.pop_back();
    }
    LyricLineSpec::Run run { 0, {} };
    CLyricWnd::DefaultFont().Store(run.font);
    spec.runs.push_back(run);
    const std::vector<BYTE> stored = BuildLyricLine(spec);
    if (stored.empty()) {
        // Too long for one record: the line is left out rather than cut at a byte that splits a syllable.
        starts->clear();
        return true;
    }
    std::vector<uint64_t> memory((stored.size() + ItemRecord::kObjectWord + 7) / 8, 0);
    UnpackItems(stored.data(), reinterpret_cast<BYTE*>(memory.data()), 1);
    CLyricArray* lyrics = score->GetLyricArray();
    if (lyrics == nullptr || lyrics->InsertCopyAt(lyrics->GetCount(), memory.data()) == nullptr) {
        return false;
    }
    lyrics->ReconstructElements();
    return true;
}

// A lyric line read from a track, with the time of each of its events, to be hung on the notes once they are
// written.
struct ImportedWords {
    int track { 0 };
    std::vector<std::string> texts; // each event's text, as the reader kept it
    std::vector<int64_t> times;     // each event's time
};

// The note of a track nearest to a time (quantizing may have moved its start), among the notes of the measures
// around it; its measure in `bar`. Null when those measures hold no note.
CBarItem* NoteNear(CScore* score, int track, const MidiTempoContent& tempo, int64_t time, int* bar)
{
    const int m = std::min(MeasureAt(tempo.measures, time), score->GetBarCount() - 1);
    CBarItem* best = nullptr;
    int64_t distance = INT64_MAX;
    for (int b = std::max(m - 1, 0); b <= std::min(m + 1, score->GetBarCount() - 1); ++b) {
        const int64_t start = tempo.measures[static_cast<size_t>(b)].start;
        for (CBarItem* item : score->GetTrackBar(track, b)->LiveItems()) {
            const int64_t d = item->IsNote() ? std::llabs(start + item->GetTime() - time) : INT64_MAX;
            if (d < distance) {
                distance = d;
                best = item;
                *bar = b;
            }
        }
    }
    return best;
}

// A verse number sent as a text of its own ("1. ", "2."): digits and a full stop.
bool IsVerseNumber(const std::string& text)
{
    size_t i = text.find_first_not_of(' ');
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    return digits != std::string::npos && i > digits && i < text.size() && text[i] == '.' &&
           text.find_first_not_of(' ', i + 1) == std::string::npos;
}

// Verses a file's words may go to: the lyric lines' verse range.
constexpr size_t kImportedVerses = 8;

// One verse of a track's words: its line made and each syllable hung on the note nearest to its event's time.
bool PlaceImportedVerse(CScore* score, const MidiTempoContent& tempo, int track, int verse,
                        const std::vector<std::string>& texts, const std::vector<int64_t>& times)
{
    const int lineIndex = score->GetLyricArray()->GetCount();
    std::vector<int> starts;
    if (!AddLyricLine(score, track, verse, texts, &starts)) {
        return false;
    }
    CLyricLine* line = score->GetLyricLine(lineIndex);
    if (line == nullptr || starts.empty()) {
        return true;
    }
    struct Placed {
        int syllable;
        int bar;
        CBarItem* note;
        bool hyphen;
    };
    std::vector<Placed> placed;
    for (int j = 0; j < line->GetSyllableCount(); ++j) {
        const BYTE* entry = line->GetSyllable(j);
        if (entry == nullptr) {
            break;
        }
        const BYTE kind = LoadU8(entry + SyllableRecord::kKindRun) & SyllableRecord::kKindMask;
        const int start = LoadI16(entry + SyllableRecord::kStart);
        if (kind == SyllableRecord::kSkipToken || kind == SyllableRecord::kExtenderToken) {
            continue;
        }
        line->SyllableWidth(j);
        if (kind == SyllableRecord::kHyphenToken) {
            if (!placed.empty() && !placed.back().hyphen) {
                placed.push_back({ j, placed.back().bar, placed.back().note, true });
            }
            continue;
        }
        const auto event = std::upper_bound(starts.begin(), starts.end(), start) - starts.begin() - 1;
        int bar = 0;
        CBarItem* note = event >= 0 ? NoteNear(score, track, tempo, times[static_cast<size_t>(event)], &bar)
                                    : nullptr;
        // Events on one note were joined above; a syllable of an event that found no note of its own (its
        // nearest note already sung further back) stays in the words only.
        const bool taken = std::any_of(placed.begin(), placed.end(),
                                       [&](const Placed& p) { return p.note == note && !p.hyphen; });
        if (note != nullptr && !taken) {
            placed.push_back({ j, bar, note, false });
        }
    }
    const BYTE lineVoice =
        placed.empty() ? 0 : static_cast<BYTE>(std::min<int>(placed.front().note->GetVoice(), 3));
    StoreI8(line->Rec() + LyricLineRecord::kVoice, static_cast<int8_t>(lineVoice));
    // The items, each where its note stands; a hyphen says whether the next syllable's note is in a later
    // measure and, when not, is shifted toward the narrower of its neighbours.
    struct Item {
        int bar;
        uint16_t time;
        uint16_t pos;
        BYTE voice;
        int syllable;
        BYTE flags;
        int16_t shift;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        const Placed* next = nullptr;
        for (size_t k = i + 1; k < placed.size() && next == nullptr; ++k) {
            next = placed[k].hyphen ? nullptr : &placed[k];
        }
        BYTE flags = p.hyphen ? LyricRecord::kHyphen : 0;
        if (next != nullptr && next->bar > p.bar) {
            flags |= LyricRecord::kNextLater;
        }
        int16_t shift = 0;
        if (p.hyphen && i > 0 && next != nullptr && (flags & LyricRecord::kNextLater) == 0) {
            shift = static_cast<int16_t>(
                (line->SyllableWidth(placed[i - 1].syllable) - line->SyllableWidth(next->syllable)) / 4);
        }
        items.push_back({ p.bar, p.note->GetTime(), p.note->GetPos(), p.note->GetVoice(), p.syllable, flags,
                          shift });
    }
    // Adding records may move a measure's buffer: the notes were read before.
    for (const Item& it : items) {
        CTrkBar* trkBar = score->GetTrackBar(track, it.bar);
        CBarItem* item = trkBar->AddNewItem(kLyricItem, static_cast<int16_t>(it.time));
        if (item == nullptr || !item->IsLyric()) {
            return false;
        }
        auto* lyric = static_cast<CLyric*>(item);
        lyric->InitAt(it.voice, it.time, it.pos);
        lyric->SetLyric(static_cast<int16_t>(lineIndex), static_cast<int16_t>(it.syllable),
                        static_cast<int16_t>(verse));
        lyric->SetLyricFlags(it.flags);
        lyric->SetHyphenShift(it.shift);
    }
    return true;
}

// The file's words stand under its notes: each syllable on the note that starts where its event stands (the one
// nearest to it), a hyphen on the note of the syllable before it, as the Lyrics window's Apply hangs them, with
// the syllables measured first so that hyphens sit between their neighbours.
bool PlaceImportedLyrics(CScore* score, const MidiTempoContent& tempo, const std::vector<ImportedWords>& words)
{
    for (const ImportedWords& w : words) {
        // Events that fall on one note are the verses sung there: the first goes to the first verse, the next to
        // the second, and so on, so no word of the file is lost. A verse number sent with a word ("1." and "If")
        // stands with it as one syllable, joined by a no-break space (0xA0, which the tokenizer does not cut at).
        std::vector<const CBarItem*> notes(w.texts.size(), nullptr);
        for (size_t e = 0; e < w.texts.size(); ++e) {
            int bar = 0;
            notes[e] = NoteNear(score, w.track, tempo, w.times[e], &bar);
        }
        std::vector<std::vector<std::string>> verseTexts(kImportedVerses);
        std::vector<std::vector<int64_t>> verseTimes(kImportedVerses);
        for (size_t e = 0; e < w.texts.size();) {
            size_t end = e + 1;
            while (notes[e] != nullptr && end < w.texts.size() && notes[end] == notes[e]) {
                ++end;
            }
            size_t verse = 0;
            std::string number;
            for (size_t k = e; k < end; ++k) {
                const std::string& text = w.texts[k];
                if (IsVerseNumber(text) && k + 1 < end) {
                    number += text.substr(text.find_first_not_of(' '), text.find('.') + 1 - text.find_first_not_of(' '));
                    number += '\xA0';
                    continue;
                }
                if (verse < kImportedVerses) {
                    verseTexts[verse].push_back(
                        number.empty() ? text : number + text.substr(std::min(text.find_first_not_of(' '), text.size())));
                    verseTimes[verse].push_back(w.times[e]);
                }
                number.clear();
                ++verse;
            }
            e = end;
        }
        for (size_t v = 0; v < kImportedVerses; ++v) {
            if (!verseTexts[v].empty() && !PlaceImportedVerse(score, tempo, w.track, static_cast<int>(v), verseTexts[v],
                                                             verseTimes[v])) {
                return false;
            }
        }
    }
    return true;
}


// What each channel message of a track does at the start: a program change at time 0 becomes the voices' patch,
// taking the bank selects (controllers 0 and 32) before it at time 0 on its channel as the patch's bank bytes, so
// the player sends them again in the same order. A bank of 0 and 0 cannot be told from no bank in a patch: that
// program change and its bank selects stay items. kItem: an item where it stands; kTaken: part of a patch; else the
// patch the message sets.
constexpr int64_t kItem = -2;
constexpr int64_t kTaken = -1;
std::vector<int64_t> StartPatches(const std::vector<MidiChannelData>& data)
{
    std::vector<int64_t> role(data.size(), kItem);
    for (size_t i = 0; i < data.size() && data[i].time == 0; ++i) {
        if (data[i].kind != 0xC0) {
            continue;
        }
        int msb = -1;
        int lsb = -1;
        std::vector<size_t> banks;
        for (size_t j = 0; j < i; ++j) {
            const MidiChannelData& d = data[j];
            if (role[j] == kItem && d.kind == 0xB0 && d.channel == data[i].channel && (d.data1 == 0 || d.data1 == 32)) {
                (d.data1 == 0 ? msb : lsb) = d.data2;
                banks.push_back(j);
            }
        }
        const uint32_t bank =
            (static_cast<uint32_t>(msb < 0 ? 0xFF : msb) << 24) | (static_cast<uint32_t>(lsb < 0 ? 0xFF : lsb) << 16);
        if (banks.empty()) {
            role[i] = data[i].data1;
        } else if (msb != 0 || lsb != 0) {
            role[i] = static_cast<int32_t>(bank | static_cast<uint32_t>(data[i].data1));
            for (size_t j : banks) {
                role[j] = kTaken;
            }
        }
    }
    return role;
}

// Reads each imported row's file track into its staff (the lower staff of a split row takes the keys below the
// split), sets the voices from the data at the start, transcribes where the row asks and rebuilds the beat charts.
WORD PlaceNotes(CMidiFile& file, const ImportState& state, const std::vector<ImportStaff>& staves,
                const MidiTempoContent& tempo, CScore* score, std::vector<ImportedWords>* words)
{
    const int bars = score->GetBarCount();
    for (size_t t = 0; t < staves.size(); ++t) {
        if (staves[t].lower) {
            continue;
        }
        const ImportRow& row = *staves[t].row;
        const bool split = row.split >= 0 && t + 1 < staves.size() && staves[t + 1].lower;
        if (g_progressDlg != nullptr) {
            char status[16] = {};
            const int fileTrack = row.fileTrack + (state.format == 0 ? 1 : 0);
            if (state.mapChannels) {
                std::snprintf(status, sizeof status, "%d-%d", fileTrack, row.channel + 1);
            } else {
                std::snprintf(status, sizeof status, "%d", fileTrack);
            }
            g_progressDlg->SetStatusText(status);
        }
        MidiTrackContent content;
        file.ReadTrack(row.fileTrack, state.mapChannels ? row.channel : -1, &content);
        CTrack* track = score->GetTrack(static_cast<int>(t));
        if (state.format == 1 && !content.name.empty() && !row.nameFound) {
            track->SetName(content.name.c_str());
        }
        // The instrument-name event names the output the track's voices play on, when this machine has it.
        if (const int16_t port = MidiOutPorts().FindPortByName(content.instrument.c_str());
            !content.instrument.empty() && port != -1) {
            track->SetVoiceDevice(-1, port);
            if (split) {
                score->GetTrack(static_cast<int>(t) + 1)->SetVoiceDevice(-1, port);
            }
        }
        const std::vector<int64_t> roles = StartPatches(content.data);
        for (size_t i = 0; i < content.data.size(); ++i) {
            const MidiChannelData& d = content.data[i];
            // At the start a patch and the volume belong to the voices; the rest are items where they stand.
            if (roles[i] == kTaken) {
                continue;
            }
            if (roles[i] != kItem) {
                track->SetVoiceProgram(-1, static_cast<int16_t>(d.data1));
                track->SetVoicePatch(-1, static_cast<int32_t>(roles[i]));
                continue;
            }
            if (d.time == 0 && d.kind == 0xB0 && d.data1 == 7) {
                track->SetVoiceVolume(-1, static_cast<int16_t>(d.data2));
                continue;
            }
            const int m = std::min(MeasureAt(tempo.measures, d.time), bars - 1);
            const auto time = static_cast<int16_t>(
                std::clamp<int64_t>(d.time - tempo.measures[static_cast<size_t>(m)].start, 0, 32767));
            // Key pressure, controller, program change, channel pressure and pitch bend: item types 170 to 174. A
            // bank select before a program change is a controller item before it, so the two play in order.
            const auto type = static_cast<BYTE>(kKeyPressureItem + (d.kind >> 4) - 0x0A);
            CTrkBar* trkBar = score->GetTrackBar(static_cast<int>(t), m);
            auto* item = static_cast<CData*>(trkBar != nullptr ? trkBar->AddNewItem(type, time) : nullptr);
            if (item == nullptr) {
                return kErrOutOfMemory;
            }
            item->SetVoice(static_cast<BYTE>(d.voice));
            // A data item has no position: its data bytes stand where other items keep theirs.
            item->SetData(d.data1, d.data2);
        }
        // Where each measure's last note went (and its time): a later note of the measure looks for its place from
        // there rather than from the measure's start.
        struct Placed {
            uint32_t after { 0 };
            int32_t time { INT32_MIN };
        };
        std::vector<Placed> placed(static_cast<size_t>(bars) * (split ? 2 : 1));
        // The voices the raw notes of each staff take, so that the transcription need not walk the track for them.
        unsigned placedVoices[2] = {};
        for (const MidiNote& note : content.notes) {
            const int target = split && note.key < row.split ? static_cast<int>(t) + 1 : static_cast<int>(t);
            const int m = std::min(MeasureAt(tempo.measures, note.start), bars - 1);
            PendingNote pending;
            pending.time = static_cast<int32_t>(note.start - tempo.measures[static_cast<size_t>(m)].start);
            // A note released where it starts still sounds for a tick.
            pending.length = static_cast<int32_t>(std::clamp<int64_t>(note.length, 1, INT32_MAX));
            pending.voice = static_cast<BYTE>(note.voice);
            pending.pitch = static_cast<BYTE>(note.key);
            pending.velocity = static_cast<BYTE>(note.velocity);
            pending.releaseVelocity = static_cast<BYTE>(note.releaseVelocity);
            // The staff's measures hold raw notes only until the staff is transcribed below.
            pending.noBeamsOrTuplets = true;
            CTrkBar* trkBar = score->GetTrackBar(target, m);
            if (trkBar == nullptr || m < 0) {
                return kErrOutOfMemory;
            }
            Placed& last = placed[static_cast<size_t>((target - static_cast<int>(t)) * bars + m)];
            if (pending.time < last.time) {
                last.after = 0;
            }
            last.time = pending.time;
            if (!trkBar->AddRawNote(pending, &last.after)) {
                return kErrOutOfMemory;
            }
            placedVoices[target - static_cast<int>(t)] |= 1u << (pending.voice & 7);
        }
        // Reading a row counts a step a measure, as its transcription does.
        for (int m = 0; m < bars; ++m) {
            if (!StepProgress()) {
                return kErrCancelled;
            }
        }
        if (state.format == 1 && !content.lyrics.empty()) {
            // The line is made once the notes are written: which events share a note is known only then.
            ImportedWords w;
            w.track = static_cast<int>(t);
            w.texts = content.lyrics;
            w.times = content.lyricTimes;
            words->push_back(std::move(w));
        }
        if (track->IsPercussion()) {
            // The drums go on lines of their own rather than where their keys would be spelt.
            track->BuildDrumMap(*score, static_cast<int>(t));
            track->AssignDrumVoices(*score, static_cast<int>(t));
        }
        if (!row.transcribe) {
            continue;
        }
        for (int staff = static_cast<int>(t); staff <= static_cast<int>(t) + (split ? 1 : 0); ++staff) {
            // A drum's voice is its entry's, given after the notes were placed.
            const bool drums = track->IsPercussion() || score->GetTrack(staff)->IsPercussion();
            const int voices = drums ? kVoicesUnknown : static_cast<int>(placedVoices[staff - static_cast<int>(t)]);
            if (const WORD code = Transcribe(score, staff, row, voices); code != kErrNone) {
                return code;
            }
        }
    }
    return kErrNone;
}

// A tempo mark for each tempo event, in the measure where it stands: its beat is the meter's unit, dotted when the
// meter beats in one and a half units, and its number counts that unit.
WORD PlaceTempoMarks(const MidiTempoContent& tempo, CScore* score)
{
    for (const MidiTempo& change : tempo.tempos) {
        // The score's own starting tempo needs no mark unless the file gave one.
        if (&change == &tempo.tempos.front()) {
            continue;
        }
        const int m = std::min(MeasureAt(tempo.measures, change.time), score->GetBarCount() - 1);
        const MidiMeter& meter = tempo.measures[static_cast<size_t>(m)].meter;
        CBar* bar = score->GetBar(m);
        alignas(8) std::array<BYTE, 256> buffer {};
        CTempo* mark = MakeTempoItem(buffer.data(), static_cast<int16_t>(change.bpm));
        BYTE* rec = mark->Rec();
        int code = 1;
        for (int d = meter.denominator; d > 1; d /= 2) {
            ++code;
        }
        const int unit = 1920 / meter.denominator;
        BYTE flags = LoadU8(rec + TempoRecord::kMarkFlags);
        flags =
            static_cast<BYTE>((flags & ~(0x0F << TempoRecord::kBeatNoteShift)) | (code << TempoRecord::kBeatNoteShift));
        if (unit * 3 / 2 == meter.beatLength) {
            flags |= TempoRecord::kDottedBeat;
        }
        StoreU8(rec + TempoRecord::kMarkFlags, flags);
        StoreI16(rec + TempoRecord::kNumber, static_cast<int16_t>(meter.denominator * change.bpm / 4));
        const int32_t time = static_cast<int32_t>(change.time - tempo.measures[static_cast<size_t>(m)].start);
        mark->SetTime(static_cast<uint16_t>(std::clamp<int32_t>(time, 0, 0xFFFF)));
        mark->SetPos(
            static_cast<uint16_t>(std::max<int16_t>(bar->TimeToPos(static_cast<int16_t>(std::min(time, 32767))), 0)));
        if (bar->InsertItem(buffer.data()) == nullptr) {
            return kErrOutOfMemory;
        }
    }
    return kErrNone;
}

// The texts the score shows: the tempo track's markers and cue points on the first staff where they stand, and the
// texts at the start of each row's file track on the row's staff. Rows that share a file track (channels mapped)
// share its texts out: each goes to the row of the channel met last before it, or to the track's first row when
// no channel came before it or that channel's row is not imported.
std::vector<ImportText> CollectTexts(CMidiFile& file, const ImportState& state, const std::vector<ImportStaff>& staves,
                                     const MidiTempoContent& tempo)
{
    std::vector<ImportText> texts;
    for (const MidiText& marker : tempo.markers) {
        const int m = MeasureAt(tempo.measures, marker.time);
        texts.push_back(ImportText {
            0, m, static_cast<int32_t>(marker.time - tempo.measures[static_cast<size_t>(m)].start), marker.text });
    }
    std::vector<int> fileTracksRead;
    for (size_t t = 0; t < staves.size(); ++t) {
        const int fileTrack = staves[t].row->fileTrack;
        if (staves[t].lower ||
            std::find(fileTracksRead.begin(), fileTracksRead.end(), fileTrack) != fileTracksRead.end()) {
            continue;
        }
        fileTracksRead.push_back(fileTrack);
        std::vector<MidiText> start;
        file.ReadStartTexts(fileTrack, &start);
        for (const MidiText& text : start) {
            size_t to = t;
            for (size_t s = t; state.mapChannels && s < staves.size(); ++s) {
                if (!staves[s].lower && staves[s].row->fileTrack == fileTrack &&
                    staves[s].row->channel == text.channel) {
                    to = s;
                    break;
                }
            }
            texts.push_back(ImportText { static_cast<int>(to), 0, 0, text.text });
        }
    }
    return texts;
}

// The progress window's caption for a stage after the rows are read, its bar starting again over `steps`.
void ShowStage(UINT caption, int steps)
{
    if (g_progressDlg == nullptr) {
        return;
    }
    g_progressDlg->SetMessage(caption);
    g_progressDlg->SetStatusText("");
    g_progressDlg->SetRange(0, steps);
    g_progressDlg->SetPos(0);
}

// One step of a stage, numbered from 1 on the status line; FALSE when the user cancelled.
BOOL StepStage(int number)
{
    if (g_progressDlg != nullptr) {
        g_progressDlg->SetStatusInt(number);
    }
    return StepProgress();
}
} // namespace

WORD CMidiImport::Convert(CMidiFile& file, const ImportState& state, CVesDoc* doc)
{
    std::vector<ImportStaff> staves;
    for (const ImportRow& row : state.rows) {
        if (!row.import) {
            continue;
        }
        const size_t need = row.split >= 0 ? 2 : 1;
        // The score holds at most 64 tracks: rows past that are left out.
        if (staves.size() + need > static_cast<size_t>(ScoreHeader::kMaxTracks)) {
            break;
        }
        staves.push_back(ImportStaff { &row, false });
        if (row.split >= 0) {
            staves.push_back(ImportStaff { &row, true });
        }
    }
    if (staves.empty() || doc == nullptr) {
        return kErrNotReadable;
    }
    MidiTempoContent tempo;
    if (file.ReadTempoTrack(&tempo, 0) != kErrNone) {
        return kErrNotReadable;
    }
    while (static_cast<int32_t>(tempo.measures.size()) < std::max<int32_t>(state.measureCount, 1)) {
        MidiMeasure next = tempo.measures.back();
        next.start = next.End();
        next.meterShown = false;
        tempo.measures.push_back(next);
    }
    CScore* score = doc->GetScore();
    CContextScope context;
    Current().doc = doc;
    Current().score = score;
    if (!score->BuildStructure(static_cast<int>(tempo.measures.size()), static_cast<int>(staves.size()))) {
        return kErrOutOfMemory;
    }
    // A system of several staves opens with a line through all of them, inside the braces and brackets.
    for (int l = 0; staves.size() > 1 && l < score->GetLineCount(); ++l) {
        score->GetLine(l)->AddBracket(kSystemLineBracket, 0, static_cast<int>(staves.size()) - 1);
    }
    SetMeasures(score, tempo);
    SetTitleLines(doc, kTitleKind, !tempo.title.empty() ? tempo.title : TitleFromFileStem(state.fileStem));
    SetTitleLines(doc, kCopyrightKind, tempo.copyright);

    for (size_t t = 0; t < staves.size(); ++t) {
        const ImportRow& row = *staves[t].row;
        CTrack* track = score->GetTrack(static_cast<int>(t));
        const BYTE clef = staves[t].lower ? kClefCodes[ImportRow::kClefBass] : kClefCodes[std::min<int>(row.clef, 4)];
        track->SetName(staves[t].lower ? "" : row.name.c_str());
        // A name the file gives is shown: whole on the first system, abbreviated on the others.
        if (!staves[t].lower && row.nameFound) {
            track->SetShortName(ShortStaffName(row.name).c_str());
            track->SetStaffFlag(TrackRecord::kShowName | TrackRecord::kShowShortName, true);
        }
        track->SetClef(clef);
        if (row.clef == ImportRow::kClefPercussion) {
            track->SetStaffKind(TrackRecord::kPercussionStaff);
        }
        track->SetVoiceChannel(-1, row.channel);
        // The voices play on the first chosen output that takes their channel; with none, the port stays as the
        // new score has it and the missing-device check after the import tells the person.
        if (const int16_t port = MidiOutPorts().FindPortForChannel(row.channel); port != -1) {
            track->SetVoiceDevice(-1, port);
        }
        for (int l = 0; l < score->GetLineCount(); ++l) {
            CStaffArray* lineStaves = score->GetLine(l)->GetStaffArray();
            if (lineStaves == nullptr || static_cast<int>(t) >= lineStaves->GetCount()) {
                continue;
            }
            CStaff* staff = lineStaves->GetStaff(static_cast<int>(t));
            staff->SetKey(static_cast<BYTE>(row.key));
            staff->SetClef(clef);
            if (staves[t].lower) {
                score->GetLine(l)->AddBracket(kBraceBracket, static_cast<int>(t) - 1, static_cast<int>(t));
            }
        }
    }
    JoinSystems(score, staves);

    // Keys come before the notes, which are spelt in the key in force.
    if (const WORD keys = PlaceKeyChanges(tempo, score); keys != kErrNone) {
        return keys;
    }
    if (const WORD keys = PlaceTrackKeyChanges(file, state, staves, tempo, score); keys != kErrNone) {
        return keys;
    }
    if (g_progressDlg != nullptr) {
        int steps = 0;
        for (const ImportStaff& staff : staves) {
            steps += score->GetBarCount() * ((staff.lower ? 0 : 1) + (staff.row->transcribe ? 1 : 0));
        }
        g_progressDlg->SetRange(0, steps);
    }
    {
        RunPhase::Enter("transcription");
        // From here to the beat charts no clef or key changes: every note's spelling finds the clef and key at its
        // measure's start in a table rather than by walking back through the track.
        CTrkBar::StartClefKeyCache clefsAndKeys(score);
        std::vector<ImportedWords> words;
        const WORD placed = PlaceNotes(file, state, staves, tempo, score, &words);
        if (placed != kErrNone) {
            return placed;
        }
        // A track named as an instrument of the library shows that instrument's short name on later systems.
        if (const InstrumentManager& instruments = GetInstrumentManager(); instruments.libraryShortName) {
            for (int t = 0; t < score->GetTrackCount(); ++t) {
                char name[TrackRecord::kNameSize + 1] {};
                score->GetTrack(t)->GetName(name, sizeof name, true);
                std::string shortName;
                if (name[0] != '\0' && instruments.libraryShortName(name, &shortName)) {
                    score->GetTrack(t)->SetShortName(shortName.c_str());
                }
            }
        }
        // Transcription spells heads by pitch: the percussion staves are put back on their drum lines, and their
        // rests after notes joined into the notes before the voices are beamed again.
        for (int t = 0; t < score->GetTrackCount(); ++t) {
            if (score->GetTrack(t)->IsPercussion()) {
                score->GetTrack(t)->ApplyDrumMap(*score, t);
                if (!score->GetTrack(t)->TidyDrumVoices(*score, t)) {
                    return kErrOutOfMemory;
                }
            }
        }
        if (!PlaceImportedLyrics(score, tempo, words)) {
            return kErrOutOfMemory;
        }
        ShowStage(kJustifyingBarCaption, score->GetBarCount());
        for (int b = 0; b < score->GetBarCount(); ++b) {
            if (!StepStage(b + 1)) {
                return kErrCancelled;
            }
            if (!score->GetBar(b)->RebuildBeatChart(0, score->GetTrackCount() - 1)) {
                return kErrOutOfMemory;
            }
        }
    }

    if (const WORD marks = PlaceTempoMarks(tempo, score); marks != kErrNone) {
        return marks;
    }
    if (const WORD texts = ImportTexts::Place(CollectTexts(file, state, staves, tempo), score); texts != kErrNone) {
        return texts;
    }
    CBar* last = score->GetBar(score->GetBarCount() - 1);
    last->SetBarlines(static_cast<BYTE>(last->GetBarlines() & 0x0F), kFinalBarline);
    RunPhase::Enter("layout");
    score->UpdateSignatures(0, TRUE);
    ShowStage(kLayingOutPagesCaption, score->GetBarCount() + 1);
    if (!score->RecalcLayout()) {
        return kErrOutOfMemory;
    }
    doc->LayoutAllPages(FALSE);
    // The page layout steps the window too: a Cancel still held there stops the conversion.
    if (!StepProgress()) {
        return kErrCancelled;
    }
    context.Keep();
    return kErrNone;
}
