// How long the layout passes and the native file take on a large score: an orchestral score of 24 tracks and
// 400 measures, built, laid out and written as a user would when opening or reformatting it.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/CScoreWindowDoc.h"
#include "platform/file/CFile.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

namespace {

std::unique_ptr<CVesDoc> LargeDocument(int bars, int tracks)
{
    auto doc = std::make_unique<CScoreWindowDoc>();
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
    doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 2);
    doc->GetScore()->BuildStructure(bars, tracks);
    return doc;
}

void BuildStructure(benchmark::State& state)
{
    for (auto _ : state) {
        auto doc = LargeDocument(static_cast<int>(state.range(0)), 24);
        benchmark::DoNotOptimize(doc->GetScore()->GetBarCount());
    }
}
BENCHMARK(BuildStructure)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// Measure widths and breaks from the first system on, then the systems of every page.
void RecalcLayout(benchmark::State& state)
{
    auto doc = LargeDocument(static_cast<int>(state.range(0)), 24);
    for (auto _ : state) {
        doc->GetScore()->RecalcLayout();
        doc->LayoutAllPages(FALSE);
        benchmark::DoNotOptimize(doc->GetScore()->GetPageCount());
    }
}
BENCHMARK(RecalcLayout)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void WriteNative(benchmark::State& state)
{
    auto doc = LargeDocument(400, 24);
    doc->LayoutAllPages(FALSE);
    for (auto _ : state) {
        CMemFile file;
        benchmark::DoNotOptimize(doc->WriteNative(file));
    }
}
BENCHMARK(WriteNative)->Unit(benchmark::kMillisecond);

} // namespace
