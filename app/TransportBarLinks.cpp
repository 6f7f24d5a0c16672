/*
 * Routes transport display codes to the transport bar's Refresh.
 */
#include "app/TransportBarLinks.h"

#include "app/CTransport.h"
#include "midi/EngineLinks.h"

void ConnectTransportBar()
{
    SetTransportDisplay([](unsigned code) { TheTransport().Refresh(code); });
}
