/*
 * Runs the transport for one document: it starts playback or a recording take at the document's
 * cursor, writes the take into the score measure by measure, and completes or undoes it at stop.
 * DoTransportCommand sets the state and calls StartTransport, which fixes the start point, the
 * punch range in ticks and, for a take, the undo step, before playback starts. During a take
 * OnIdleRecord passes finished measures to RecordPass; StopTransport passes the remaining ones,
 * ends held notes, then drops an empty or failed take or transcribes a good one. While m_undoTask
 * is null, RecordPass writes nothing.
 */
#include "midi/CTapeDeck.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "edit/CProgressDlg.h"
#include "foundation/AppCursor.h"
#include "foundation/Ticks.h"
#include "midi/CMetronome.h"
#include "midi/CMidi.h"
#include "midi/CScorePlayer.h"
#include "midi/PlayPosition.h"
#include "midi/RecordOptions.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CUndoTaskScope.h"
#include "score/CTrack.h"
#include "score/CTranscriber.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/TransportState.h"

namespace {

constexpr int16_t kTrebleClef = 0;
constexpr int16_t kBassClef = 1;
// Marks a punch beat without a limit. It is also used as a tick and, negated, as the lower bound
// of a whole measure. PunchInTicks narrows its results to int16_t, and this is the largest value
// that fits.
constexpr int16_t kOpenEnd = 32767;
// The track measures the record undo task covers at the start bar.
constexpr int kFirstUndoTrack = 0;
// Inclusive: together with track 0 this covers up to 17 tracks.
constexpr int kLastUndoTrack = 16;
// The punch display before the punch-in point is refreshed at most this often (60 Hz ticks).
constexpr uint32_t kNotifyPeriod = 10;

} // namespace

CTapeDeck& GetTapeDeck()
{
    // Built on the first call, because the constructor already asks for the record queue.
    static CTapeDeck deck;
    return deck;
}

void InstallTapeDeck()
{
    SetScorePlayer(&GetThePlayer());
    // The callbacks capture nothing and look up the deck or the MIDI engine when called, so they
    // hold no pointer that could go stale.
    TransportEngine engine;
    engine.state = [] { return static_cast<int>(GetTransportState()); };
    engine.command = [](unsigned id) { GetTapeDeck().DoTransportCommand(id); };
    engine.punch = [](const PunchRecord& punch, bool on) { GetTapeDeck().SetPunch(punch, on); };
    engine.sendPatch = [](int16_t port, int16_t channel, int32_t patch) {
        if (CMidi* midi = GetMidi()) {
            midi->SelectPatch(port, channel, patch, FALSE);
        }
    };
    SetTransportEngine(std::move(engine));
}

// The converter is tied to the record queue for good. While the transport records, CStepQueue
// forwards its input to that same queue, so a take also gets its notes when step input is open.
CTapeDeck::CTapeDeck() : m_converter(GetRecordQueue()) {}

void CTapeDeck::SetDocument(CVesDoc* doc)
{
    // A running player and a take hold on to the score they started with, so a change of document
    // is ignored until the transport stands still.
    if (GetTransportState() != kTransportStopped) {
        return;
    }
    m_doc = doc;
    m_score = doc != nullptr ? doc->GetScore() : nullptr;
}

void CTapeDeck::DocumentClosing(CVesDoc* doc)
{
    if (doc == nullptr || doc != m_doc) {
        return;
    }
    // The player reads the score while it plays; it must be silent before the score is freed.
    DoTransportCommand(kStop);
    m_doc = nullptr;
    m_score = nullptr;
}

void CTapeDeck::SetPunch(const PunchRecord& punch, bool punchMode)
{
    // Ignored while running: the player and the converter were started with a tick copy of the old
    // range.
    if (GetTransportState() != kTransportStopped) {
        return;
    }
    m_punch = punch;
    m_punchMode = punchMode;
}

