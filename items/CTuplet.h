#pragma once
// A tuplet item is the bracket or curve and the number over the members of a tuplet;
// the members carry its musical effect.

#include "items/CTieType.h"

class CTuplet : public CTieType {
public:
    CTuplet();
    // The bracket height's sign is the tuplet's direction.
    BOOL IsUpward() override { return LoadI16(Rec() + TupletRecord::kHeight) >= 0; }
    BYTE GetFirstNumber() const { return LoadU8(Rec() + TupletRecord::kFirstNumber); }
    BYTE GetSecondNumber() const { return LoadU8(Rec() + TupletRecord::kSecondNumber); }
};
