#pragma once
// The one MIDI engine. Everything that sounds or records goes through it: the player, the metronome and the dialogs
// send through its virtual send operations (a subclass in its place, behind the global pointer, captures them
// instead), the transport starts and stops its clock, and recorded input reaches the active record queue through it.
// Events are stamped with the engine's current tick, which the multimedia timer runs ahead of the sync clock; each
// output port gets the difference from its own previous message.

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/midi/MidiDriver.h"

class CMidiIn;
class CMidiOut;
class CMidiSync;
class CQueue;

class CMidi {
public:
    static constexpr int kTicksPerQuarter = 480;
    static constexpr int kMinTempo = 10;
    static constexpr int kMaxTempo = 500;
    static constexpr int kRecordQueueBytes = 16000;

    CMidi();
    virtual ~CMidi();
    CMidi(const CMidi&) = delete;
    CMidi& operator=(const CMidi&) = delete;

    /// Virtual operations, in the engine's slot order
    // Marks the engine open; TRUE, with devices or without.
    virtual BOOL Open();
    // Stops a running clock and marks the engine closed.
    virtual void Close();
    virtual void SuspendInput();
    virtual void ResumeInput();
    // Queues a channel message into the active record queue while input is neither suspended nor without capture.
    virtual BOOL RecordEvent(const MIDIEVENT& event);
    virtual BOOL SendShort(int16_t port, BYTE status, BYTE data1, BYTE data2);
    // Sends at the current tick while the clock runs (a negative time, or a standing clock: at once). A port not in
    // the output port table is skipped with TRUE. TRUE when the driver took it.
    virtual BOOL SendEvent(int16_t port, const MIDIEVENT& event);
    // All notes off, pitch bend centred, sustain off; stops at the first failure.
    virtual BOOL ResetChannel(int16_t port, int channel);
    virtual BOOL SendClock(int16_t port);
    virtual BOOL SendSongPosition(int16_t port, int position);
    virtual BOOL SendRealTime(int16_t port, BYTE byte);
    // The thru patch of the preferences to the thru port and channel.
    virtual BOOL SendCurrentPatch();
    // Any message of 1 to 249 bytes; FALSE, sending nothing, for a longer one.
    virtual BOOL SendBytes(int16_t port, const BYTE* bytes, int count);
    // A patch code {0xFF, bank MSB, bank LSB, program}, or a list of {status, data1[, data2], delay} entries ended
    // by a delay of 255 (other delays are waited out in sixtieths of a second).
    virtual BOOL SendPatchSequence(int16_t port, int channel, const BYTE* bytes);
    // TRUE without sending when the patch has nothing to send.
    virtual BOOL SelectPatch(int16_t port, int channel, int32_t patch, BOOL forceBank);
    // Meaningful only where the messages are written to a file.
    virtual BOOL SendKeySignature(int16_t port, int key);
    // Tempo in beats per minute, 10 to 500 (others are brought into that range): a tempo event to the first output
    // port at the current tick, or, without a usable first output, straight to the clock; the player's tempo on
    // success.
    virtual BOOL SetTempo(int bpm);
    // Sends the message bytes of a message record (length - 6 of them) as one message.
    virtual BOOL SendSysEx(int16_t port, const BYTE* record);
    virtual BOOL StartTimer();
    virtual void StopTimer();
    virtual void OnHookA() {}
    virtual void OnHookB() {}
    virtual int QueryHook() { return 0; }
    // Builds the device arrays and the master device table; the number of devices, 0 when memory runs out.
    virtual int OpenDevices();
    virtual void OnHookC() {}
    virtual int16_t MapPort(int16_t port) { return port; }
    // Restarts the inputs of the input port table (start and polling), the others stopped. Asked, it first runs
    // the installed ports dialog and does nothing more when the user cancels it (or when none is installed).
    virtual void ResetDevices(BOOL askUser);
    // Needs the instrument name manager, which is not part of the program yet: does nothing.
    virtual void AssignInstruments();
    virtual void OnHookD(int, int) {}

