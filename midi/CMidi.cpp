/*
 * Runs the MIDI engine: opens devices and clock, renders the score ahead of the clock, and sends
 * and records events. StartPlayback empties the record queues and starts clock and timer; timer
 * calls then lead to RunTicks, which steps the metronome and the score player up to the clock's
 * position plus a look-ahead. Sends pass through PutTimed, which turns the engine's tick into a
 * delta for the port. Devices, clock, queues and send times sit in one state outside the engine
 * object. OpenDevices has to run before there is a clock or a port to use.
 */
#include "midi/CMidi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "foundation/CScheduleThread.h"
#include "foundation/CommandIds.h"
#include "foundation/Ticks.h"
#include "midi/CMetronome.h"
#include "midi/CMidiIn.h"
#include "midi/CMidiInPorts.h"
#include "midi/CMidiOut.h"
#include "midi/CMidiOutPorts.h"
#include "midi/CMidiSync.h"
#include "midi/CQueue.h"
#include "midi/IScorePlayer.h"
#include "midi/InstrumentManager.h"
#include "midi/MessageRecord.h"
#include "platform/app/CWinApp.h"
#include "platform/app/CWnd.h"
#include "platform/core/LittleEndian.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/MultimediaTimer.h"
#include "score/CPreferences.h"
#include "score/PatchCode.h"
#include "score/PortRecord.h"
#include "score/TransportState.h"

namespace {

constexpr int32_t kMicrosecondsPerMinute = 60000000;
constexpr BYTE kTempoStatus = 0;
constexpr BYTE kEndOfList = 255;

// What the engine keeps beside the engine object: it stays when another engine is put in the object's place.
struct EngineState {
    std::vector<std::unique_ptr<CMidiOut>> outputs;
    std::vector<std::unique_ptr<CMidiIn>> inputs;
    std::unique_ptr<CMidiSync> sync;

    // Last send time of each port, keyed by port id (any id, none out of reach), and the lock that keeps a
    // port's delta and its driver call together.
    std::mutex sendLock;
    std::map<int16_t, int32_t> lastSend;

    // Tick from which the inputs count: the start time less the count-in while the timer runs, 0
    // after it stops.
    int32_t recordTimeBase { 0 };
    // Length of the count-in at the start. RunTicks counts m_countIn itself down to 0, so
    // GetSongTime needs this copy.
    int32_t countInCopy { 0 };
    // Number of timer calls now inside TimerCallback.
    volatile LONG reentry { 0 };
    std::atomic<UINT> timerId { 0 };
    std::atomic<bool> playing { false };

    std::mutex queueLock; // held by RecordEvent while it queues, and by a swap of the active queue
    CQueue recordQueue;
    CQueue* activeQueue { nullptr };

    std::unique_ptr<CMidi> engine;
    // The engine GetMidi returns. It is not owned here and differs from `engine` while SetMidi has
    // put another in place.
    std::atomic<CMidi*> current { nullptr };
    bool startedScheduler { false };
};

EngineState& MidiState()
{
    // Allocated once and never deleted, so it outlasts the destructors of static objects at
    // program exit.
    static EngineState* state = new EngineState;
    return *state;
}

int ClampTempo(int bpm)
{
    return std::clamp(bpm, CMidi::kMinTempo, CMidi::kMaxTempo);
}

bool IsSyncRunning()
{
    CMidiSync* sync = MidiState().sync.get();
    return sync && sync->IsRunning();
}

void TimerCallback(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    EngineState& s = MidiState();
    if (InterlockedIncrement(&s.reentry) <= 0)
        return;
    // The exchange of 0 for 0 just reads the count. A call that finds another inside sees 2 and
    // skips its turn; nothing is lost, since the next OnTimerTick catches up with the clock's
    // position.
    if (InterlockedCompareExchange(&s.reentry, 0, 0) == 1) {
        if (CMidi* midi = GetMidi())
            midi->OnTimerTick();
    }
    InterlockedDecrement(&s.reentry);
}

// Whether an input device is the device of a port of the input port table.
bool IsChosenInput(const CMidiIn& device)
{
    // A closed device has handle 0, which must not be matched against a port that also reports 0.
    if (device.GetHandle() == 0)
        return false;
    const CDevices& ports = MidiInPorts();
    for (int i = 0; i < ports.GetCount(); ++i) {
        if (ports.GetPortHandle(ports.GetPortId(i)) == device.GetHandle())
            return true;
    }
    return false;
}

} // namespace

