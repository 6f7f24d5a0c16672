/*
 * Wraps the handle of the driver's clock; while the clock is closed, its calls do nothing or
 * return a zero result.
 */
#include "midi/CDrvMidiSync.h"

#include "platform/midi/MidiDriver.h"

CDrvMidiSync::~CDrvMidiSync()
{
    Stop();
    Close();
}

BOOL CDrvMidiSync::Open(WORD first, WORD second)
{
    // A second Open keeps the running clock and ignores the new arguments.
    if (m_open)
        return TRUE;
    const DWORD handle = _OpenSync(first, m_parent, 0, second);
    if (handle <= kLastFailedHandle)
        return FALSE;
    m_handle = handle;
    m_open = TRUE;
    m_first = first;
    m_second = second;
    return TRUE;
}

void CDrvMidiSync::Start()
{
    if (!m_open)
        return;
    _StartSync(m_handle);
    m_running = true;
}

void CDrvMidiSync::Stop()
{
    if (!m_open)
        return;
    _StopSync(m_handle);
    m_running = false;
}

void CDrvMidiSync::Close()
{
    // The flags are cleared even when nothing was open, so a repeated Close does no harm.
    if (m_open)
        _CloseSync(m_handle);
    m_running = false;
    m_open = FALSE;
    m_handle = 0;
}

BOOL CDrvMidiSync::SetTempo(DWORD microsecondsPerQuarter)
{
    // The driver reports success as 0, which becomes TRUE here.
    return m_open && _SetTempo(m_handle, microsecondsPerQuarter) == 0 ? TRUE : FALSE;
}

BOOL CDrvMidiSync::SetResolution(DWORD ticksPerQuarter)
{
    return m_open && _SetResolution(m_handle, ticksPerQuarter) == 0 ? TRUE : FALSE;
}

DWORD CDrvMidiSync::GetPosition() const
{
    return m_open ? _GetPosition(m_handle, 0) : 0;
}
