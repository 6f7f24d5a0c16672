#pragma once
// Writes a score as a Standard MIDI File of format 1, 480 ticks a quarter: a tempo track taken straight from the
// measures (meters and tempos, repeats not expanded), then one track chunk for every track that plays, made by
// playing the score without a clock through CMidiRedirect, so the file holds what playback would send. Each track
// is gathered in a buffer that grows as it needs and goes to the output when the track ends.

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/core/WinTypes.h"

class CProgressDlg;
class CScore;

class CMidiFileWriter {
public:
    static constexpr int kDivision = 480;
    /// Results of Write
    static constexpr int kDone = 0;
    static constexpr int kCancelled = 1;
    static constexpr int kOutputFailed = 2;
    static constexpr int kNoMemory = 100;

    CMidiFileWriter() = default;
    CMidiFileWriter(const CMidiFileWriter&) = delete;
    CMidiFileWriter& operator=(const CMidiFileWriter&) = delete;

    // Writes the whole file; with `showProgress` the "Writing MIDI File" window shows the track being written and
    // its Cancel ends the write with kCancelled (the caller abandons the file). Answers one of the results above.
    int Write(std::ostream& out, CScore* score, bool showProgress);

    /// Pieces of the file, used by Write and by the redirect that writes the tracks
    // "MThd", 6, format 1, the track count and the division.
    void WriteHeader(int trackCount);
    void WriteTempoTrack();
    // Delta time and FF 2F 00, then the chunk ("MTrk", length, data) to the output; the buffer starts again empty.
    void EndTrack();
    // An event at `time`: its delta, then its bytes.
    void WriteBytes(const BYTE* bytes, int count);
    // The delta from the last event written to `time` (never negative) as a variable-length number.
    void WriteDeltaTime();
    void WriteTimeSignature(int numerator, int denominator, int beatLength);
    void WriteTempo(int bpm);
    // A meta event FF type, its length and data.
    void WriteMeta(BYTE type, const BYTE* data, int count);
    // A message sent as bytes: a channel message as it stands, F0 as a SysEx event with its length, anything else
    // escaped (F7, length, bytes), so no reader takes it for a status of its own.
    void WriteMessage(const BYTE* bytes, int count);

    CScore* GetScore() const { return m_score; }
    CProgressDlg* GetProgress() const { return m_progress; }
    bool IsCancelled() const { return m_error == kCancelled; }
    void Cancel() { m_error = kCancelled; }
    // The track chunk being gathered.
    const std::vector<BYTE>& GetTrackBuffer() const { return m_track; }

    int32_t time { 0 };     // the time of the next event written
    int32_t lastTime { 0 }; // the time of the last event written

private:
    void PutNumber(uint32_t value);
    void PutBigEndian(std::vector<BYTE>& to, uint32_t value, int bytes);
    void Emit(const std::vector<BYTE>& bytes);

    std::ostream* m_out { nullptr };
    CScore* m_score { nullptr };
    CProgressDlg* m_progress { nullptr };
    std::vector<BYTE> m_track;
    int m_error { kDone };
};
