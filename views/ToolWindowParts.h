#pragma once
// The views' tool windows as shell parts: the piano-roll (Graphic) window, the track list and the chord palette.

#include "app/CShellPart.h"

// Adds the piano-roll window, the track list and the chord palette, in that order.
void AddToolWindowParts(CShellParts& parts);
