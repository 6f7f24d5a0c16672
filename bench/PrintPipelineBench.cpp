// The whole pipeline as a person runs it: `brevano /p file.mid` for a file of one note and for every file of the
// MIDI corpus, one process per file, from the program's start to its PDF written and its exit. Each file reports where its time went
// (start-up, import, transcription, layout, opening the score window, drawing the pages, writing the PDF, exit),
// its peak memory and the size of its PDF; `PrintCorpus/folder:NAME` and `PrintCorpus/all` run one corpus folder
// and the whole corpus and report the same summed (peak memory: the largest). Start-up is the wall time the
// program's own phases do not account for: loading the program, its libraries and the window system included.
#include <benchmark/benchmark.h>


#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/PrintRun.h"
#include "tests/support/MidiCorpus.h"
#include "tests/support/MidiFileBuilder.h"

namespace {

namespace fs = std::filesystem;

// The phases in the order a run passes them, as the program names them, with the counters they report as.
const std::vector<std::pair<std::string, std::string>>& Phases()
{
    static const std::vector<std::pair<std::string, std::string>> phases = {
        { "import", "import_ms" }, { "transcription", "transcribe_ms" },
        { "layout", "layout_ms" }, { "open", "window_ms" },
        { "drawing", "draw_ms" },  { "pdf", "pdf_ms" },
        { "exit", "exit_ms" },
    };
    return phases;
}

struct RunFigures {
    double wallMs { 0 };
    std::map<std::string, double> phaseMs;
    long peakKb { 0 };
    double pdfKb { 0 };
};

// A working folder of this process's own: the corpus files are copied there, since their PDFs are written beside
// them.
const fs::path& WorkDir()
{
    static const fs::path dir = MakeBenchWorkDir("brevano-pipeline-bench-");
    return dir;
}

bool PrintOnce(const fs::path& source, RunFigures* figures, const fs::path& configDir)
{
    const fs::path copy = WorkDir() / source.filename();
    if (!fs::exists(copy))
        fs::copy_file(source, copy);
    const fs::path phases = WorkDir() / "phases.txt";
    fs::remove(phases);
    const auto start = std::chrono::steady_clock::now();
    long peakKb = 0;
    if (!RunPrintCommand(configDir, copy, &peakKb, &phases))
        return false;
    figures->wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    figures->peakKb = peakKb;
    figures->phaseMs = ReadPhaseTimes(phases);
    const fs::path pdf = fs::path(copy).replace_extension(".pdf");
    figures->pdfKb = fs::exists(pdf) ? static_cast<double>(fs::file_size(pdf)) / 1024.0 : 0.0;
    return true;
}

// Sums runs into the counters, averaged over the iterations.
void Report(benchmark::State& state, const std::vector<RunFigures>& runs, int files)
{
    std::map<std::string, double> sums;
    double wall = 0, pdfKb = 0;
    long peakKb = 0;
    for (const RunFigures& r : runs) {
        wall += r.wallMs;
        pdfKb += r.pdfKb;
        peakKb = std::max(peakKb, r.peakKb);
        double accounted = 0;
        for (const auto& [name, counter] : Phases()) {
            const auto found = r.phaseMs.find(name);
            const double ms = found != r.phaseMs.end() ? found->second : 0.0;
            sums[counter] += ms;
            accounted += ms;
        }
        sums["startup_ms"] += r.wallMs - accounted;
    }
    const double iterations = std::max<double>(1.0, static_cast<double>(state.iterations()));
    for (const auto& [counter, ms] : sums)
        state.counters[counter] = ms / iterations;
    state.counters["wall_ms"] = wall / iterations;
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["pdf_kB"] = pdfKb / iterations;
    state.counters["files"] = files;
}

void PrintFiles(benchmark::State& state, const std::vector<fs::path>& files,
                const fs::path& configDir = WorkDir() / "config")
{
    std::vector<RunFigures> runs;
    for (auto _ : state) {
        double iterationMs = 0;
        for (const fs::path& file : files) {
            RunFigures figures;
            if (!PrintOnce(file, &figures, configDir)) {
                state.SkipWithError(("the print of " + file.filename().string() + " failed").c_str());
                return;
            }
            iterationMs += figures.wallMs;
            runs.push_back(std::move(figures));
        }
        state.SetIterationTime(iterationMs / 1000.0);
    }
    Report(state, runs, static_cast<int>(files.size()));
}

// The smallest job: a file of one note, where start-up and exit are nearly all there is.
void PrintOneNote(benchmark::State& state)
{
    const fs::path file = WorkDir() / "one-note.mid";
    MidiTrackBytes track;
    track.NoteOn(0, 0, 60, 80).NoteOff(480, 0, 60);
    WriteBytes(file, MidiImage(0, 480, { track.End() }));
    PrintFiles(state, { file });
}
BENCHMARK(PrintOneNote)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The same print with settings such as a person's: recent files, which the program sets again as it ends.
void PrintOneNoteWithRecentFiles(benchmark::State& state)
{
    const fs::path file = WorkDir() / "one-note.mid";
    MidiTrackBytes track;
    track.NoteOn(0, 0, 60, 80).NoteOff(480, 0, 60);
    WriteBytes(file, MidiImage(0, 480, { track.End() }));
    const fs::path config = WorkDir() / "config-recent";
    fs::create_directories(config / "brevano" / "registry");
    std::ofstream(config / "brevano" / "registry" / "HKEY_CURRENT_USER.txt")
        << "key \"Software\\Talvenor Dorir Software\\Talvenor Brevano\\1.0\\Recent File List\"\n"
        << "  string \"File1\" \"" << (WorkDir() / "first.brv").string() << "\"\n"
        << "  string \"File2\" \"" << (WorkDir() / "second.brv").string() << "\"\n";
    PrintFiles(state, { file }, config);
}
BENCHMARK(PrintOneNoteWithRecentFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// One case per corpus file and one for them all; none when the corpus is not installed.
const bool g_registered = [] {
    const std::vector<fs::path> files = CorpusFiles();
    if (files.empty())
        return false;
    for (const fs::path& file : files)
        benchmark::RegisterBenchmark(("PrintCorpus/" + file.stem().string()).c_str(),
                                     [file](benchmark::State& state) { PrintFiles(state, { file }); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    // Each folder of the corpus on its own, then all of it.
    std::map<std::string, std::vector<fs::path>> groups;
    for (const fs::path& file : files)
        groups["PrintCorpus/folder:" + file.parent_path().filename().string()].push_back(file);
    groups["PrintCorpus/all"] = files;
    for (const auto& [name, group] : groups)
        benchmark::RegisterBenchmark(name.c_str(), [group](benchmark::State& state) { PrintFiles(state, group); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    return true;
}();

} // namespace