void CTapeDeck::DoTransportCommand(UINT id)
{
    switch (id) {
    case kRecord:
    case kPlay:
    case kFromBeginning: {
        if (m_doc == nullptr || m_score == nullptr || m_score->GetBarCount() == 0) {
            return;
        }
        // Makes the first punch display update due at once.
        m_nextNotify = GetTicks60();
        // A start while the transport runs stops it.
        if (GetTransportState() != kTransportStopped) {
            DoTransportCommand(kStop);
            return;
        }
        CScoreCursor& cursor = m_doc->GetCursor();
        if (id == kFromBeginning) {
            m_doc->SetCursorBar(0, FALSE);
            // A pickup measure starts late: its first playable tick is the gap, not 0.
            cursor.time = static_cast<int16_t>(m_score->GetBar(0)->GetPickupGap());
        } else if (id == kRecord) {
            cursor.time = 0;
        }
        if (cursor.bar < 0 || cursor.bar >= m_score->GetBarCount()) {
            return;
        }
        // Applies to all three start commands: a cursor inside the gap moves to its end. With a
        // gap of 1440, a recording start at time 0 becomes 1440.
        const int gap = m_score->GetBar(cursor.bar)->GetPickupGap();
        if (cursor.time < gap) {
            cursor.time = static_cast<int16_t>(gap);
        }
        // The state has to be set first, since StartTransport reads it back into m_mode to tell a
        // take from plain playback.
        SetTransportState(id == kRecord ? kTransportRecording : kTransportPlaying);
        StartTransport();
        AfterStart();
        return;
    }
    case kStop:
        if (m_doc != nullptr && GetTransportState() != kTransportStopped) {
            // The state changes to stopped after the take is finished. Until then SetDocument and
            // SetPunch stay blocked, and the step queue hands out no steps.
            StopTransport();
            SetTransportState(kTransportStopped);
        }
        return;
    default:
        // Pause does nothing.
        return;
    }
}

// Turns a beat count within a measure into ticks, capped at the measure's length. With 480 ticks
// per beat and a length of 1920, beat 3 gives 1440 and beat 5 gives 1920. A negative beat gives 0
// and an open end stays open. A measure outside the score borrows the length of the nearest one,
// so the score must have at least one measure.
int32_t CTapeDeck::BeatToTicks(int bar, int16_t beat) const
{
    if (beat >= kOpenEnd || beat < 0) {
        return beat < 0 ? 0 : kOpenEnd;
    }
    const int count = m_score->GetBarCount();
    const CBar* measure = m_score->GetBar(std::clamp(bar, 0, count - 1));
    const int32_t length = measure->GetBarLength();
    return std::min<int32_t>(static_cast<int32_t>(beat) * measure->GetBeatLength(), length);
}

PunchRecord CTapeDeck::PunchInTicks() const
{
    PunchRecord ticks = m_punch;
    ticks.inBeat = static_cast<int16_t>(BeatToTicks(m_punch.inMeasure, m_punch.inBeat));
    ticks.outBeat = static_cast<int16_t>(BeatToTicks(m_punch.outMeasure, m_punch.outBeat));
    return ticks;
}

// Answers -1 before the range, 0 inside and 1 past it. The in point belongs to the range, the out
// point does not: with in at measure 2 tick 480 and out at measure 4 tick 960, 2/479 gives -1,
// 2/480 gives 0 and 4/960 gives 1.
int CTapeDeck::PunchSide(int bar, int32_t tick) const
{
    const PunchRecord& p = m_punchTicks;
    if (bar > p.outMeasure || (bar == p.outMeasure && tick >= p.outBeat)) {
        return 1;
    }
    if (bar < p.inMeasure || (bar == p.inMeasure && tick < p.inBeat)) {
        return -1;
    }
    return 0;
}

