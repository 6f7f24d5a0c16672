/*
 * Gathers the set-up of links between parts of the program into one call, ConnectFloors, which
 * runs the connect functions in a fixed order. No result is checked here, so a failing link goes
 * unnoticed by the caller.
 */
#include "app/FloorLinks.h"

#include "InstrMgr/BankNamingLink.h"
#include "InstrMgr/ChordSymbolArtLink.h"
#include "InstrMgr/ConnectInstrumentLinks.h"
#include "InstrMgr/DrumPlacementLink.h"
#include "InstrMgr/InstrumentManagerLinks.h"
#include "app/TransportBarLinks.h"
#include "app/VoicePickersLink.h"
#include "edit/ConnectEditing.h"
#include "midi/MidiSendLink.h"
#include "midi/PatchNamingLink.h"
#include "midi/PlaybackControlLink.h"

void ConnectFloors()
{
    ConnectEditing();
    ConnectMidiSend();
    ConnectPatchNaming();
    ConnectPlaybackControl();
    ConnectBankNaming();
    ConnectDrumPlacement();
    ConnectChordSymbolArt();
    ConnectVoicePickers();
    ConnectInstrumentManager();
    ConnectTransportBar();
    ConnectInstrumentLinks();
}
