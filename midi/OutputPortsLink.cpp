/*
 * Hands the model the address of the engine's port table.
 */
#include "midi/OutputPortsLink.h"

#include "midi/CMidiOutPorts.h"
#include "score/CDevices.h"

void ConnectOutputPorts()
{
    SetMidiOutPortTable(&MidiOutPortTable());
}
