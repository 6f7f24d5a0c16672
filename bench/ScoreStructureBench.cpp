// How long building a new score's structure takes: its pages, systems, measures and every track's measures, as a
// MIDI import or a long new score builds them before any note is placed. Arguments: measures, tracks.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/CScoreWindowDoc.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

namespace {

void BM_BuildStructure(benchmark::State& state)
{
    const auto bars = static_cast<int>(state.range(0));
    const auto tracks = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CScoreWindowDoc>();
        state.ResumeTiming();
        if (!doc->GetScore()->BuildStructure(bars, tracks)) {
            state.SkipWithError("the structure could not be built");
            break;
        }
        benchmark::DoNotOptimize(doc->GetScore()->GetBarCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bars * tracks);
}
BENCHMARK(BM_BuildStructure)->Args({ 1000, 4 })->Args({ 4000, 4 })->Args({ 4000, 16 })->Unit(benchmark::kMillisecond);

} // namespace
