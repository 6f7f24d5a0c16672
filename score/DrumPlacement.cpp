/*
 * Forwards drum key look-ups to the installed function; with none, answers false and leaves the
 * placement untouched.
 */
#include "score/DrumPlacement.h"

#include <utility>

namespace {
DrumPlacementLookup g_lookup;
} // namespace

void SetDrumPlacementLookup(DrumPlacementLookup lookup)
{
    g_lookup = std::move(lookup);
}

bool LookupDrumPlacement(int key, DrumPlacement* placement)
{
    return g_lookup ? g_lookup(key, placement) : false;
}
