// How long a print from the command line takes as a whole process: `brevano /p score.brv` on a score of 100 pages
// (four tracks, two systems of four measures a page), from the program's start to its PDF written and its exit,
// and the peak memory the process used.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/PrintRun.h"
#include "document/CScoreWindowDoc.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "tests/support/ScoreBuilders.h"

namespace {

namespace fs = std::filesystem;

fs::path WriteHundredPages(const fs::path& dir)
{
    CScoreWindowDoc doc;
    doc.GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
    doc.GetEngraving().Set(EngravingRecord::kSystemsPerPage, 2);
    doc.GetScore()->BuildStructure(800, 4);
    const fixture::Bytes bytes = fixture::SaveToBytes(doc);
    const fs::path path = dir / "hundred-pages.brv";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void PrintCommand(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / ("brevano-print-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "config");
    const fs::path score = WriteHundredPages(dir);
    long peakKb = 0;
    for (auto _ : state) {
        long runKb = 0;
        if (!RunPrintCommand(dir / "config", score, &runKb)) {
            state.SkipWithError("the print run failed");
            break;
        }
        peakKb = std::max(peakKb, runKb);
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    const fs::path pdf = dir / "hundred-pages.pdf";
    state.counters["pdf_kB"] = fs::exists(pdf) ? static_cast<double>(fs::file_size(pdf)) / 1024.0 : 0.0;
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int pages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        pages += bytes.compare(at, 12, "/Type /Pages") != 0;
    state.counters["pages"] = pages;
    fs::remove_all(dir);
}
BENCHMARK(PrintCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
