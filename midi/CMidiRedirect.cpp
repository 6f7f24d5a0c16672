/*
 * Writes one staff of a score as a track of a MIDI file by running the score player over it.
 * WriteTrack puts the names and opening key first, then drives the player tick by tick and keeps
 * the writer's time in step with the player's clock. The Send methods turn port messages into file
 * messages and ignore the port. All of them share the writer, whose time must be set before a
 * message is written.
 */
#include "midi/CMidiRedirect.h"

#include <algorithm>
#include <cstring>

#include "edit/CProgressDlg.h"
#include "items/PitchSpelling.h"
#include "midi/CMidiFileWriter.h"
#include "midi/CScorePlayer.h"
#include "midi/MessageRecord.h"
#include "score/CDevices.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"

namespace {

constexpr BYTE kMetaTrackName = 0x03;
constexpr BYTE kMetaInstrumentName = 0x04;
constexpr BYTE kMetaKeySignature = 0x59;
constexpr int kMidiRedirectNameSize = 256;

void WriteText(CMidiFileWriter* file, BYTE type, const char* text)
{
    const int length = static_cast<int>(std::min<size_t>(std::strlen(text), 255));
    file->WriteMeta(type, reinterpret_cast<const BYTE*>(text), length);
}

} // namespace

BOOL CMidiRedirect::SendShort(int16_t port, BYTE status, BYTE data1, BYTE data2)
{
    return SendEvent(port, MIDIEVENT { 0, status, data1, data2, 0 });
}

BOOL CMidiRedirect::SendEvent(int16_t, const MIDIEVENT& event)
{
    const BYTE bytes[] = { event.status, event.data1, event.data2 };
    // Program change and channel pressure (0xC0 to 0xDF) carry one data byte: 0xC5 masks to 0xC0
    // and gives 2 bytes, 0x95 masks to 0x80 and gives 3.
    const int count = (event.status & 0xE0) == 0xC0 ? 2 : 3;
    m_file->WriteMessage(bytes, count);
    return TRUE;
}

BOOL CMidiRedirect::SendKeySignature(int16_t, int key)
{
    if (key < 0 || key > 14) {
        return TRUE;
    }
    // Keys 1 to 7 are flats and 8 to 14 sharps, while the file wants a signed count with flats
    // negative: key 3 gives -3, key 10 gives 3. The second byte, 0, marks the key as major.
    const int sf = key <= 7 ? -key : key - 7;
    const BYTE data[] = { static_cast<BYTE>(static_cast<int8_t>(sf)), 0 };
    m_file->WriteMeta(kMetaKeySignature, data, 2);
    return TRUE;
}

BOOL CMidiRedirect::SendSysEx(int16_t, const BYTE* record)
{
    // The stored length includes the header, so a record no longer than its header has no bytes to
    // write.
    if (record == nullptr || record[MessageRecord::kLength] <= MessageRecord::kHeaderSize) {
        return FALSE;
    }
    m_file->WriteMessage(record + MessageRecord::kBytes, record[MessageRecord::kLength] - MessageRecord::kHeaderSize);
    return TRUE;
}

void CMidiRedirect::WriteTrack(int16_t track)
{
    CScore* score = m_file->GetScore();
    CTrack* staff = score->GetTrack(track);
    CProgressDlg* progress = m_file->GetProgress();
    const int bars = score->GetBarCount();
    char name[kMidiRedirectNameSize];
    if (progress != nullptr) {
        progress->SetRange(0, bars);
        progress->SetPos(0);
        staff->GetName(name, sizeof name, true);
        progress->SetStatusText(name);
    }
    m_file->time = m_file->lastTime = 0;
    staff->GetName(name, sizeof name);
    WriteText(m_file, kMetaTrackName, name);
    const int16_t port = staff->GetVoiceDevice(0);
    if (MidiOutPorts().HasPort(port)) {
        MidiOutPorts().GetPortName(port, name, sizeof name);
        WriteText(m_file, kMetaInstrumentName, name);
    }

    CScorePlayer& player = GetThePlayer();
    player.Start(score, 0, 0, track, track);
    // Only this track sounds; the others are rendered and pass in silence.
    for (int t = 0; t < score->GetTrackCount() && t < CScorePlayer::kMaxTracks; ++t) {
        if (t != track) {
            player.DisableTrack(static_cast<int16_t>(t));
        }
    }
    player.EnableTrack(track);

    // Stays 0, and no key signature is written, when the score has no lines or its first line
    // lacks this staff.
    int key = 0;
    if (score->GetLineCount() > 0) {
        if (CStaff* first = score->GetLine(0)->GetStaff(track)) {
            key = first->GetKey();
        }
    }
    if (key != 0 && staff->IsShownTransposed()) {
        key = TransposeKey(key, -staff->GetTransposition());
    }
    if (key != 0) {
        SendKeySignature(0, key);
    }

    while (player.GetScore() != nullptr && player.playBar < bars) {
        player.RenderAhead(player.GetPlayTime());
        // Jumps over silence but leaves the last tick to PlayTick: with play time 480 and the next
        // event at 500, the gap is 20 and 19 ticks are skipped.
        const int32_t gap = player.NextEventTime(track) - player.GetPlayTime();
        if (gap > 1) {
            player.SkipTicks(gap - 1);
            m_file->time = player.GetPlayTime();
        }
        const int16_t bar = player.playBar;
        player.PlayTick();
        // Progress moves once a bar, not once a tick. A false StepIt cancels the file, yet the
        // code after the loop still runs to stop the notes and end the track.
        if (player.playBar != bar && progress != nullptr && !progress->StepIt()) {
            m_file->Cancel();
            break;
        }
        m_file->time = player.GetPlayTime();
    }
    m_file->time -= 1;
    // Must come before EndTrack, so that the ends of notes still sounding fall inside the track.
    player.StopSounding(true);
    m_file->EndTrack();
    CScorePlayer::ClearPassCounters(score);
}
