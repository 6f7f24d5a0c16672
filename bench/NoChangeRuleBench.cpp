// What an edit pays for the rule that a task which changed nothing leaves no Undo step: the document written to
// memory when the task starts and again when it is recorded, and the two compared. Measured on a dense generated
// score (4 tracks of quarter notes, 500 and 2,000 measures) and on the largest MIDI corpus file imported (skipped
// where the corpus packages are not installed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/DenseScore.h"
#include "document/CScoreWindowDoc.h"
#include "foundation/ErrorCode.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiImport.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "tests/support/MidiCorpus.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<CVesDoc> DenseDocument(int bars)
{
    auto doc = std::make_unique<CScoreWindowDoc>();
    BuildDenseScore(*doc->GetScore(), bars);
    return doc;
}

// The corpus file with the most bytes, imported as the dialog's OK would import it.
std::unique_ptr<CVesDoc> LargestCorpusDocument()
{
    const std::vector<fs::path> files = CorpusFiles();
    if (files.empty()) {
        return nullptr;
    }
    const fs::path largest = *std::max_element(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return fs::file_size(a) < fs::file_size(b);
    });
    const std::vector<uint8_t> image = ReadBytes(largest);
    CMidiFile file;
    file.SetImage(image.data(), image.size());
    ImportState rows;
    auto doc = std::make_unique<CScoreWindowDoc>();
    if (CMidiImport::Scan(file, &rows) != kErrNone || CMidiImport::Convert(file, rows, doc.get()) != kErrNone) {
        return nullptr;
    }
    return doc;
}

// One task's worth of the rule: the bytes at its start, the bytes at its end, the comparison.
void Check(benchmark::State& state, CVesDoc* doc)
{
    if (doc == nullptr) {
        state.SkipWithError("no document (the MIDI corpus is not installed, or its import failed)");
        return;
    }
    std::vector<BYTE> start;
    std::vector<BYTE> end;
    size_t size = 0;
    for (auto _ : state) {
        doc->ContentBytes(&start);
        doc->ContentBytes(&end);
        const bool same = start == end;
        benchmark::DoNotOptimize(same);
        size = start.size();
    }
    state.counters["kB"] = static_cast<double>(size) / 1024.0;
    state.counters["measures"] = doc->GetScore()->GetBarCount();
    state.counters["staves"] = doc->GetScore()->GetTrackCount();
}

void NoChangeCheckDense(benchmark::State& state)
{
    const std::unique_ptr<CVesDoc> doc = DenseDocument(static_cast<int>(state.range(0)));
    Check(state, doc.get());
}
BENCHMARK(NoChangeCheckDense)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void NoChangeCheckCorpus(benchmark::State& state)
{
    const std::unique_ptr<CVesDoc> doc = LargestCorpusDocument();
    Check(state, doc.get());
}
BENCHMARK(NoChangeCheckCorpus)->Unit(benchmark::kMillisecond);

} // namespace
