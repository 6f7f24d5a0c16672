/*
 * Supplies the input device's driver calls and ties starting, stopping and reading to an open
 * handle.
 */
#include "midi/CDrvMidiIn.h"

CDrvMidiIn::CDrvMidiIn() : CDrvMidiDevice({ _GetMidiInDescription, _OpenMidiIn, _CloseMidiIn }) {}

CDrvMidiIn::~CDrvMidiIn()
{
    CDrvMidiIn::Close();
}

void CDrvMidiIn::Start()
{
    if (!IsOpen())
        return;
    m_started = TRUE;
    _StartMidiIn(GetHandle());
}

void CDrvMidiIn::Stop()
{
    if (!IsOpen())
        return;
    m_started = FALSE;
    _StopMidiIn(GetHandle());
}

void CDrvMidiIn::Close()
{
    // Stop needs the handle that CloseHandle forgets, so it has to come first.
    Stop();
    CloseHandle();
}

BOOL CDrvMidiIn::GetMidiIn(MIDIEVENT* event)
{
    return IsOpen() ? _GetMidiIn(GetHandle(), event) : FALSE;
}

BOOL CDrvMidiIn::OnMidiData(MIDIEVENT&)
{
    return TRUE;
}
