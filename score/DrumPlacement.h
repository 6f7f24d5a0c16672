#pragma once
// Where the drum map library puts a drum key on a percussion staff, so that a track's map takes a drum it meets
// where the library has it. The instrument manager installs the look-up; until it does no key is placed.

#include <functional>

struct DrumPlacement {
    int position { 0 }; // staff position, -10 to 10
    int head { 0 };     // notehead shape, 0 to 15
};

// The library's placement of a key it has in use; false for any other key, or while there is no library.
using DrumPlacementLookup = std::function<bool(int key, DrumPlacement* placement)>;
void SetDrumPlacementLookup(DrumPlacementLookup lookup);
bool LookupDrumPlacement(int key, DrumPlacement* placement);