CMidi::CMidi()
{
    _GetDrvMidiVersion();
    // The send times are shared, so constructing any engine clears them, and a port's next timed
    // delta then counts from 0.
    std::lock_guard<std::mutex> guard(MidiState().sendLock);
    MidiState().lastSend.clear();
}

CMidi::~CMidi()
{
    CMidi::Close();
}

BOOL CMidi::Open()
{
    m_open = TRUE;
    return TRUE;
}

void CMidi::Close()
{
    // Closing while the clock runs stops as the transport would, so no click or note is left sounding.
    if (MidiState().timerId.load() != 0 || IsSyncRunning()) {
        // StopPlayback returns at once on an engine that is not open, so the other branch stops
        // the timer and clears the flag itself.
        if (m_open) {
            StopPlayback();
        } else {
            StopTimer();
            MidiState().playing = false;
        }
    }
    m_open = FALSE;
}

void CMidi::SuspendInput()
{
    m_inputSuspended = TRUE;
}

void CMidi::ResumeInput()
{
    m_inputSuspended = FALSE;
}

BOOL CMidi::RecordEvent(const MIDIEVENT& event)
{
    // Only channel messages, status 0x80 to 0xEF, are queued. Events filtered out here also return
    // TRUE, as does an event that finds no active queue.
    if (m_inputSuspended || !m_inputCapture || event.status < 0x80 || event.status >= 0xF0)
        return TRUE;
    EngineState& s = MidiState();
    std::lock_guard<std::mutex> guard(s.queueLock);
    return s.activeQueue ? s.activeQueue->OnMidiEvent(event) : TRUE;
}

// Finds the port's driver handle, works out the delta and hands both to `put`. With the clock
// running, the delta is the current tick less the port's last send: after a send at tick 480, one
// at 720 gets 240 and a second one at 720 gets 0. An untimed send, or one with the clock stopped,
// passes -1 and leaves the port's last time as it was.
template <class Put> BOOL CMidi::PutTimed(int16_t port, bool timed, Put put)
{
    const CDevices& ports = MidiOutPorts();
    // A port that is not in the table counts as sent, so a score naming an absent port does not
    // make its callers fail.
    if (!ports.HasPort(port))
        return TRUE;
    const DWORD handle = ports.GetPortHandle(port);
    EngineState& s = MidiState();
    std::lock_guard<std::mutex> guard(s.sendLock);
    int32_t time = -1;
    if (timed && IsSyncRunning()) {
        // Read under the lock: the tick only grows, so no port's delta can come out negative.
        const int32_t now = m_currentTick.load();
        int32_t& last = s.lastSend[port];
        time = now - last;
        last = now;
    }
    return put(handle, time) == 0 ? TRUE : FALSE;
}

BOOL CMidi::SendShort(int16_t port, BYTE status, BYTE data1, BYTE data2)
{
    return SendEvent(port, MIDIEVENT { m_currentTick.load(), status, data1, data2, 0 });
}

// Only the sign of the event's time is used: zero or more asks for a timed send, a negative one
// for an untimed send. The copy that goes to the driver carries PutTimed's delta instead of the
// tick.
BOOL CMidi::SendEvent(int16_t port, const MIDIEVENT& event)
{
    return PutTimed(port, event.time >= 0, [&](DWORD handle, int32_t time) {
        MIDIEVENT timed = event;
        timed.time = time;
        return _PutMidiOut(handle, &timed);
    });
}

