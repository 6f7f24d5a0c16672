#pragma once
// Work that must run after the benchmarks and before the program's statics go (windows to close, the window
// system to stop).

#include <functional>

void AddBenchCleanup(std::function<void()> cleanup);