void CTapeDeck::StartTransport()
{
    m_mode = GetTransportState();
    m_cancel = false;
    m_countInBars = 0;
    m_showedWaitBox = false;
    const CPreferences& prefs = GetPreferences();
    CScoreCursor& cursor = m_doc->GetCursor();
    if (m_mode == kTransportRecording) {
        if (prefs.GetFlag(PrefField::kKeyboardThru)) {
            m_doc->DoCommand(kPasteThruSettings);
        }
        const int countOff = std::max<int>(LoadI16(prefs.GetBlock() + PrefField::kCount), 0);
        if (!m_punchMode) {
            if (prefs.GetMetronomeInRecord() || prefs.GetFlag(PrefField::kClickInCountOff)) {
                // Without punch mode there is no pre-roll: the whole count-off is counted in
                // before the start measure, provided one of the two click preferences is on.
                m_countInBars = countOff;
            }
        } else if (countOff > 0) {
            // Pre-roll: the score plays the bars before the punch range; what lies before bar 0 is counted in.
            int start = cursor.bar - countOff;
            // With the cursor in measure 1 and a count-off of 2, start is -1: one measure is
            // counted in and playback begins at measure 0. From measure 5 it would begin at 3 with
            // no count-in.
            if (start < 0) {
                m_countInBars = -start;
                start = 0;
            }
            m_doc->SetCursorBar(start, FALSE);
            cursor.time = 0;
        }
    }
    // Copied after the pre-roll has moved the cursor, so the start measure below is where playback
    // begins, not the punch-in point.
    m_cursor = cursor;
    m_recordTrack = cursor.track;
    m_recordVoice = cursor.voice;
    m_startBar = cursor.bar;
    m_startTime = cursor.time < 0 ? int16_t { 0 } : cursor.time;
    CBar* bar = m_score->GetBar(m_startBar);
    // The player requires a start position below the measure's length. In a measure of 1920, time
    // 1920 becomes tick 0 of the next measure, or tick 1919 when there is no next one.
    if (m_startTime >= bar->GetBarLength()) {
        if (m_startBar + 1 < m_score->GetBarCount()) {
            ++m_startBar;
            m_startTime = 0;
            bar = m_score->GetBar(m_startBar);
        } else {
            m_startTime = static_cast<int16_t>(bar->GetBarLength() - 1);
        }
    }
    // Needed before StartRecording, which hands the range to the converter; the player and
    // PunchSide read the same copy.
    m_punchTicks = PunchInTicks();
    if (m_mode == kTransportRecording) {
        StartRecording();
    }
    CScorePlayer& player = GetThePlayer();
    // The tracks are marked as recording by now: the player silences their voices inside the punch range.
    player.Start(m_score, m_punchTicks, m_startBar, m_startTime);
    player.ChaseControllers(false);
    if (CMidi* midi = GetMidi()) {
        // The count-in is measured in ticks of the start measure: two measures of 1920 make 3840.
        // OnIdleRecord writes nothing until it has run down.
        midi->SetCountIn(m_countInBars * bar->GetBarLength());
    }
    GetMetronome().SetMeter(bar->GetBarLength(), bar->GetBeatLength(), m_startTime);
}

void CTapeDeck::StartRecording()
{
    m_undoTask = nullptr;
    m_takeChanged = false;
    // Read before the undo task is created, so that an empty take can restore the mark as it was.
    m_wasModified = m_doc->IsModified() != FALSE;
    m_nextRecordBar = m_startBar;
    m_splitPoint = -1;
    // The task is taken before the tracks are marked, so that its copy of the tracks is the unmarked one.
    const int lastTrack = std::min(kLastUndoTrack, m_score->GetTrackCount() - 1);
    // If the task cannot be created or its backup fails, m_undoTask stays null: the transport
    // still runs, but nothing is written to the score and stop treats the take as failed.
    if (CScoreTask* task = CreateUndoTask(m_doc, kRecord, m_recordTrack, m_startBar, m_startBar)) {
        if (task->BackupTrackBars(kFirstUndoTrack, m_startBar, lastTrack, m_startBar)) {
            m_undoTask = task;
        }
    }
    const RecordOptions options = GetRecordOptions(GetPreferences());
    const int next = m_recordTrack + 1;
    // The take is split over two staves only when a treble staff has a normal bass staff directly
    // below it. Otherwise m_splitPoint stays -1, and the rest of the deck then works on one track.
    if (options.splitOn && next < m_score->GetTrackCount()) {
        const CTrack* upper = m_score->GetTrack(m_recordTrack);
        const CTrack* lower = m_score->GetTrack(next);
        if (upper->GetDisplayClef() == kTrebleClef && lower->IsNormalStaff() && lower->GetDisplayClef() == kBassClef) {
            m_splitPoint = options.splitPoint;
        }
    }
    // Must follow the split decision, because m_splitPoint tells SetRecordMarks whether to mark
    // the lower staff too.
    SetRecordMarks(true);
    m_converter.Init(m_score, m_punchTicks, static_cast<uint16_t>(m_recordTrack), static_cast<uint16_t>(m_recordVoice),
                     static_cast<uint16_t>(m_startBar), m_splitPoint);
}