BOOL CMidi::SendShortMessage(int16_t port, std::initializer_list<BYTE> bytes)
{
    // There is room for three message bytes after the header, so callers must not pass more.
    BYTE record[MessageRecord::kHeaderSize + 3] {};
    record[MessageRecord::kLength] = static_cast<BYTE>(MessageRecord::kHeaderSize + bytes.size());
    std::copy(bytes.begin(), bytes.end(), record + MessageRecord::kBytes);
    return SendSysEx(port, record);
}

BOOL CMidi::ResetChannel(int16_t port, int channel)
{
    const BYTE c = static_cast<BYTE>(channel & 0x0F);
    // Controller 123 ends the sounding notes, pitch bend 0, 64 is the centre (64 * 128 = 8192),
    // and controller 64 at 0 lifts the sustain pedal. The first failed send skips the rest.
    return SendShort(port, 0xB0 | c, 123, 0) && SendShort(port, 0xE0 | c, 0, 64) && SendShort(port, 0xB0 | c, 64, 0);
}

BOOL CMidi::SendClock(int16_t port)
{
    return SendShortMessage(port, { 0xF8 });
}

BOOL CMidi::SendSongPosition(int16_t port, int position)
{
    // The 14-bit position goes out low seven bits first: 200 is sent as 72 and 1, since 200 = 1 *
    // 128 + 72.
    return SendShortMessage(port,
                            { 0xF2, static_cast<BYTE>(position & 0x7F), static_cast<BYTE>((position >> 7) & 0x7F) });
}

BOOL CMidi::SendRealTime(int16_t port, BYTE byte)
{
    return SendShortMessage(port, { byte });
}

BOOL CMidi::SendCurrentPatch()
{
    const CPreferences::Thru thru = GetPreferences().GetThru();
    return SelectPatch(thru.port, thru.channel, thru.patch, FALSE);
}

BOOL CMidi::SendBytes(int16_t port, const BYTE* bytes, int count)
{
    // The record's length is one byte, so a message longer than 249 bytes cannot be carried: refused, not cut.
    if (!bytes || count <= 0 || count + MessageRecord::kHeaderSize > MessageRecord::kMaxLength)
        return FALSE;
    BYTE record[MessageRecord::kMaxLength] {};
    record[MessageRecord::kLength] = static_cast<BYTE>(count + MessageRecord::kHeaderSize);
    std::memcpy(record + MessageRecord::kBytes, bytes, static_cast<size_t>(count));
    return SendSysEx(port, record);
}

// Sends a patch code in one of two forms. After a leading 0xFF come bank high, bank low and
// program. Otherwise it is a list of channel messages, each followed by a delay in ticks, where a
// delay of 255 ends the list. On channel 2 the bytes C0 05 0A B0 07 64 FF send C2 05, wait 10
// ticks, send B2 07 64 and finish. The channel in the listed status bytes is replaced by the
// argument.
BOOL CMidi::SendPatchSequence(int16_t port, int channel, const BYTE* bytes)
{
    if (!bytes)
        return FALSE;
    const BYTE c = static_cast<BYTE>(channel & 0x0F);
    // The bank controllers 0 and 32 go before the program change, because a synthesizer applies a
    // bank with the program change that follows it.
    if (bytes[0] == 0xFF) {
        // Only data bytes are sent: 0xFF (and anything else with bit 7 set) means "not this one".
        if (bytes[1] < 0x80 && !SendShortMessage(port, { static_cast<BYTE>(0xB0 | c), 0, bytes[1] }))
            return FALSE;
        if (bytes[2] < 0x80 && !SendShortMessage(port, { static_cast<BYTE>(0xB0 | c), 32, bytes[2] }))
            return FALSE;
        if (bytes[3] < 0x80 && !SendShortMessage(port, { static_cast<BYTE>(0xC0 | c), bytes[3] }))
            return FALSE;
        return TRUE;
    }
    for (const BYTE* entry = bytes;;) {
        // A byte that is no channel status ends the sequence with FALSE; messages already sent
        // stay sent.
        if (entry[0] < 0x80 || entry[0] >= 0xF0)
            return FALSE;
        const BYTE status = static_cast<BYTE>((entry[0] & 0xF0) | c);
        // The mask matches 0xC0 (program change) and 0xD0 (channel pressure), which carry one data
        // byte. Their entries are three bytes long with the delay, the others four.
        const bool twoBytes = (entry[0] & 0xE0) == 0xC0;
        const BOOL sent = twoBytes ? SendShortMessage(port, { status, entry[1] })
                                   : SendShortMessage(port, { status, entry[1], entry[2] });
        const BYTE delay = twoBytes ? entry[2] : entry[3];
        if (!sent)
            return FALSE;
        if (delay == kEndOfList)
            return TRUE;
        WaitTicks(delay);
        entry += twoBytes ? 3 : 4;
    }
}

