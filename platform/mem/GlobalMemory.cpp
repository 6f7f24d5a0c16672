#include "platform/mem/GlobalMemory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
std::mutex g_faultLock;
int g_faultSkip = 0;
int g_faultCount = 0;
std::atomic<int> g_liveBlocks { 0 };
thread_local int t_faultHolds = 0;

// Storage is never a null pointer, so a locked 0-byte block still has an address.
unsigned char* AllocateStorage(SIZE_T bytes, bool zero)
{
    void* p = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    return static_cast<unsigned char*>(p);
}
} // namespace

void SetAllocFailure(int skip, int count)
{
    std::lock_guard<std::mutex> lock(g_faultLock);
    g_faultSkip = skip;
    g_faultCount = count;
}

void HoldAllocFailure(bool hold)
{
    t_faultHolds += hold ? 1 : -1;
}

bool AllocShouldFail()
{
    if (t_faultHolds > 0)
        return false;
    std::lock_guard<std::mutex> lock(g_faultLock);
    if (g_faultCount <= 0)
        return false;
    if (g_faultSkip > 0) {
        --g_faultSkip;
        return false;
    }
    --g_faultCount;
    return true;
}

void KeepFreedHeapMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#if !defined(__SANITIZE_ADDRESS__) && defined(MADV_POPULATE_WRITE)
    // Every run fills at least this much heap, a page fault (a trip into the kernel) at a time; mapped in one call
    // it saves those trips (a short print faulted some 350 heap pages one by one). Freed at once, it stays the
    // heap's top for reuse. The sanitizers' allocator keeps no such top.
    constexpr size_t kFirstHeap = 2 * 1024 * 1024;
    if (auto* block = static_cast<unsigned char*>(std::malloc(kFirstHeap))) {
        constexpr uintptr_t kPage = 4096;
        const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
        const uintptr_t last = (reinterpret_cast<uintptr_t>(block) + kFirstHeap) & ~(kPage - 1);
        // Older kernels refuse the advice; the pages then come in as they are touched.
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
        std::free(block);
    }
#endif
}

int GlobalBlockCount() { return g_liveBlocks.load(); }

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (AllocShouldFail())
        return nullptr;
    auto* block = new (std::nothrow) GlobalBlock;
    if (!block)
        return nullptr;
    block->data = AllocateStorage(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!block->data) {
        delete block;
        return nullptr;
    }
    block->size = bytes;
    ++g_liveBlocks;
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags)
{
    if (!block || AllocShouldFail())
        return nullptr;
    auto* data = static_cast<unsigned char*>(std::realloc(block->data, bytes ? bytes : 1));
    if (!data)
        return nullptr;
    if ((flags & GMEM_ZEROINIT) && bytes > block->size)
        std::memset(data + block->size, 0, bytes - block->size);
    block->data = data;
    block->size = bytes;
    return block;
}

LPVOID GlobalLock(HGLOBAL block)
{
    if (!block)
        return nullptr;
    ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL block)
{
    if (!block || block->locks <= 0)
        return FALSE;
    --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL block) { return block ? block->size : 0; }

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (!block)
        return nullptr;
    std::free(block->data);
    delete block;
    --g_liveBlocks;
    return nullptr;
}
