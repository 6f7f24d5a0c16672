#pragma once
// The driver's sync clock: opens it once, starts, stops and closes it, and sets its resolution and tempo. The clock
// times every scheduled output and stamps input.

#include <atomic>

#include "platform/core/WinTypes.h"

class CDrvMidiSync {
public:
    CDrvMidiSync() = default;
    virtual ~CDrvMidiSync();
    CDrvMidiSync(const CDrvMidiSync&) = delete;
    CDrvMidiSync& operator=(const CDrvMidiSync&) = delete;

    // Stores the window the driver may tell of events (the driver of this program tells nothing).
    void Create(HWND parent) { m_parent = parent; }
    // Opens the clock once with the two arguments; TRUE while open.
    BOOL Open(WORD first, WORD second);
    void Start();
    void Stop();
    void Close();
    BOOL SetTempo(DWORD microsecondsPerQuarter);
    BOOL SetResolution(DWORD ticksPerQuarter);
    // Ticks since the clock started.
    DWORD GetPosition() const;
    BOOL IsRunning() const { return m_running.load() ? TRUE : FALSE; }
    BOOL IsOpen() const { return m_open; }
    DWORD GetHandle() const { return m_handle; }

    // Notification hooks of the driver; empty here.
    virtual BOOL OnMidiData() { return TRUE; }
    virtual void OnSyncNotify() {}

private:
    DWORD m_handle { 0 };
    BOOL m_open { FALSE };
    WORD m_first { 0 };
    WORD m_second { 0 };
    HWND m_parent { nullptr };
    std::atomic<bool> m_running { false };
};

// Driver handles of 32 and less mean the open failed.
constexpr DWORD kLastFailedHandle = 32;