BOOL CMidi::SelectPatch(int16_t port, int channel, int32_t patch, BOOL forceBank)
{
    BYTE code[4];
    // With a nonzero result there is no code to send, and the call still reports success.
    if (BuildPatchCode(port, static_cast<int16_t>(channel), patch, code, forceBank) != 0)
        return TRUE;
    return SendPatchSequence(port, channel, code);
}

BOOL CMidi::SendKeySignature(int16_t, int)
{
    return TRUE;
}

BOOL CMidi::SetTempo(int bpm)
{
    // Beats per minute divide a minute: 0 would fault, and below 4 the quarter's length would not fit 24 bits.
    bpm = ClampTempo(bpm);
    // At 120 beats per minute this is 500000, or 0x07A120, which the event below carries as the
    // bytes 07, A1 and 20.
    const uint32_t microseconds = static_cast<uint32_t>(kMicrosecondsPerMinute / bpm);
    BOOL set = FALSE;
    const CDevices& ports = MidiOutPorts();
    if (ports.GetCount() > 0) {
        set = SendEvent(ports.GetPortId(0),
                        MIDIEVENT { m_currentTick.load(), kTempoStatus, static_cast<BYTE>(microseconds >> 16),
                                    static_cast<BYTE>(microseconds >> 8), static_cast<BYTE>(microseconds) });
    }
    // Without a usable first output the tempo still reaches the clock.
    if (!set && GetMidiSync())
        set = GetMidiSync()->SetTempo(microseconds);
    // The stored tempo changes only when an output or the clock took it. GetTempo reads the
    // player's copy while there is a player, so both are set.
    if (set) {
        m_tempo = static_cast<int16_t>(bpm);
        if (IScorePlayer* player = GetScorePlayer())
            player->tempo = static_cast<int16_t>(bpm);
    }
    return set;
}

// Sends the bytes after the record's header. Short messages built by SendShortMessage take this
// path too, not just system exclusive ones.
BOOL CMidi::SendSysEx(int16_t port, const BYTE* record)
{
    // Refusing a record without message bytes also keeps the unsigned count below from wrapping
    // around.
    if (!record || record[MessageRecord::kLength] <= MessageRecord::kHeaderSize)
        return FALSE;
    const DWORD count = record[MessageRecord::kLength] - MessageRecord::kHeaderSize;
    return PutTimed(port, true, [&](DWORD handle, int32_t time) {
        return _PutMidiOutLong(handle, time, record + MessageRecord::kBytes, count);
    });
}