    /// Clock and recording
    // Flushes the active record queue and starts the clock; nothing while closed.
    BOOL StartPlayback();
    // Stops the clock, silences the click and rewinds the player; nothing while closed.
    void StopPlayback();
    void SetCountIn(int ticks);
    // One timer tick: runs the engine to the sync clock's position plus the look-ahead.
    void OnTimerTick();
    // Runs engine ticks until the current tick reaches the target (or the player's send fails).
    void RunTicks(int32_t target);
    // Ticks run ahead of the clock: 240 up to 120 beats per minute, 480 above.
    static int LookAhead(int bpm) { return bpm < 121 ? 240 : 480; }
    // The multimedia timer period for the device's minimum period.
    static UINT TimerPeriodFor(UINT minimum) { return minimum <= 100 ? 100 : minimum; }
    // Song time of the clock's position: the count-in taken off, from the play start, never below 0.
    int32_t GetSongTime() const;
    BOOL IsInputPort(int16_t port) const;
    // Hands the thru settings of the preferences to the driver for every input port.
    void ApplyMidiThruSettings();

    /// State
    BOOL IsOpen() const { return m_open; }
    BOOL IsInputSuspended() const { return m_inputSuspended; }
    void SetInputCapture(BOOL on) { m_inputCapture = on; }
    BOOL IsInputCapture() const { return m_inputCapture; }
    BOOL IsClickOn() const { return m_clickOn; }
    int GetCountIn() const { return m_countIn; }
    int32_t GetCurrentTick() const { return m_currentTick.load(); }
    // The player's tempo, or the last one set while no player is installed.
    int GetTempo() const;
    UINT GetTimerPeriod() const { return m_timerPeriod; }

private:
    // Sends through the driver at the current tick (or at once), the delta and the driver call under one lock, so
    // every port's messages reach the driver in the order of their ticks.
    template <class Put> BOOL PutTimed(int16_t port, bool timed, Put put);
    BOOL SendShortMessage(int16_t port, std::initializer_list<BYTE> bytes);
    void SetRecordTimeBase(int32_t ticks);

    BOOL m_open { FALSE };
    BOOL m_inputSuspended { FALSE };
    BOOL m_inputCapture { FALSE };
    BOOL m_clickOn { FALSE };
    int m_countIn { 0 };
    int16_t m_startMeasure { 0 };
    int32_t m_playStartTime { 0 };
    UINT m_timerMinPeriod { 0 };
    UINT m_timerPeriod { 0 };
    bool m_periodBegun { false };
    int16_t m_tempo { 120 }; // the tempo while no player is installed
    std::atomic<int32_t> m_currentTick { 0 };
};

/// The engine behind one replaceable pointer
CMidi* GetMidi();
// Puts another engine (or null) in place; answers the one that was there.
CMidi* SetMidi(CMidi* midi);

// Gives the record queue its ring, creates and opens the engine and starts the scheduler thread; FALSE when the
// engine does not open. Devices are not needed.
BOOL OpenMidiEngine();
// Stops the clock, closes the sync clock and every device (inputs' polling removed first), empties the port tables
// and deletes the engine.
void CloseMidiEngine();

// The MIDI Ports dialog as ResetDevices (TRUE) runs it: TRUE when the user cancelled. The interface installs it.
using PortsDialogRunner = std::function<BOOL()>;
PortsDialogRunner SetPortsDialogRunner(PortsDialogRunner runner);

/// Engine-wide state
// Whether the clock runs (many menu states read it).
BOOL IsMidiPlaying();
CMidiSync* GetMidiSync();
int MidiOutDeviceCount();
CMidiOut* MidiOutDevice(int index);
int MidiInDeviceCount();
CMidiIn* MidiInDevice(int index);
// The program's record queue (16000 bytes once the engine opens).
CQueue& GetRecordQueue();
// The queue that receives recorded events. A swap waits for a running RecordEvent to finish, so the queue swapped
// out is no longer in use when this returns; answers the previous queue.
CQueue* SetActiveRecordQueue(CQueue* queue);
CQueue* GetActiveRecordQueue();
// The chord played into the active queue (as CQueue::CaptureChord answers it); 0 when no queue is active.
int CaptureActiveChord(BYTE chord[16][4]);
