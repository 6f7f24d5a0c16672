#include "app/FloorLinks.h"

#include "InstrMgr/ChordSymbolArtLink.h"

void ConnectFloors()
{
    ConnectChordSymbolArt();
}
