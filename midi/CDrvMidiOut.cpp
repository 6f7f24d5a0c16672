#include "midi/CDrvMidiOut.h"

CDrvMidiOut::~CDrvMidiOut()
{
    CDrvMidiOut::Close();
}

BOOL CDrvMidiOut::GetDescription(WORD index)
{
    return _GetMidiOutDescription(index, m_description);
}

BOOL CDrvMidiOut::Open(WORD index, DWORD flags)
{
    GetDescription(index);
    const DWORD sync = m_sync ? m_sync->GetHandle() : 0;
    if (!m_open) {
        m_flags = flags;
        m_index = index;
        const DWORD handle = _OpenMidiOut(m_parent, index, sync, flags);
        if (handle <= kLastFailedHandle) {
            m_handle = 0;
        } else {
            m_handle = handle;
            m_open = TRUE;
        }
    }
    return m_open;
}

void CDrvMidiOut::Reset()
{
    if (m_open)
        _ResetMidiOut(m_handle);
}

void CDrvMidiOut::Close()
{
    if (m_open) {
        Reset();
        _CloseMidiOut(m_handle);
    }
    m_handle = 0;
    m_open = FALSE;
}
