#include "midi/CMidiFileWriter.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "edit/CProgressDlg.h"
#include "items/CExpression.h"
#include "items/CTempo.h"
#include "items/ExpressionRecord.h"
#include "midi/CMidi.h"
#include "midi/CMidiRedirect.h"
#include "midi/CScorePlayer.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/MeterRecord.h"

namespace {

constexpr int32_t kMidiFileWriterMicrosecondsPerMinute = 60000000;
constexpr BYTE kMetaTempo = 0x51;
constexpr BYTE kMetaTimeSignature = 0x58;
constexpr BYTE kMetaEndOfTrack = 0x2F;
constexpr BYTE kSysEx = 0xF0;
constexpr BYTE kEscape = 0xF7;
// A track's first reservation; the buffer grows beyond it when the track needs more.
constexpr size_t kFirstReserve = 64 * 1024;

// Data bytes that follow a channel status.
int DataBytes(BYTE status)
{
    return (status & 0xE0) == 0xC0 ? 1 : 2;
}

// Whether a track is heard: not muted, and soloed or nothing soloed.
std::vector<bool> PlayingTracks(CScore* score)
{
    const int count = std::min<int>(score->GetTrackCount(), CScorePlayer::kMaxTracks);
    bool anySolo = false;
    for (int t = 0; t < count; ++t) {
        anySolo = anySolo || score->GetTrack(t)->IsSoloed();
    }
    std::vector<bool> plays(static_cast<size_t>(count));
    for (int t = 0; t < count; ++t) {
        const CTrack* track = score->GetTrack(t);
        plays[static_cast<size_t>(t)] = !track->IsMuted() && (!anySolo || track->IsSoloed());
    }
    return plays;
}

// Puts the redirect in the engine's place for as long as it lives.
class RedirectScope {
public:
    explicit RedirectScope(CMidi* redirect) : m_saved(SetMidi(redirect)) {}
    ~RedirectScope() { SetMidi(m_saved); }
    RedirectScope(const RedirectScope&) = delete;
    RedirectScope& operator=(const RedirectScope&) = delete;

private:
    CMidi* m_saved;
};

struct PlayedBar {
    int16_t bar;
    int32_t start; // the tick where it starts playing
};

// The measures in the order playing the score takes them (repeats, endings and jumps followed), each with the tick
// where it starts: the player run through the whole score with every track silent and the redirect in the engine's
// place, so nothing is sent anywhere. The tracks are written by the same player, so the tempo track matches them.
std::vector<PlayedBar> PlayedBars(CMidiFileWriter* writer, CScore* score)
{
    std::vector<PlayedBar> played;
    CMidiRedirect redirect(writer);
    RedirectScope scope(&redirect);
    CScorePlayer& player = GetThePlayer();
    CScorePlayer::ClearPassCounters(score);
    player.Start(score, 0, 0, 0, -1);
    for (int t = 0; t < CScorePlayer::kMaxTracks; ++t) {
        player.DisableTrack(static_cast<int16_t>(t));
    }
    const int bars = score->GetBarCount();
    while (player.GetScore() != nullptr && player.playBar < bars) {
        // The play time and the time in the measure move on together: their difference is the measure's start.
        const int32_t start = player.GetPlayTime() - player.barTime;
        if (played.empty() || played.back().start != start) {
            played.push_back(PlayedBar { player.playBar, start });
        }
        player.RenderAhead(player.GetPlayTime());
        // Only the measure markers matter: no track's events are waited for.
        const int32_t gap = player.NextEventTime(-1) - player.GetPlayTime();
        if (gap > 1) {
            player.SkipTicks(gap - 1);
        }
        player.PlayTick();
    }
    player.Detach();
    CScorePlayer::ClearPassCounters(score);
    return played;
}

} // namespace

int CMidiFileWriter::Write(std::ostream& out, CScore* score, bool showProgress)
{
    m_out = &out;
    m_score = score;
    m_error = kDone;
    if (score == nullptr) {
        return kOutputFailed;
    }
    try {
        m_track.reserve(kFirstReserve);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    const std::vector<bool> plays = PlayingTracks(score);
    const int playing = static_cast<int>(std::count(plays.begin(), plays.end(), true));

    std::unique_ptr<CProgressDlg> progress;
    if (showProgress) {
        progress.reset(new (std::nothrow) CProgressDlg);
        if (progress != nullptr && progress->Open(CProgressDlg::kWritingMidiFile)) {
            m_progress = progress.get();
        }
    }
    CScorePlayer& player = GetThePlayer();
    try {
        WriteHeader(1 + playing);
        WriteTempoTrack();
        CMidiRedirect redirect(this);
        RedirectScope scope(&redirect);
        for (int t = 0; t < static_cast<int>(plays.size()) && m_error == kDone; ++t) {
            if (plays[static_cast<size_t>(t)]) {
                // A track starts from the score as stored: no pass of an earlier track's repeats counts.
                CScorePlayer::ClearPassCounters(score);
                redirect.WriteTrack(static_cast<int16_t>(t));
            }
        }
    } catch (const std::bad_alloc&) {
        m_error = kNoMemory;
    }
    player.Detach();
    if (m_progress != nullptr) {
        m_progress->Close();
        m_progress = nullptr;
    }
    if (m_error == kDone && !out) {
        m_error = kOutputFailed;
    }
    m_out = nullptr;
    m_track.clear();
    return m_error;
}

/// Pieces

void CMidiFileWriter::WriteHeader(int trackCount)
{
    std::vector<BYTE> header { 'M', 'T', 'h', 'd' };
    PutBigEndian(header, 6, 4);
    PutBigEndian(header, 1, 2);
    PutBigEndian(header, static_cast<uint32_t>(trackCount), 2);
    PutBigEndian(header, kDivision, 2);
    Emit(header);
}

void CMidiFileWriter::WriteTempoTrack()
{
    // The tracks follow repeats and jumps as they play: so do the meters and tempos.
    const std::vector<PlayedBar> played = PlayedBars(this, m_score);
    time = lastTime = 0;
    m_track.clear();
    int lastTempo = -1;
    int lastNumerator = -1;
    int lastDenominator = -1;
    auto tempoAt = [&](int bpm) {
        if (bpm != lastTempo) {
            WriteTempo(bpm);
            lastTempo = bpm;
        }
    };
    for (const PlayedBar& p : played) {
        CBar* bar = m_score->GetBar(p.bar);
        const int numerator = LoadU8(bar->Meter() + MeterRecord::kNumerator);
        const int denominator = LoadU8(bar->Meter() + MeterRecord::kDenominator);
        time = p.start;
        if (numerator != lastNumerator || denominator != lastDenominator) {
            WriteTimeSignature(numerator, denominator, bar->GetBeatLength());
            lastNumerator = numerator;
            lastDenominator = denominator;
        }
        tempoAt(bar->GetTempo());
        CItemArray* items = bar->GetItems();
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            if (item->IsRemoved()) {
                continue;
            }
            int bpm = -1;
            if (item->IsTempo()) {
                bpm = static_cast<CTempo*>(item)->GetPlaybackTempo();
            } else if (item->IsExpression() &&
                       static_cast<CExpression*>(item)->GetKind() == ExpressionRecord::kTempoChange) {
                bpm = item->GetValue();
            }
            if (bpm >= 0 && bpm != lastTempo) {
                time = p.start + item->GetTime();
                tempoAt(bpm);
            }
        }
        time = p.start + bar->GetBarLength();
    }
    time -= 1;
    EndTrack();
}