// Stop clears the marks through the same m_recordTrack and m_splitPoint that set them, so neither
// may change during a take.
void CTapeDeck::SetRecordMarks(bool on)
{
    if (m_score == nullptr || m_recordTrack < 0 || m_recordTrack >= m_score->GetTrackCount()) {
        return;
    }
    m_score->GetTrack(m_recordTrack)->SetStaffFlag(TrackRecord::kRecording, on);
    if (m_splitPoint != -1 && m_recordTrack + 1 < m_score->GetTrackCount()) {
        m_score->GetTrack(m_recordTrack + 1)->SetStaffFlag(TrackRecord::kRecording, on);
    }
}

void CTapeDeck::AfterStart()
{
    shownBeat = -1;
    shownBar = -1;
    if (CMidi* midi = GetMidi()) {
        midi->StartPlayback();
    }
}

void CTapeDeck::OnIdleRecord()
{
    if (m_mode != kTransportRecording || m_score == nullptr) {
        return;
    }
    int32_t bar = 0;
    int32_t tick = 0;
    // The position as the player counts it: past the last measure it goes on.
    ::GetPlayPosition(&bar, &tick);
    const CMidi* midi = GetMidi();
    if (!m_cancel && (midi == nullptr || midi->GetCountIn() <= 0) && m_undoTask != nullptr) {
        CUndoTaskScope current(m_doc);
        current.Take(m_undoTask);
        // The measure being played is left out because notes may still arrive for it. If the take
        // began in measure 4 and playback is in 6, measures 4 and 5 are written; further calls
        // during 6 find nothing to do.
        if (!RecordPass(bar - 1)) {
            // Kept failing at Stop, which undoes the take.
            m_cancel = true;
        }
    }
    if (m_punchMode) {
        const int side = PunchSide(bar, tick);
        if (side > 0) {
            RefreshTransportDisplay(kPastPunchOut);
        } else if (side == 0) {
            RefreshTransportDisplay(kInPunchRange);
        } else if (GetTicks60() >= m_nextNotify) {
            m_nextNotify = GetTicks60() + kNotifyPeriod;
            RefreshTransportDisplay(kBeforePunchIn);
        }
    }
}

// Deletes the recorded voice's notes, rests and the other listed kinds with from <= time < to;
// other voices are kept. FALSE means a backup failed, possibly after some items were deleted, so
// the caller must give up the take.
BOOL CTapeDeck::ClearPunchRange(int track, int bar, int32_t from, int32_t to)
{
    CTrkBar* trkBar = m_score->GetTrackBar(track, bar);
    if (trkBar == nullptr) {
        return TRUE;
    }
    trkBar->Invalidate();
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetVoice() != m_recordVoice) {
            continue;
        }
        const int32_t time = item->GetTime();
        if (time < from || time >= to) {
            continue;
        }
        const bool cleared = item->IsNoteRestOrRaw() || item->IsNoteLinked() || item->IsOttava() ||
                             (item->GetType() >= kKeyPressureItem && item->GetType() <= kMidiDataItem);
        if (!cleared) {
            continue;
        }
        // The end is counted in measures from the item's own. An item in measure 3 with an end of
        // 2 reaches measure 5, so 4 and 5 are backed up before it is deleted, limited to the last
        // measure.
        const int endBar = std::min<int>(bar + std::max<int>(item->GetEndBar(), 0), m_score->GetBarCount() - 1);
        for (int later = bar + 1; later <= endBar; ++later) {
            if (!m_undoTask->BackupTrackBar(track, later)) {
                return FALSE;
            }
        }
        item->Delete();
        m_takeChanged = true;
    }
    return TRUE;
}

