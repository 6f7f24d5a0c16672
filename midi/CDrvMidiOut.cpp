/*
 * Supplies the output device's driver calls and resets the device before its handle is forgotten.
 */
#include "midi/CDrvMidiOut.h"

CDrvMidiOut::CDrvMidiOut() : CDrvMidiDevice({ _GetMidiOutDescription, _OpenMidiOut, _CloseMidiOut }) {}

CDrvMidiOut::~CDrvMidiOut()
{
    CDrvMidiOut::Close();
}

void CDrvMidiOut::Reset()
{
    if (IsOpen())
        _ResetMidiOut(GetHandle());
}

void CDrvMidiOut::Close()
{
    Reset();
    CloseHandle();
}