// Prepares a run from the player's position. The tick and send times are reset and the inputs'
// time base is set before the clock starts, so that output and input both count from its zero. The
// count-in must already be set, since the time base depends on it.
BOOL CMidi::StartTimer()
{
    EngineState& s = MidiState();
    InterlockedExchange(&s.reentry, 0);
    {
        // Both are reset under one lock: a send pairing tick 0 with an old last time of 5000 would
        // get a delta of -5000.
        std::lock_guard<std::mutex> guard(s.sendLock);
        s.lastSend.clear();
        m_currentTick = 0;
    }
    IScorePlayer* player = GetScorePlayer();
    m_startMeasure = player ? player->playBar : 0;
    m_playStartTime = player ? player->barTime : 0;
    // Input counts from the start of the count-in: a start time of 3840 with 1920 ticks of
    // count-in gives a base of 1920, so a key struck as the count-in ends falls at 3840.
    SetRecordTimeBase(m_playStartTime - m_countIn);
    s.countInCopy = m_countIn;
    // GetTempo may return the player's tempo unclamped, and a 0 there would divide by zero.
    if (CMidiSync* sync = GetMidiSync())
        sync->SetTempo(static_cast<DWORD>(kMicrosecondsPerMinute / ClampTempo(GetTempo())));
    ResetDevices(FALSE);
    if (CMidiSync* sync = GetMidiSync())
        sync->Start();
    // Renders the first look-ahead now rather than one timer period later.
    OnTimerTick();

    TIMECAPS caps {};
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR)
        return TRUE;
    m_timerMinPeriod = caps.wPeriodMin;
    m_timerPeriod = TimerPeriodFor(caps.wPeriodMin);
    // Without a timer period the clock runs but nothing is rendered.
    if (timeBeginPeriod(m_timerMinPeriod) == TIMERR_NOERROR) {
        // Lets StopTimer match this timeBeginPeriod with one timeEndPeriod of the same period.
        m_periodBegun = true;
        s.timerId = timeSetEvent(m_timerPeriod, 0, &TimerCallback, 0, TIME_PERIODIC);
    }
    return TRUE;
}

void CMidi::StopTimer()
{
    EngineState& s = MidiState();
    if (CMidiSync* sync = GetMidiSync())
        sync->Stop();
    // Returns once a running tick has ended.
    if (const UINT id = s.timerId.exchange(0))
        timeKillEvent(id);
    // Restarts the chosen inputs, so they go on receiving after playback; the next line then moves
    // their time base to 0.
    ResetDevices(FALSE);
    SetRecordTimeBase(0);
    if (m_periodBegun) {
        timeEndPeriod(m_timerMinPeriod);
        m_periodBegun = false;
    }
}

// Rebuilds the device arrays and the port tables. Ids run on from outputs to inputs: two outputs
// and one input get 0, 1 and 2. A device without a description gets no id but is still in the
// returned count. Running out of memory returns 0 with the tables empty.
int CMidi::OpenDevices()
{
    EngineState& s = MidiState();
    // Emptying the port tables closes the devices of the arrays about to be replaced.
    MidiInPorts().RemoveAll();
    MidiOutPorts().RemoveAll();
    MidiDevices().RemoveAll();
    s.inputs.clear();
    s.outputs.clear();
    if (s.sync)
        s.sync->Close();

    const DWORD outputCount = _GetNumOutDevices();
    const DWORD inputCount = _GetNumInDevices();
    // The arrays are filled completely before a port is added, so a failed allocation leaves no
    // table entry behind.
    try {
        for (DWORD i = 0; i < outputCount; ++i)
            s.outputs.push_back(std::make_unique<CMidiOut>());
        for (DWORD i = 0; i < inputCount; ++i)
            s.inputs.push_back(std::make_unique<CMidiIn>());
        if (!s.sync)
            s.sync = std::make_unique<CMidiSync>();
    } catch (const std::bad_alloc&) {
        s.outputs.clear();
        s.inputs.clear();
        return 0;
    }

    s.sync->Create(nullptr);
    s.sync->Open(0, 1);
    // SetResolution fails on a closed clock, so it follows Open. It makes the clock count in the
    // engine's own ticks.
    s.sync->SetResolution(kTicksPerQuarter);

    int16_t id = 0;
    for (DWORD i = 0; i < outputCount; ++i) {
        CMidiOut& device = *s.outputs[i];
        device.Create(nullptr);
        // Opening a device passes the clock's handle to the driver, so the device must know the
        // clock before it is opened.
        device.SetSync(s.sync.get());
        if (device.GetDescription(static_cast<WORD>(i))) {
            // MidiDevices lists both directions under the same ids that the separate output and
            // input tables use.
            MidiDevices().AddPort(id, PortRecord::kOutput, PortRecord::kAllChannels, device.GetDescriptionText());
            MidiOutPorts().AddPort(id, PortRecord::kOutput, PortRecord::kAllChannels, device.GetDescriptionText());
            ++id;
        }
    }
    for (DWORD i = 0; i < inputCount; ++i) {
        CMidiIn& device = *s.inputs[i];
        device.Create(nullptr);
        device.SetSync(s.sync.get());
        if (device.GetDescription(static_cast<WORD>(i))) {
            MidiDevices().AddPort(id, PortRecord::kInput, PortRecord::kAllChannels, device.GetDescriptionText());
            MidiInPorts().AddPort(id, PortRecord::kInput, PortRecord::kAllChannels, device.GetDescriptionText());
            ++id;
        }
    }
    return static_cast<int>(outputCount + inputCount);
}

