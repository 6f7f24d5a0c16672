/*
 * Installs a lookup that copies a drum's staff position and head from the current drum library,
 * answering false with the placement untouched when there is no library or the drum isn't in use.
 */
#include "InstrMgr/DrumPlacementLink.h"

#include "InstrMgr/CDrumLib.h"
#include "score/DrumPlacement.h"

void ConnectDrumPlacement()
{
    SetDrumPlacementLookup([](int key, DrumPlacement* placement) {
        const CDrumLib* drums = GetDrumLibrary();
        if (drums == nullptr) {
            return false;
        }
        const DrumInfo drum = drums->GetDrumInfo(key);
        if (!drum.inUse) {
            return false;
        }
        placement->position = drum.position;
        placement->head = drum.head;
        return true;
    });
}
