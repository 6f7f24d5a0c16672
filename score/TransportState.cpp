/*
 * Keeps the state in an atomic, readable without taking the render lock.
 */
#include "score/TransportState.h"

#include <atomic>

namespace {
std::atomic<int16_t> g_state { kTransportStopped };
}

int16_t GetTransportState()
{
    return g_state.load();
}

void SetTransportState(int16_t state)
{
    g_state.store(state);
}

bool ScoreEditsAllowed()
{
    return g_state.load() == kTransportStopped;
}

std::recursive_mutex& ScoreRenderLock()
{
    // Recursive, so a thread already holding it can lock it again.
    static std::recursive_mutex lock;
    return lock;
}
