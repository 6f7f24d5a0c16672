// Entry point of the libraries' test program: the hooks of editing, the engine and the libraries are set as the
// program sets them, in its order; nothing of the floors above is linked to set the rest.
#include "InstrMgr/BankNamingLink.h"
#include "InstrMgr/ChordSymbolArtLink.h"
#include "InstrMgr/ConnectInstrumentLinks.h"
#include "InstrMgr/DrumPlacementLink.h"
#include "InstrMgr/InstrumentManagerLinks.h"
#include "InstrMgr/InstrumentOutputLink.h"
#include "tests/support/MidiFloorHooks.h"
#include "tests/support/TestRun.h"

int main(int argc, char** argv)
{
    ConnectFloorsThroughMidi();
    ConnectBankNaming();
    ConnectDrumPlacement();
    ConnectChordSymbolArt();
    ConnectInstrumentManager();
    ConnectInstrumentOutput();
    ConnectInstrumentLinks();
    return RunTestsHeadless(argc, argv);
}
