// How long the import of a real Standard MIDI File takes: the scan and the conversion (notes placed, transcribed,
// beat charts, layout) of the corpus file music009.mid into a new document, the rows taken as the dialog's OK
// would. Skipped where the corpus packages are not installed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "foundation/ErrorCode.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiImport.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "tests/support/MidiCorpus.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusFile(const char* name)
{
    for (const fs::path& file : CorpusFiles()) {
        if (file.filename() == name) {
            return file;
        }
    }
    return {};
}

void ImportCorpusFile(benchmark::State& state)
{
    const fs::path path = CorpusFile("music009.mid");
    if (path.empty()) {
        state.SkipWithError("the MIDI corpus is not installed");
        return;
    }
    const std::vector<uint8_t> image = ReadBytes(path);
    int measures = 0;
    int notes = 0;
    for (auto _ : state) {
        CMidiFile file;
        file.SetImage(image.data(), image.size());
        ImportState rows;
        CVesDoc doc;
        if (CMidiImport::Scan(file, &rows) != kErrNone || CMidiImport::Convert(file, rows, &doc) != kErrNone) {
            state.SkipWithError("the import failed");
            return;
        }
        measures = doc.GetScore()->GetBarCount();
        notes = 0;
        for (const ImportRow& row : rows.rows) {
            notes += row.import ? row.total.notes : 0;
        }
    }
    state.counters["measures"] = measures;
    state.counters["notes"] = notes;
}
BENCHMARK(ImportCorpusFile)->Unit(benchmark::kMillisecond);

} // namespace
