// The benchmark program's entry point: runs the chosen benchmarks, then ends the window system that the drawing
// benchmarks start, before the program's statics go (as the application ends it).
#include <benchmark/benchmark.h>

#include "platform/app/PlatformInfo.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopPlatformGui();
    return 0;
}
