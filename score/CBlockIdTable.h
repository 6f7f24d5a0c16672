#pragma once
// Records keep their movable blocks as 32-bit ids, the width the stored layouts give those fields; this table
// turns an id back into the block handle. Id 0 stands for no block.

#include "platform/core/WinTypes.h"
#include "score/ObjectIds.h"

using CBlockIdTable = CObjectIds<GlobalBlock>;
