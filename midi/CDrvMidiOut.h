#pragma once
// One output device of the MIDI driver: opens it (timed by the sync clock when one is set), resets and closes it,
// and keeps its handle and description.

#include "midi/CDrvMidiSync.h"
#include "platform/midi/MidiDriver.h"

class CDrvMidiOut {
public:
    CDrvMidiOut() = default;
    virtual ~CDrvMidiOut();
    CDrvMidiOut(const CDrvMidiOut&) = delete;
    CDrvMidiOut& operator=(const CDrvMidiOut&) = delete;

    void Create(HWND parent) { m_parent = parent; }
    void SetSync(CDrvMidiSync* sync) { m_sync = sync; }
    // Fills the description of the device; nonzero when the device exists.
    BOOL GetDescription(WORD index);
    // Fills the description and opens the device unless it is open already; TRUE while open.
    BOOL Open(WORD index, DWORD flags);
    void Reset();
    virtual void Close();
    DWORD GetHandle() const { return m_handle; }
    BOOL IsOpen() const { return m_open; }
    WORD GetIndex() const { return m_index; }
    const char* GetDescriptionText() const { return m_description; }

    // Notification hooks of the driver; empty here.
    virtual BOOL OnMidiData() { return TRUE; }
    virtual void OnNotify() {}

private:
    DWORD m_handle { 0 };
    DWORD m_flags { 0 };
    WORD m_index { 0 };
    BOOL m_open { FALSE };
    char m_description[MIDI_DESCRIPTION_SIZE] {};
    HWND m_parent { nullptr };
    CDrvMidiSync* m_sync { nullptr };
};
