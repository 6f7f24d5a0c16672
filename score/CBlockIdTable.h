#pragma once
// Records keep their movable blocks as 32-bit ids, the width the stored layouts give those fields; this table
// turns an id back into the block handle. Id 0 stands for no block.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CBlockIdTable {
public:
    // A new id for the block; 0 when the table cannot grow.
    static uint32_t Add(HGLOBAL block);
    // The block of an id; null for 0 or an id that is not in use.
    static HGLOBAL Get(uint32_t id);
    // Forgets the id (the block itself is the caller's to free).
    static void Remove(uint32_t id);
    // Ids in use, for leak checks in tests.
    static int CountInUse();
};
