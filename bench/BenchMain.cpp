// The benchmark program's entry: the benchmarks asked for, then the clean-ups they registered, newest first.
#include "bench/BenchMain.h"
#include "document/FloorLinks.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/app/PlatformInfo.h"

namespace {

std::vector<std::function<void()>>& Cleanups()
{
    static std::vector<std::function<void()>> cleanups;
    return cleanups;
}

} // namespace

void AddBenchCleanup(std::function<void()> cleanup)
{
    Cleanups().push_back(std::move(cleanup));
}

int main(int argc, char** argv)
{
    ConnectFloors();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto it = Cleanups().rbegin(); it != Cleanups().rend(); ++it)
        (*it)();
    Cleanups().clear();
    // The drawing benchmarks start the window system; it ends before the program's statics go.
    StopPlatformGui();
    return 0;
}
