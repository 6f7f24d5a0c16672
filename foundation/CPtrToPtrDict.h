#pragma once
// CPtrToPtrDict maps pointers to pointers: a CDict keyed by pointer values read as signed numbers,
// one pair per key, for the lookup tables that relate one object to another.

#include "foundation/CDict.h"

class CPtrToPtrDict : public CDict<void*, void*> {
public:
    explicit CPtrToPtrDict(int growthStep = 16, int initialCount = 0);
    ~CPtrToPtrDict() override;
};