// Writes the measures from m_nextRecordBar up to and including lastBar. The counter moves on only
// after a measure succeeds, so none is converted twice. FALSE leaves the score partly changed, and
// StopTransport then undoes the take.
BOOL CTapeDeck::RecordPass(int lastBar)
{
    if (m_undoTask == nullptr) {
        return FALSE;
    }
    // The timer thread renders from the score while the pass changes it, and appending may move its arrays.
    std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
    const bool split = m_splitPoint != -1 && m_recordTrack + 1 < m_score->GetTrackCount();
    const PunchRecord& punch = m_punchTicks;
    for (; m_nextRecordBar <= lastBar; ++m_nextRecordBar) {
        const int bar = m_nextRecordBar;
        // Recording may run past the end of the score, which then grows by as many measures as
        // needed.
        while (m_score->GetBarCount() <= bar) {
            if (m_score->AppendBar(FALSE) == nullptr) {
                return FALSE;
            }
            m_takeChanged = true;
        }
        // The backup has to come before clearing and converting, or undo would have nothing to
        // restore the old content from.
        if (bar >= punch.inMeasure) {
            if (!m_undoTask->BackupTrackBar(m_recordTrack, bar) ||
                (split && !m_undoTask->BackupTrackBar(m_recordTrack + 1, bar))) {
                return FALSE;
            }
        }
        if (bar < punch.inMeasure || bar > punch.outMeasure) {
            continue;
        }
        // Only the two edge measures are cut. With in at 2/480 and out at 4/960, measure 2 is
        // cleared from 480 on, measure 3 entirely and measure 4 below 960. The negative lower
        // bound also takes in items with a time below 0.
        const int32_t from = bar == punch.inMeasure ? punch.inBeat : -kOpenEnd;
        const int32_t to = bar == punch.outMeasure ? punch.outBeat : kOpenEnd;
        if (!ClearPunchRange(m_recordTrack, bar, from, to) ||
            (split && !ClearPunchRange(m_recordTrack + 1, bar, from, to))) {
            return FALSE;
        }
        // Conversion follows the clearing, which would otherwise delete the new notes as well.
        if (!m_converter.Convert(static_cast<int16_t>(bar))) {
            return FALSE;
        }
        m_score->GetTrackBar(m_recordTrack, bar)->Invalidate();
        if (split) {
            m_score->GetTrackBar(m_recordTrack + 1, bar)->Invalidate();
        }
    }
    return TRUE;
}

