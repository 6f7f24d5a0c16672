#pragma once
// What an input and an output device of the MIDI driver share: the parent window, the sync clock that stamps or
// times it, its description, and the open/close bookkeeping of its handle. Each kind names its driver calls.

#include "midi/CDrvMidiSync.h"
#include "platform/midi/MidiDriver.h"

class CDrvMidiDevice {
public:
    virtual ~CDrvMidiDevice() = default;
    CDrvMidiDevice(const CDrvMidiDevice&) = delete;
    CDrvMidiDevice& operator=(const CDrvMidiDevice&) = delete;

    void Create(HWND parent) { m_parent = parent; }
    void SetSync(CDrvMidiSync* sync) { m_sync = sync; }
    // Fills the description of the device; nonzero when the device exists.
    BOOL GetDescription(WORD index);
    // Fills the description and opens the device unless it is open already; TRUE while open.
    BOOL Open(WORD index, DWORD flags);
    // Quiets the device as its kind does, then closes it.
    virtual void Close() = 0;
    DWORD GetHandle() const { return m_handle; }
    BOOL IsOpen() const { return m_open; }
    WORD GetIndex() const { return m_index; }
    const char* GetDescriptionText() const { return m_description; }

    // Notification hook of the driver; empty here.
    virtual void OnNotify() {}

protected:
    // The driver calls of one device kind.
    struct DriverCalls {
        BOOL (*describe)(DWORD index, char* text);
        DWORD (*open)(HWND window, DWORD index, DWORD sync, DWORD flags);
        int (*close)(DWORD handle);
    };

    explicit CDrvMidiDevice(const DriverCalls& calls) : m_calls(calls) {}
    // Closes the handle when open and forgets it.
    void CloseHandle();

private:
    DriverCalls m_calls;
    DWORD m_handle { 0 };
    DWORD m_flags { 0 };
    WORD m_index { 0 };
    BOOL m_open { FALSE };
    char m_description[MIDI_DESCRIPTION_SIZE] {};
    HWND m_parent { nullptr };
    CDrvMidiSync* m_sync { nullptr };
};