void CMidiFileWriter::EndTrack()
{
    const BYTE end[] = { 0xFF, kMetaEndOfTrack, 0 };
    WriteBytes(end, 3);
    std::vector<BYTE> chunk { 'M', 'T', 'r', 'k' };
    PutBigEndian(chunk, static_cast<uint32_t>(m_track.size()), 4);
    Emit(chunk);
    Emit(m_track);
    m_track.clear();
}

void CMidiFileWriter::WriteBytes(const BYTE* bytes, int count)
{
    WriteDeltaTime();
    m_track.insert(m_track.end(), bytes, bytes + count);
}

void CMidiFileWriter::WriteDeltaTime()
{
    // An event stamped before the last one written goes at the same time: a delta cannot go back.
    const int32_t delta = std::max<int32_t>(time - lastTime, 0);
    PutNumber(static_cast<uint32_t>(delta));
    lastTime = std::max(lastTime, time);
}

void CMidiFileWriter::WriteTimeSignature(int numerator, int denominator, int beatLength)
{
    BYTE power = 0;
    while (power < 7 && (1 << power) < denominator) {
        ++power;
    }
    const BYTE data[] = { static_cast<BYTE>(numerator), power, static_cast<BYTE>(std::clamp(beatLength / 20, 0, 255)),
                          8 };
    WriteMeta(kMetaTimeSignature, data, 4);
}

void CMidiFileWriter::WriteTempo(int bpm)
{
    // The engine's own range; 0 would divide by nothing.
    bpm = std::clamp(bpm, CMidi::kMinTempo, CMidi::kMaxTempo);
    const uint32_t microseconds = static_cast<uint32_t>(kMidiFileWriterMicrosecondsPerMinute / bpm);
    const BYTE data[] = { static_cast<BYTE>(microseconds >> 16), static_cast<BYTE>(microseconds >> 8),
                          static_cast<BYTE>(microseconds) };
    WriteMeta(kMetaTempo, data, 3);
}

void CMidiFileWriter::WriteMeta(BYTE type, const BYTE* data, int count)
{
    WriteDeltaTime();
    m_track.push_back(0xFF);
    m_track.push_back(type);
    PutNumber(static_cast<uint32_t>(count));
    m_track.insert(m_track.end(), data, data + count);
}

void CMidiFileWriter::WriteMessage(const BYTE* bytes, int count)
{
    if (bytes == nullptr || count <= 0) {
        return;
    }
    const BYTE status = bytes[0];
    if (status >= 0x80 && status < 0xF0 && count == 1 + DataBytes(status)) {
        WriteBytes(bytes, count);
        return;
    }
    WriteDeltaTime();
    if (status == kSysEx) {
        // The length counts the bytes after F0; a message that does not close itself is closed here.
        const bool closed = count > 1 && bytes[count - 1] == kEscape;
        m_track.push_back(kSysEx);
        PutNumber(static_cast<uint32_t>(count - 1 + (closed ? 0 : 1)));
        m_track.insert(m_track.end(), bytes + 1, bytes + count);
        if (!closed) {
            m_track.push_back(kEscape);
        }
        return;
    }
    m_track.push_back(kEscape);
    PutNumber(static_cast<uint32_t>(count));
    m_track.insert(m_track.end(), bytes, bytes + count);
}

void CMidiFileWriter::PutNumber(uint32_t value)
{
    BYTE groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<BYTE>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < 5);
    while (n > 0) {
        --n;
        m_track.push_back(static_cast<BYTE>(groups[n] | (n > 0 ? 0x80 : 0)));
    }
}

void CMidiFileWriter::PutBigEndian(std::vector<BYTE>& to, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        to.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

void CMidiFileWriter::Emit(const std::vector<BYTE>& bytes)
{
    if (m_out != nullptr && !bytes.empty()) {
        m_out->write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}