namespace {
PortsDialogRunner& PortsDialog()
{
    static PortsDialogRunner runner;
    return runner;
}
} // namespace

PortsDialogRunner SetPortsDialogRunner(PortsDialogRunner runner)
{
    // Returns the previous runner, so the caller can put it back.
    return std::exchange(PortsDialog(), std::move(runner));
}

// Stops the inputs and restarts those that serve a port. When asked to consult the user, a missing
// runner or a nonzero result from it ends the call before any input is touched.
void CMidi::ResetDevices(BOOL askUser)
{
    if (askUser && (!PortsDialog() || PortsDialog()()))
        return;
    EngineState& s = MidiState();
    // Stopping comes in a loop of its own, over every input, so one that no longer serves a port
    // stays stopped.
    for (auto& device : s.inputs) {
        device->StopPolling();
        device->Stop();
    }
    for (auto& device : s.inputs) {
        if (!IsChosenInput(*device))
            continue;
        // Each input counts its own deltas from the engine's time base, so two inputs do not time each other.
        device->SetTimeBase(s.recordTimeBase);
        device->Start();
        device->StartPolling(GetScheduleThread());
    }
}

void CMidi::AssignInstruments()
{
    constexpr UINT kPasteThruSettings = Cmd::kPasteThruSettings;
    // As after the MIDI Ports dialog, only an accepted dialog hands the thru settings on: a cancelled one changes
    // nothing, the score included.
    const InstrumentManager& instruments = GetInstrumentManager();
    if (!instruments.assignInstruments || !instruments.assignInstruments())
        return;
    if (GetPreferences().GetThru().follow) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, kPasteThruSettings, 0);
    }
}

BOOL CMidi::StartPlayback()
{
    if (!m_open)
        return FALSE;
    // The queues are emptied before the clock starts, so keys played earlier do not enter the new
    // take.
    if (CQueue* queue = GetActiveRecordQueue())
        queue->Flush();
    // A take reads the record queue also while another queue is active and hands it the keys (the step input's).
    GetRecordQueue().Flush();
    // Set before StartTimer, which renders the first ticks at once; code called from there already
    // sees playback as running.
    MidiState().playing = true;
    return StartTimer();
}

void CMidi::StopPlayback()
{
    if (!m_open)
        return;
    // The timer goes first, so that no tick strikes a new click after Silence or moves the player
    // after Rewind.
    StopTimer();
    MidiState().playing = false;
    GetMetronome().Silence();
    if (IScorePlayer* player = GetScorePlayer())
        player->Rewind();
}

// A nonzero count-in turns the click on whatever the preferences say. With 0 the click follows the
// preference for recording or playing, and is off in other transport states. Call this before
// StartPlayback, since StartTimer derives the record time base from the count.
void CMidi::SetCountIn(int ticks)
{
    m_countIn = ticks;
    const int16_t state = GetTransportState();
    const CPreferences& prefs = GetPreferences();
    m_clickOn = ticks != 0 || (state == kTransportRecording && prefs.GetMetronomeInRecord()) ||
                        (state == kTransportPlaying && prefs.GetMetronomeInPlay())
                    ? TRUE
                    : FALSE;
}

