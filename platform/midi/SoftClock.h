#pragma once
// A tick clock computed from the system tick count at a resolution and a tempo, with tempo changes that take
// effect when the clock reaches their tick. It follows the kernel's virtual clock in tests. Not locked: its owner
// guards it.

#include <cstdint>
#include <vector>

#include "platform/core/WinTypes.h"

class SoftClock {
public:
    void SetResolution(DWORD ticksPerQuarter);
    // Takes effect now, from the current position on.
    void SetTempo(DWORD microsecondsPerQuarter);
    // Takes effect when the clock reaches the tick (now, when it has passed it).
    void ScheduleTempo(int64_t tick, DWORD microsecondsPerQuarter);
    // Runs from 0; tempo changes still waiting are dropped.
    void Start();
    // Stands where it is; tempo changes still waiting are dropped.
    void Stop();
    bool IsRunning() const { return m_running; }
    int64_t Position();
    DWORD Tempo() const { return m_tempo; }

private:
    struct Change {
        int64_t tick;
        DWORD tempo;
    };
    // Time since the start in microseconds times the resolution, so positions and change points stay exact.
    int64_t ScaledNow() const;
    void ApplyDueChanges(int64_t scaledNow);

    DWORD m_resolution { 480 };
    DWORD m_tempo { 500000 };
    bool m_running { false };
    DWORD m_startMs { 0 };
    int64_t m_anchorScaled { 0 };
    int64_t m_anchorTick { 0 };
    int64_t m_stoppedAt { 0 };
    std::vector<Change> m_changes; // in tick order
};
