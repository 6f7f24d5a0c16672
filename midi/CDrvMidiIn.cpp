#include "midi/CDrvMidiIn.h"

CDrvMidiIn::~CDrvMidiIn()
{
    CDrvMidiIn::Close();
}

BOOL CDrvMidiIn::GetDescription(WORD index)
{
    return _GetMidiInDescription(index, m_description);
}

BOOL CDrvMidiIn::Open(WORD index, DWORD flags)
{
    GetDescription(index);
    const DWORD sync = m_sync ? m_sync->GetHandle() : 0;
    if (!m_open) {
        m_flags = flags;
        m_index = index;
        const DWORD handle = _OpenMidiIn(m_parent, index, sync, flags);
        if (handle <= kLastFailedHandle) {
            m_handle = 0;
        } else {
            m_handle = handle;
            m_open = TRUE;
        }
    }
    return m_open;
}

void CDrvMidiIn::Start()
{
    if (!m_open)
        return;
    m_started = TRUE;
    _StartMidiIn(m_handle);
}

void CDrvMidiIn::Stop()
{
    if (!m_open)
        return;
    m_started = FALSE;
    _StopMidiIn(m_handle);
}

void CDrvMidiIn::Close()
{
    if (m_open) {
        Stop();
        _CloseMidiIn(m_handle);
    }
    m_handle = 0;
    m_open = FALSE;
}

BOOL CDrvMidiIn::GetMidiIn(MIDIEVENT* event)
{
    return m_open ? _GetMidiIn(m_handle, event) : FALSE;
}

BOOL CDrvMidiIn::OnMidiData(MIDIEVENT&)
{
    return TRUE;
}
