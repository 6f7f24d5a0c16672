#pragma once
// Movable global-memory blocks. A handle names a block for its whole life: resizing may move the bytes,
// so an address from GlobalLock is valid only until the next GlobalReAlloc of that handle.

#include "platform/core/WinTypes.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null when memory runs out (or when a test made the allocation fail).
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Answers the same handle on success, null on failure with the block unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// The block's address (a valid, non-null address even for 0 bytes), counting one lock; null for a null handle.
LPVOID GlobalLock(HGLOBAL block);
// What a handle names. Its address is read inline by the record walks, which ask for it at every step.
struct GlobalBlock {
    unsigned char* data { nullptr };
    SIZE_T size { 0 };
    int locks { 0 };
    // The bytes held, at least `size`: a block that grows keeps some room ahead, so one that grows a record at a
    // time (a measure's items as a file is read) is not copied at every step.
    SIZE_T capacity { 0 };
};

// The block's address as GlobalLock answers it, counting no lock: for reads that lock and unlock at once.
inline LPVOID GlobalAddress(HGLOBAL block) { return block ? block->data : nullptr; }
// Drops one lock; answers TRUE while locks remain.
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Frees the block; answers null on success.
HGLOBAL GlobalFree(HGLOBAL block);

// Freed heap memory is kept for reuse, and blocks up to tens of megabytes come from the heap: without this every
// large buffer freed and made again (a page's drawing, a compressed stream) is handed back to the system and
// faulted in afresh. The heap's first megabytes are mapped in one step. Called once at the program's start.
void KeepFreedHeapMemory();

// Test support: the next `count` allocations or reallocations (global blocks and AllocMem) after `skip`
// successful ones fail as if memory had run out. Reset with SetAllocFailure(0, 0).
void SetAllocFailure(int skip, int count);
// TRUE when the fault injector says this allocation fails (used by the platform's allocators).
bool AllocShouldFail();
// Test support: while held (calls nest) on this thread, allocations neither fail nor count against the injector's
// skip: bookkeeping that is no part of the operation a test makes fail (the edit framework's look at what a task
// changed) cannot take the failure meant for that operation.
void HoldAllocFailure(bool hold);
// Number of live global blocks, for leak checks in tests.
int GlobalBlockCount();
