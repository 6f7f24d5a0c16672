#include "app/FloorLinks.h"

#include "InstrMgr/InstrumentManagerLinks.h"
#include "app/TransportBarLinks.h"

void ConnectFloors()
{
    ConnectInstrumentManager();
    ConnectTransportBar();
}
