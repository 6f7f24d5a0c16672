#pragma once
// The lowest memory layer: heap allocation that answers null when memory runs out, and the movable
// global-memory blocks that record arrays and buffers keep their bytes in. A block's address is valid
// only until the block is next resized; take it afresh after every resize.

#include <cstddef>

#include "platform/core/WinTypes.h"
#include "platform/mem/GlobalMemory.h"

// n bytes of heap memory, null when memory runs out (the platform's fault injector can make it fail).
void* AllocMem(size_t n);
// The same, zero-filled when the allocation succeeded.
void* AllocMemZeroed(size_t n);
// Releases memory from AllocMem or AllocMemZeroed; null is ignored.
void FreeMem(void* p);

// A movable block of n bytes; null when memory runs out.
HGLOBAL AllocGlobalBlock(SIZE_T n);
// Resizes *block to n bytes (movable); answers 0, or 100 when memory runs out, leaving *block as it was.
WORD ReAllocGlobalBlock(HGLOBAL* block, SIZE_T n);
// Releases the block and its bytes, whatever its lock count; the caller clears its handle afterwards.
// Owners discard a block only when they are done with it, so nothing of it is kept.
void DiscardGlobalBlock(HGLOBAL block);
LPVOID LockGlobalBlock(HGLOBAL block);
BOOL UnlockGlobalBlock(HGLOBAL block);
SIZE_T GetGlobalBlockSize(HGLOBAL block);
// The block's address without keeping a lock; owners keep their blocks locked, so it stays valid until
// the next resize.
inline LPVOID GetGlobalBlockPtr(HGLOBAL block) { return GlobalAddress(block); }
