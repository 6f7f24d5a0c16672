/*
 * Maps window handles to their records and thread ids to message queues, with one mutex guarding
 * both maps. The lookups take that mutex themselves, and it is not recursive, so code holding
 * TableLock() must work on Table() directly instead of calling them. A thread's queue enters the
 * map on its first CurrentQueuePtr() call and is found by other threads through FindThreadQueue().
 */
#include "platform/win/WindowTable.h"

#include <algorithm>
#include <atomic>

#include "platform/kernel/Kernel.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace winimpl {
namespace {
std::mutex g_tableLock;
std::map<uintptr_t, std::unique_ptr<WindowRecord>> g_table;
std::map<DWORD, std::shared_ptr<ThreadQueue>> g_queues;
// Caches the thread's own queue, so only the first request takes the lock.
thread_local std::shared_ptr<ThreadQueue> t_queue;
} // namespace

// Kept apart from the lookups so that creation and destruction stay in one place (Window.cpp).
std::mutex& TableLock()
{
    return g_tableLock;
}
std::map<uintptr_t, std::unique_ptr<WindowRecord>>& Table()
{
    return g_table;
}

WindowRecord* Find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_tableLock);
    auto it = g_table.find(reinterpret_cast<uintptr_t>(hwnd));
    // The raw pointer outlives the guard and is valid only while the record stays in the table.
    return it == g_table.end() ? nullptr : it->second.get();
}

WindowRecord* FindOwn(HWND hwnd)
{
    WindowRecord* w = Find(hwnd);
    if (!w || w->queue->threadId != GetCurrentThreadId())
        return nullptr;
    return w;
}

// The shared pointer is copied under the lock, so the queue stays alive even if the window's
// record goes.
std::shared_ptr<ThreadQueue> FindQueueOf(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_tableLock);
    auto it = g_table.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == g_table.end() ? nullptr : it->second->queue;
}

std::shared_ptr<ThreadQueue> CurrentQueuePtr()
{
    if (!t_queue) {
        DWORD id = GetCurrentThreadId();
        std::lock_guard<std::mutex> guard(g_tableLock);
        // For a new id, operator[] inserts an empty pointer, filled before the lock is released.
        auto& slot = g_queues[id];
        if (!slot)
            slot = std::make_shared<ThreadQueue>(id);
        t_queue = slot;
    }
    return t_queue;
}

ThreadQueue& CurrentQueue()
{
    return *CurrentQueuePtr();
}

std::shared_ptr<ThreadQueue> FindThreadQueue(DWORD threadId)
{
    std::lock_guard<std::mutex> guard(g_tableLock);
    auto it = g_queues.find(threadId);
    return it == g_queues.end() ? nullptr : it->second;
}

std::vector<HWND> AllWindows()
{
    std::lock_guard<std::mutex> guard(g_tableLock);
    std::vector<HWND> all;
    all.reserve(g_table.size());
    // Map keys ascend and handles are serial numbers, which gives creation order.
    for (auto& [key, record] : g_table)
        all.push_back(record->handle);
    return all;
}

} // namespace winimpl
