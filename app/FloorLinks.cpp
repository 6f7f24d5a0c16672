#include "app/FloorLinks.h"

#include "InstrMgr/InstrumentManagerLinks.h"
#include "app/TransportBarLinks.h"
#include "midi/PatchNameLinks.h"

void ConnectFloors()
{
    ConnectInstrumentManager();
    ConnectPatchNames();
    ConnectTransportBar();
}
