#include "foundation/Ticks.h"

#include <atomic>
#include <cstdint>

#include "platform/kernel/Kernel.h"

namespace {

// The last millisecond count read (low word) and how often it has wrapped (high word), so the 60 Hz clock
// is taken from the full count: 2^32 ms is no whole number of sixtieths.
std::atomic<uint64_t> g_clockState { 0 };

uint64_t FullMilliseconds()
{
    const DWORD now = GetTickCount();
    uint64_t state = g_clockState.load();
    uint64_t next;
    do {
        const DWORD last = static_cast<DWORD>(state);
        uint64_t wraps = state >> 32;
        // A step forward that passes 2^32 is a wrap; a step back (a clock set back by a test) is not.
        const DWORD forward = now - last;
        if (forward < 0x80000000u && now < last)
            ++wraps;
        next = (wraps << 32) | now;
    } while (!g_clockState.compare_exchange_weak(state, next));
    return next;
}

} // namespace

DWORD GetTicks60()
{
    return static_cast<DWORD>(FullMilliseconds() * 60 / 1000);
}

void WaitTicks(int n)
{
    if (n <= 0)
        return;
    // Counted on the full clock, so the wait ends on the exact millisecond the tick is reached.
    const uint64_t target = FullMilliseconds() * 60 / 1000 + static_cast<uint64_t>(n);
    const uint64_t targetMs = (target * 1000 + 59) / 60;
    for (;;) {
        const uint64_t now = FullMilliseconds();
        if (now >= targetMs)
            return;
        const uint64_t wait = targetMs - now;
        Sleep(static_cast<DWORD>(wait < 0x7FFFFFFFu ? wait : 0x7FFFFFFFu));
    }
}
