#pragma once
// A glissando is a straight or wavy line from a head of one note to a head of a later note;
// it has no fields of its own.

#include "items/CTieType.h"

class CGlissando : public CTieType {
public:
    CGlissando();
};
