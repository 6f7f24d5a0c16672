/*
 * Passes heap requests to malloc and free and movable blocks to the Global calls, reporting
 * failure as null or an error code. The caller holds the handle from allocation to discard.
 */
#include "foundation/MemoryBlocks.h"

#include <cstdlib>
#include <cstring>

#include "foundation/ErrorCode.h"
#include "platform/mem/GlobalMemory.h"

void* AllocMem(size_t n)
{
    if (AllocShouldFail())
        return nullptr;
    // A request for 0 bytes still answers a distinct address, as the allocation operator does.
    return std::malloc(n ? n : 1);
}

void* AllocMemZeroed(size_t n)
{
    void* p = AllocMem(n);
    if (p)
        std::memset(p, 0, n);
    return p;
}

void FreeMem(void* p)
{
    std::free(p);
}

HGLOBAL AllocGlobalBlock(SIZE_T n)
{
    return GlobalAlloc(GMEM_MOVEABLE, n);
}

WORD ReAllocGlobalBlock(HGLOBAL* block, SIZE_T n)
{
    if (!block || !*block)
        return kErrOutOfMemory;
    // The answer goes into a local first: on failure the old block still exists, and overwriting
    // its handle with null would lose it.
    HGLOBAL resized = GlobalReAlloc(*block, n, GMEM_MOVEABLE);
    if (!resized)
        return kErrOutOfMemory;
    *block = resized;
    return kErrNone;
}

void DiscardGlobalBlock(HGLOBAL block)
{
    if (!block)
        return;
    // GlobalUnlock answers nonzero while locks remain, so a block locked twice takes two calls
    // before the free.
    while (GlobalUnlock(block)) {
    }
    GlobalFree(block);
}

LPVOID LockGlobalBlock(HGLOBAL block)
{
    return GlobalLock(block);
}

BOOL UnlockGlobalBlock(HGLOBAL block)
{
    return GlobalUnlock(block);
}

SIZE_T GetGlobalBlockSize(HGLOBAL block)
{
    return GlobalSize(block);
}
