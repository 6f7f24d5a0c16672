#pragma once
// One input device of the MIDI driver: opens it (stamped by the sync clock when one is set), starts, stops and
// closes it, reads what it received, and keeps its handle and description.

#include "midi/CDrvMidiSync.h"
#include "platform/midi/MidiDriver.h"

class CDrvMidiIn {
public:
    CDrvMidiIn() = default;
    virtual ~CDrvMidiIn();
    CDrvMidiIn(const CDrvMidiIn&) = delete;
    CDrvMidiIn& operator=(const CDrvMidiIn&) = delete;

    void Create(HWND parent) { m_parent = parent; }
    void SetSync(CDrvMidiSync* sync) { m_sync = sync; }
    // Fills the description of the device; nonzero when the device exists.
    BOOL GetDescription(WORD index);
    // Fills the description and opens the device unless it is open already; TRUE while open.
    BOOL Open(WORD index, DWORD flags);
    void Start();
    void Stop();
    // Stops, then closes.
    virtual void Close();
    // The next received event; FALSE when none is waiting or the device is closed.
    BOOL GetMidiIn(MIDIEVENT* event);
    DWORD GetHandle() const { return m_handle; }
    BOOL IsOpen() const { return m_open; }
    BOOL IsStarted() const { return m_started; }
    WORD GetIndex() const { return m_index; }
    const char* GetDescriptionText() const { return m_description; }

    // One received event; the base takes it and does nothing.
    virtual BOOL OnMidiData(MIDIEVENT& event);
    virtual void OnNotify() {}

private:
    DWORD m_handle { 0 };
    DWORD m_flags { 0 };
    WORD m_index { 0 };
    BOOL m_open { FALSE };
    char m_description[MIDI_DESCRIPTION_SIZE] {};
    HWND m_parent { nullptr };
    CDrvMidiSync* m_sync { nullptr };
    BOOL m_started { FALSE };
};
