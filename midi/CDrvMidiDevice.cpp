/*
 * Keeps the open and close bookkeeping shared by input and output devices, reaching the driver
 * through the calls each kind supplies.
 */
#include "midi/CDrvMidiDevice.h"

BOOL CDrvMidiDevice::GetDescription(WORD index)
{
    return m_calls.describe(index, m_description);
}

BOOL CDrvMidiDevice::Open(WORD index, DWORD flags)
{
    GetDescription(index);
    const DWORD sync = m_sync ? m_sync->GetHandle() : 0;
    if (!m_open) {
        m_flags = flags;
        m_index = index;
        const DWORD handle = m_calls.open(m_parent, index, sync, flags);
        // Handles up to 32 report failure, so the device stays closed and a later Open tries
        // again.
        if (handle <= kLastFailedHandle) {
            m_handle = 0;
        } else {
            m_handle = handle;
            m_open = TRUE;
        }
    }
    return m_open;
}

void CDrvMidiDevice::CloseHandle()
{
    if (m_open)
        m_calls.close(m_handle);
    m_handle = 0;
    m_open = FALSE;
}