void CTapeDeck::Transcribe(int stopBar)
{
    const CPreferences& prefs = GetPreferences();
    const RecordOptions options = GetRecordOptions(prefs);
    CBusyCursorScope busy;
    CProgressDlg waitBox;
    if (stopBar - m_startBar > kWaitBoxBars) {
        m_showedWaitBox = true;
        waitBox.Open(CProgressDlg::kConvertingRecording);
    }
    CTranscriber& engine = GetTranscriber();
    engine.Init(m_score, m_converter.GetGrid(), TRUE, prefs.GetAutoBeam() ? TRUE : FALSE,
                options.oneVoicePerStaff ? FALSE : TRUE);
    const int16_t voice = m_doc->GetCursor().voice;
    engine.Transcribe(static_cast<uint16_t>(m_recordTrack), m_startBar, static_cast<int16_t>(stopBar), voice);
    // The lower staff needs both the option as it is now and a split made at the start of the
    // take.
    if (options.splitOn && m_splitPoint != -1 && m_recordTrack + 1 < m_score->GetTrackCount()) {
        engine.Transcribe(static_cast<uint16_t>(m_recordTrack + 1), m_startBar, static_cast<int16_t>(stopBar), voice);
    }
    waitBox.Close();
    // The stop bar was recorded and transcribed too.
    const int last = std::min(stopBar, m_score->GetBarCount() - 1);
    // Beat charts are rebuilt across all tracks, not just the recorded ones.
    for (int bar = m_startBar; bar <= last; ++bar) {
        m_score->GetBar(bar)->RebuildBeatChart(0, m_score->GetTrackCount() - 1);
    }
}

void CTapeDeck::StopTransport()
{
    if (CMidi* midi = GetMidi()) {
        midi->StopPlayback();
    }
    int32_t stopBar = 0;
    int32_t tick = 0;
    ::GetPlayPosition(&stopBar, &tick);
    stopBar = std::max<int32_t>(stopBar, 0);
    CScoreCursor& cursor = m_doc->GetCursor();
    if (m_mode == kTransportRecording) {
        SetRecordMarks(false);
        BOOL ok = !m_cancel && m_undoTask != nullptr;
        // The take's step is the current task while the take is written, not while it is undone below.
        std::optional<CUndoTaskScope> current(std::in_place, m_doc);
        current->Take(ok ? m_undoTask : nullptr);
        if (ok) {
            // Unlike the idle passes, this one includes the measure in which playback stopped.
            ok = RecordPass(stopBar);
        }
        if (ok) {
            // The notes still held end at the stop point, counted from the take's first measure.
            int32_t stopTime = tick;
            // Starting in measure 2 and stopping at 4/600 with measures of 1920 gives 600 + 2 *
            // 1920 = 4440.
            for (int bar = m_startBar; bar < stopBar && bar < m_score->GetBarCount(); ++bar) {
                stopTime += m_score->GetBar(bar)->GetBarLength();
            }
            std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
            ok = m_converter.FinishRecording(stopTime);
        }
        current.reset();
        if (!ok) {
            // A cancelled or failed take leaves nothing behind, not even a Redo.
            if (m_undoTask != nullptr && m_doc->GetUndoTask() == m_undoTask) {
                m_doc->UndoTask();
                m_doc->GetHistory().DropRedoTasks();
            }
            m_undoTask = nullptr;
            m_mode = 0;
            return;
        }
        if (!m_takeChanged && m_converter.GetStoredCount() == 0) {
            // An empty take over an empty range changed nothing: its step goes, and the modified mark it set.
            if (m_undoTask != nullptr && m_doc->GetUndoTask() == m_undoTask) {
                m_doc->GetHistory().Undo();
                m_doc->GetHistory().DropRedoTasks();
                m_doc->SetModified(m_wasModified);
            }
        } else if (GetRecordOptions(GetPreferences()).autoTranscribe) {
            CUndoTaskScope converting(m_doc);
            converting.Take(m_undoTask);
            Transcribe(stopBar);
        }
        m_undoTask = nullptr;
    }
    if (cursor.bar >= 0 && cursor.bar < m_score->GetBarCount()) {
        CBar* cursorBar = m_score->GetBar(cursor.bar);
        // The stop tick may exceed the cursor measure's length, for instance past the end of the
        // score: 2000 in a measure of 1920 becomes 1919. The position is then derived from the
        // limited time.
        cursor.time = static_cast<int16_t>(std::min<int32_t>(tick, cursorBar->GetBarLength() - 1));
        cursor.position = static_cast<uint16_t>(cursorBar->TimeToPos(cursor.time));
    }
    if (m_mode == kTransportRecording) {
        m_doc->DoCommand(kBarCountChanged);
    }
    m_mode = 0;
}
