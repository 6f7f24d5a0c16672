#pragma once
// The hooks set from editing and the MIDI engine, with the calls `ConnectFloors` makes, in its order: the items'
// drag tasks, and the model's sends, ports, patch names and play position. A test program that stands on the MIDI
// floor or the libraries' sets them at its start; the hooks of the floors above stay unset and answer as their
// missing pieces would.
#include "edit/ConnectEditing.h"
#include "midi/MidiSendLink.h"
#include "midi/OutputPortsLink.h"
#include "midi/PatchNamingLink.h"
#include "midi/PlaybackControlLink.h"

inline void ConnectFloorsThroughMidi()
{
    ConnectEditing();
    ConnectMidiSend();
    ConnectOutputPorts();
    ConnectPatchNaming();
    ConnectPlaybackControl();
}
