#pragma once
// A tie joins a note head to the head of the same pitch on the next note;
// its curvature gives its direction.

#include "items/CTieType.h"

class CTie : public CTieType {
public:
    CTie();
    // A tie bends upward when its curvature is 0 or more.
    BOOL IsUpward() override { return LoadI16(Rec() + TieRecord::kCurvature) >= 0; }
};
