// How the cost of `brevano /p file.mid` grows with the music: a fixed score of 240 measures (a piano with chords
// and running eighths, a melody in triplets and notes tied over the barline, a drum part) built in memory, its
// notes played 1, 2, 4, 8 and 16 times one after the other. Each run is its own process; every phase of it
// (import, transcription, layout, drawing, PDF, and the whole run) is reported divided by the copies, so a phase
// that grows linearly shows the same figure in every row and one that grows faster climbs. Each figure comes as
// wall time (`_ms`) and as processor time (`_cpu`, the whole run's `cpu_ms`), which a loaded machine leaves alone.
#include <benchmark/benchmark.h>


#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/PrintRun.h"
#include "tests/support/MidiCorpus.h"
#include "tests/support/MidiFileBuilder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMeasures = 240;
constexpr int64_t kMeasureTicks = 1920;

struct Event {
    int64_t time;
    bool on;
    int key;
};

// One copy of a part's notes, from `start`.
void PartNotes(int part, int64_t start, std::vector<Event>& events)
{
    auto add = [&](int64_t at, int64_t length, int key) {
        events.push_back({ start + at, true, key });
        events.push_back({ start + at + length, false, key });
    };
    for (int m = 0; m < kMeasures; ++m) {
        const int64_t bar = m * kMeasureTicks;
        switch (part) {
        case 0: // piano: chords on the beats, every other measure running eighths above
            for (int64_t beat = 0; beat < kMeasureTicks; beat += 480) {
                for (int k : { 48, 52, 55 }) {
                    add(bar + beat, 450, k + m % 5);
                }
            }
            if (m % 2 == 1) {
                for (int64_t at = 0; at < kMeasureTicks; at += 240) {
                    add(bar + at, 220, 72 + static_cast<int>(at / 240) % 7);
                }
            }
            break;
        case 1: // melody: quarter triplets, then a note from the last beat over the barline
            if (m % 3 != 2) {
                for (int i = 0; i < 6; ++i) {
                    add(bar + 320 * i, 300, 67 + (i + m) % 6);
                }
            } else {
                add(bar, 1440, 64);
                add(bar + 1440, 960, 62);
            }
            break;
        default: // drums: bass drum and snare in eighths, a crash on the measure
            for (int64_t at = 0; at < kMeasureTicks; at += 240) {
                add(bar + at, 120, at % 480 == 0 ? 36 : 38);
            }
            add(bar, 120, 49);
            break;
        }
    }
}

std::vector<uint8_t> CopiesFile(int copies)
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x03, "Growth").Meta(0, 0x58, { 4, 2, 24, 8 }).Meta(0, 0x51, { 0x07, 0xA1, 0x20 });
    std::vector<MidiTrackBytes> tracks { tempo.End(static_cast<uint32_t>(copies * kMeasures * kMeasureTicks)) };
    const char* names[] = { "Piano", "Melody", "Drums" };
    for (int part = 0; part < 3; ++part) {
        std::vector<Event> events;
        for (int c = 0; c < copies; ++c) {
            PartNotes(part, c * kMeasures * kMeasureTicks, events);
        }
        // In time order, a note's end before another's start at the same tick.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return std::make_tuple(a.time, a.on) < std::make_tuple(b.time, b.on);
        });
        const int channel = part == 2 ? 9 : part;
        MidiTrackBytes track;
        track.Meta(0, 0x03, names[part]);
        int64_t last = 0;
        for (const Event& e : events) {
            const auto delta = static_cast<uint32_t>(e.time - last);
            if (e.on) {
                track.NoteOn(delta, channel, e.key, 70 + e.key % 30);
            } else {
                track.NoteOff(delta, channel, e.key);
            }
            last = e.time;
        }
        tracks.push_back(track.End());
    }
    return MidiImage(1, 480, tracks);
}

const fs::path& WorkDir()
{
    static const fs::path dir = MakeBenchWorkDir("brevano-growth-bench-");
    return dir;
}

// The phases as the program names them, with the counters they report as (per copy): wall and processor time.
struct PhaseCounter {
    const char* phase;
    const char* wall;
    const char* cpu;
};
const PhaseCounter kPhases[] = {
    { "import", "import_ms", "import_cpu" }, { "transcription", "transcribe_ms", "transcribe_cpu" },
    { "layout", "layout_ms", "layout_cpu" }, { "drawing", "draw_ms", "draw_cpu" },
    { "pdf", "pdf_ms", "pdf_cpu" },
};

void PrintCopies(benchmark::State& state)
{
    const int copies = static_cast<int>(state.range(0));
    const fs::path file = WorkDir() / ("copies-" + std::to_string(copies) + ".mid");
    WriteBytes(file, CopiesFile(copies));
    const fs::path phases = WorkDir() / "phases.txt";
    std::map<std::string, double> sums;
    std::map<std::string, double> cpuSums;
    double wall = 0;
    double cpu = 0;
    for (auto _ : state) {
        fs::remove(phases);
        const auto start = std::chrono::steady_clock::now();
        double runCpu = 0;
        if (!RunPrintCommand(WorkDir() / "config", file, nullptr, &phases, &runCpu)) {
            state.SkipWithError("the print run failed");
            return;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        wall += ms;
        cpu += runCpu;
        state.SetIterationTime(ms / 1000.0);
        for (const auto& [name, phaseMs] : ReadPhaseTimes(phases)) {
            sums[name] += phaseMs;
        }
        for (const auto& [name, phaseMs] : ReadPhaseTimes(phases, true)) {
            cpuSums[name] += phaseMs;
        }
    }
    const double runs = std::max<double>(1.0, static_cast<double>(state.iterations())) * copies;
    // On a loaded machine the wall times count the waits for a core; the processor times do not.
    for (const PhaseCounter& c : kPhases) {
        state.counters[c.wall] = sums[c.phase] / runs;
        state.counters[c.cpu] = cpuSums[c.phase] / runs;
    }
    state.counters["wall_ms"] = wall / runs;
    state.counters["cpu_ms"] = cpu / runs;
    state.counters["copies"] = copies;
}
BENCHMARK(PrintCopies)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace
