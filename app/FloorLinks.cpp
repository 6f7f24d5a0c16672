#include "app/FloorLinks.h"

#include "app/TransportBarLinks.h"

void ConnectFloors()
{
    ConnectTransportBar();
}