void CMidi::OnTimerTick()
{
    const int32_t position = GetMidiSync() ? static_cast<int32_t>(GetMidiSync()->GetPosition()) : 0;
    // With the clock at 960 and a look-ahead of 100, the ticks up to 1059 are rendered.
    RunTicks(position + LookAhead(GetTempo()));
}

// Steps the engine tick by tick until it reaches `target`, however many ticks that takes, so a
// late timer call is made up for. A target already reached does nothing.
void CMidi::RunTicks(int32_t target)
{
    // StartTimer gets here on its caller's thread and later calls come from the timer, so the lock
    // spans the whole catch-up.
    std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
    IScorePlayer* player = GetScorePlayer();
    while (m_currentTick.load() < target) {
        const int32_t tick = m_currentTick.load();
        if (m_clickOn)
            GetMetronome().Tick();
        // PlayTick waits for the count-in: with 1920 ticks, ticks 0 to 1919 pass without it and it
        // first runs at tick 1920. The step that brings the count to 0 also hands the click back
        // to the preferences.
        if (m_countIn > 0) {
            if (--m_countIn == 0) {
                const CPreferences& prefs = GetPreferences();
                m_clickOn = (GetTransportState() == kTransportRecording ? prefs.GetMetronomeInRecord()
                                                                        : prefs.GetMetronomeInPlay())
                                ? TRUE
                                : FALSE;
            }
        } else if (player && !player->PlayTick()) {
            // The tick is not advanced, so the next call asks the player about the same tick
            // again.
            return;
        }
        // Runs on odd ticks, that is every second one, and during the count-in as well.
        if (player && (tick & 1))
            player->RenderAhead(tick);
        // Advanced last, so what was sent during this step was timed at `tick`.
        m_currentTick = tick + 1;
    }
}

int CMidi::GetTempo() const
{
    const IScorePlayer* player = GetScorePlayer();
    return player ? player->tempo : m_tempo;
}

int32_t CMidi::GetSongTime() const
{
    const int32_t position = GetMidiSync() ? static_cast<int32_t>(GetMidiSync()->GetPosition()) : 0;
    // Removes the count-in and adds the start: position 2400 with a count-in of 1920 and a start
    // at 3840 gives 4320. In a count-in before time 0 the result would be negative and is held at
    // 0.
    return std::max(position - MidiState().countInCopy + m_playStartTime, 0);
}

BOOL CMidi::IsInputPort(int16_t port) const
{
    return MidiDevices().IsInputPort(port);
}

void CMidi::ApplyMidiThruSettings()
{
    const CPreferences::Thru thru = GetPreferences().GetThru();
    // With thru off, the inputs are still updated, with output 0 and no MIDI_THRU_ON, which ends a
    // thru set earlier.
    const DWORD output = thru.on ? MidiOutPorts().GetPortHandle(thru.port) : 0;
    const DWORD mode = (thru.on ? MIDI_THRU_ON : 0) | (thru.follow ? MIDI_THRU_FOLLOW : 0);
    const CDevices& inputs = MidiInPorts();
    for (int i = 0; i < inputs.GetCount(); ++i)
        _UpdateMidiThru(inputs.GetPortHandle(inputs.GetPortId(i)), output, mode, thru.channel, thru.transposition);
}

void CMidi::SetRecordTimeBase(int32_t ticks)
{
    EngineState& s = MidiState();
    // Kept as well as handed out, because ResetDevices gives it again to each input it restarts.
    s.recordTimeBase = ticks;
    for (auto& device : s.inputs)
        device->SetTimeBase(ticks);
}

CMidi* GetMidi()
{
    return MidiState().current.load();
}

// Swaps the current engine without taking ownership and returns the previous one, which the caller
// needs to restore it.
CMidi* SetMidi(CMidi* midi)
{
    return MidiState().current.exchange(midi);
}

