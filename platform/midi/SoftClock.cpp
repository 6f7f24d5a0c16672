/*
 * Derives the position from elapsed time instead of counting: an anchor pairs a tick with a scaled
 * time, and the ticks since then are the scaled time passed divided by the tempo. Changing the
 * tempo moves the anchor, so ticks already counted stay put. Position also applies due tempo
 * changes, so even reading it can alter state.
 */
#include "platform/midi/SoftClock.h"

#include <algorithm>

#include "platform/kernel/Kernel.h"

void SoftClock::SetResolution(DWORD ticksPerQuarter)
{
    if (ticksPerQuarter == 0)
        return;
    if (m_running) {
        // Keep the position: re-anchor at it under the new resolution.
        const int64_t position = Position();
        m_resolution = ticksPerQuarter;
        m_anchorTick = position;
        m_anchorScaled = ScaledNow();
        return;
    }
    m_resolution = ticksPerQuarter;
}

void SoftClock::SetTempo(DWORD microsecondsPerQuarter)
{
    if (microsecondsPerQuarter == 0)
        return;
    if (m_running) {
        const int64_t position = Position();
        // The anchor moves to the whole tick reached, keeping the part of a tick already run.
        m_anchorScaled += (position - m_anchorTick) * static_cast<int64_t>(m_tempo);
        m_anchorTick = position;
    }
    m_tempo = microsecondsPerQuarter;
}

void SoftClock::ScheduleTempo(int64_t tick, DWORD microsecondsPerQuarter)
{
    if (microsecondsPerQuarter == 0)
        return;
    if (!m_running || tick <= Position()) {
        SetTempo(microsecondsPerQuarter);
        return;
    }
    // Changes for the same tick go in after earlier ones, so the last one given wins.
    auto at = std::upper_bound(m_changes.begin(), m_changes.end(), tick,
                               [](int64_t t, const Change& c) { return t < c.tick; });
    m_changes.insert(at, Change { tick, microsecondsPerQuarter });
}

void SoftClock::Start()
{
    m_changes.clear();
    m_startMs = GetTickCount();
    m_anchorScaled = 0;
    m_anchorTick = 0;
    m_running = true;
}

void SoftClock::Stop()
{
    if (!m_running)
        return;
    // Read while still running, because Position answers m_stoppedAt once m_running is false.
    m_stoppedAt = Position();
    m_changes.clear();
    m_running = false;
}

int64_t SoftClock::Position()
{
    if (!m_running)
        return m_stoppedAt;
    const int64_t now = ScaledNow();
    ApplyDueChanges(now);
    return m_anchorTick + (now - m_anchorScaled) / static_cast<int64_t>(m_tempo);
}

int64_t SoftClock::ScaledNow() const
{
    const DWORD elapsedMs = GetTickCount() - m_startMs;
    return static_cast<int64_t>(elapsedMs) * 1000 * static_cast<int64_t>(m_resolution);
}

void SoftClock::ApplyDueChanges(int64_t scaledNow)
{
    while (!m_changes.empty()) {
        const Change& next = m_changes.front();
        // At resolution 480 and tempo 500000, a change to 250000 at tick 480 is reached at scaled
        // time 240000000, or 500 ms. At 1000 ms the remaining 240000000 gives 960 ticks, so the
        // position is 1440.
        const int64_t reached = m_anchorScaled + (next.tick - m_anchorTick) * static_cast<int64_t>(m_tempo);
        if (scaledNow < reached)
            break;
        m_anchorScaled = reached;
        m_anchorTick = next.tick;
        m_tempo = next.tempo;
        m_changes.erase(m_changes.begin());
    }
}
