#include "platform/mem/GlobalMemory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {
std::mutex g_faultLock;
int g_faultSkip = 0;
int g_faultCount = 0;
std::atomic<int> g_liveBlocks { 0 };
thread_local int t_faultHolds = 0;

#if defined(__SANITIZE_ADDRESS__)
void MarkUsable(unsigned char* from, SIZE_T bytes)
{
    ASAN_UNPOISON_MEMORY_REGION(from, bytes);
}
void MarkUnusable(unsigned char* from, SIZE_T bytes)
{
    ASAN_POISON_MEMORY_REGION(from, bytes);
}
#else
void MarkUsable(unsigned char*, SIZE_T) {}
void MarkUnusable(unsigned char*, SIZE_T) {}
#endif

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
    block->capacity = bytes;
    ++g_liveBlocks;
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags)
{
    if (!block || AllocShouldFail())
        return nullptr;
    if (bytes > block->capacity || bytes < block->size) {
        // Growing, the block takes half as much again (up to a bound), so that a run of small growths copies it a
        // few times rather than at every step; shrinking gives the memory back as before.
        constexpr SIZE_T kMostRoom = 64 * 1024;
        const SIZE_T room = bytes > block->size ? bytes + std::min<SIZE_T>(bytes / 2, kMostRoom) : bytes;
        MarkUsable(block->data, block->capacity);
        auto* data = static_cast<unsigned char*>(std::realloc(block->data, room ? room : 1));
        if (!data) {
            MarkUnusable(block->data + block->size, block->capacity - block->size);
            return nullptr;
        }
        block->data = data;
        block->capacity = room;
    } else {
        MarkUsable(block->data + block->size, bytes - block->size);
    }
    // The room past the size is no part of the block: the sanitizers' build reports a touch there.
    MarkUnusable(block->data + bytes, block->capacity - bytes);
    if ((flags & GMEM_ZEROINIT) && bytes > block->size)
        std::memset(block->data + block->size, 0, bytes - block->size);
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
    MarkUsable(block->data, block->capacity);
    std::free(block->data);
    delete block;
    --g_liveBlocks;
    return nullptr;
}