BOOL OpenMidiEngine()
{
    EngineState& s = MidiState();
    // The queue gets its memory before it becomes active, so RecordEvent does not reach an
    // unallocated one.
    GetRecordQueue().Allocate(CMidi::kRecordQueueBytes);
    SetActiveRecordQueue(&GetRecordQueue());
    // A repeated call keeps the existing engine and does not load the instrument definitions
    // again.
    if (!s.engine) {
        s.engine.reset(new (std::nothrow) CMidi);
        if (!s.engine)
            return FALSE;
        // The names of the user's instruments live as long as the engine. Not in CMidi's constructor: an engine
        // put in this one's place for a while (a MIDI file being written) would free them when it goes.
        if (const InstrumentManager& instruments = GetInstrumentManager(); instruments.loadDefinitions)
            instruments.loadDefinitions();
    }
    SetMidi(s.engine.get());
    if (!s.engine->Open())
        return FALSE;
    if (GetScheduleThread()->Start(0))
        s.startedScheduler = true;
    return TRUE;
}

void CloseMidiEngine()
{
    EngineState& s = MidiState();
    // The engine closes first, because stopping playback still uses the clock and the inputs.
    if (s.engine)
        s.engine->Close();
    if (s.sync)
        s.sync->Close();
    // Each input's poll is removed before its device closes.
    for (auto& device : s.inputs) {
        device->StopPolling();
        device->Close();
    }
    s.inputs.clear();
    for (auto& device : s.outputs)
        device->Close();
    s.outputs.clear();
    // The tables named devices that are gone now.
    MidiInPorts().RemoveAll();
    MidiOutPorts().RemoveAll();
    MidiDevices().RemoveAll();
    if (s.engine) {
        s.engine->SetInputCapture(FALSE);
        s.engine->SuspendInput();
        // Clears the current engine only if it is this one; an engine put in place through SetMidi
        // stays current.
        CMidi* expected = s.engine.get();
        s.current.compare_exchange_strong(expected, nullptr);
        s.engine.reset();
        if (const InstrumentManager& instruments = GetInstrumentManager(); instruments.freeDefinitions)
            instruments.freeDefinitions();
    }
    // The devices keep a plain pointer to the clock, so it is destroyed after them.
    s.sync.reset();
    // The scheduler stops only if OpenMidiEngine started it, and after the inputs have removed
    // their polls.
    if (s.startedScheduler) {
        GetScheduleThread()->Stop();
        s.startedScheduler = false;
    }
}

BOOL IsMidiPlaying()
{
    return MidiState().playing.load() ? TRUE : FALSE;
}

CMidiSync* GetMidiSync()
{
    return MidiState().sync.get();
}

int MidiOutDeviceCount()
{
    return static_cast<int>(MidiState().outputs.size());
}

// The array keeps ownership: the pointer holds until OpenDevices or CloseMidiEngine clears the
// outputs. An index out of range gives null.
CMidiOut* MidiOutDevice(int index)
{
    EngineState& s = MidiState();
    return index >= 0 && index < static_cast<int>(s.outputs.size()) ? s.outputs[static_cast<size_t>(index)].get()
                                                                    : nullptr;
}

int MidiInDeviceCount()
{
    return static_cast<int>(MidiState().inputs.size());
}

CMidiIn* MidiInDevice(int index)
{
    EngineState& s = MidiState();
    return index >= 0 && index < static_cast<int>(s.inputs.size()) ? s.inputs[static_cast<size_t>(index)].get()
                                                                   : nullptr;
}

CQueue& GetRecordQueue()
{
    return MidiState().recordQueue;
}

CQueue* SetActiveRecordQueue(CQueue* queue)
{
    EngineState& s = MidiState();
    std::lock_guard<std::mutex> guard(s.queueLock);
    // Returns the queue that was active, so a temporary one can later be swapped back out.
    return std::exchange(s.activeQueue, queue);
}

CQueue* GetActiveRecordQueue()
{
    EngineState& s = MidiState();
    std::lock_guard<std::mutex> guard(s.queueLock);
    return s.activeQueue;
}

int CaptureActiveChord(BYTE chord[16][4])
{
    CQueue* queue = GetActiveRecordQueue();
    // Without an active queue the result is 0 and `chord` is left untouched.
    return queue != nullptr ? queue->CaptureChord(chord) : 0;
}
