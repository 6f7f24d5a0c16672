/*
 * Splits the process's wall and processor time among named phases, with one phase current at a
 * time for all threads. Constructor, destructor and Enter each go through Switch under one lock,
 * which charges the time since the last switch to the phase being left. Report closes the open
 * stretch the same way before writing the totals.
 */
#include "platform/kernel/RunPhase.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Phases {
    std::mutex lock;
    // Read once, when the state is built; setting the variable later does not start the measuring.
    bool on { std::getenv("BREVANO_PHASE_TIMES") != nullptr };
    // Only the pointer is kept, so a name must outlive its use as the current phase.
    const char* current { "start-up" };
    Clock::time_point since { Clock::now() };
    std::clock_t cpuSince { 0 }; // the process clock counts from its start, the loader's work included
    struct Total {
        std::string name;
        Clock::duration wall;
        std::clock_t cpu;
    };
    std::vector<Total> totals; // in the order first entered
};

Phases& RunPhaseState()
{
    static Phases phases;
    return phases;
}

// The clock starts with the program, not with the first phase entered.
const bool g_clockStarted = (RunPhaseState(), true);

// Books the time since the last switch to the current phase and makes `name` current; answers the phase left.
const char* Switch(Phases& p, const char* name)
{
    const Clock::time_point now = Clock::now();
    const std::clock_t cpuNow = std::clock();
    const char* left = p.current;
    auto it = p.totals.begin();
    // Compares text, so a phase entered again adds to its earlier total.
    while (it != p.totals.end() && it->name != left)
        ++it;
    if (it == p.totals.end())
        it = p.totals.insert(p.totals.end(), { left, Clock::duration::zero(), 0 });
    // Time in a nested phase is not counted in the outer one: A entered at 10 ms, B from 30 to 50
    // and A left at 60 gives A 30 and B 20.
    it->wall += now - p.since;
    it->cpu += cpuNow - p.cpuSince;
    p.since = now;
    p.cpuSince = cpuNow;
    p.current = name;
    return left;
}

} // namespace

RunPhase::RunPhase(const char* name)
{
    Phases& p = RunPhaseState();
    if (!p.on)
        return;
    std::lock_guard<std::mutex> guard(p.lock);
    // Stays null when measuring is off, which makes the destructor do nothing.
    m_previous = Switch(p, name);
}

RunPhase::~RunPhase()
{
    Phases& p = RunPhaseState();
    if (!p.on || m_previous == nullptr)
        return;
    std::lock_guard<std::mutex> guard(p.lock);
    Switch(p, m_previous);
}

void RunPhase::Enter(const char* name)
{
    Phases& p = RunPhaseState();
    if (!p.on)
        return;
    std::lock_guard<std::mutex> guard(p.lock);
    Switch(p, name);
}

void RunPhase::Report()
{
    Phases& p = RunPhaseState();
    const char* file = std::getenv("BREVANO_PHASE_TIMES");
    if (!p.on || file == nullptr || *file == 0)
        return;
    std::lock_guard<std::mutex> guard(p.lock);
    // Switching to the same phase books its time so far without leaving it.
    Switch(p, p.current);
    if (std::FILE* out = std::fopen(file, "a")) {
        for (const Phases::Total& t : p.totals)
            std::fprintf(out, "%s\t%.3f\t%.3f\n", t.name.c_str(),
                         std::chrono::duration<double, std::milli>(t.wall).count(),
                         1000.0 * static_cast<double>(t.cpu) / CLOCKS_PER_SEC);
        std::fclose(out);
    }
    p.totals.clear();
}
