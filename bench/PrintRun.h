#pragma once
// Runs the program's command-line print (`brevano /p file`) as its own process, headless, with its settings in
// `configDir`, as a person would from a shell.

#include <filesystem>
#include <map>
#include <string>

// FALSE when the run could not start or did not end with status 0; `peakKb` (when given) takes the child's
// peak resident size, `cpuMs` its processor time (user and system). With `phaseFile` the program appends the time
// of each phase of its run to that file.
bool RunPrintCommand(const std::filesystem::path& configDir, const std::filesystem::path& file, long* peakKb = nullptr,
                     const std::filesystem::path* phaseFile = nullptr, double* cpuMs = nullptr);

// A working folder of this process's own, `prefix` and the process id, with an empty settings folder "config"
// inside; removed when the benchmarks end.
std::filesystem::path MakeBenchWorkDir(const std::string& prefix);

// The phase times a run appended to `phaseFile` ("name<tab>wall ms<tab>processor ms" lines), summed by name: the
// wall times, or with `cpu` the processor times.
std::map<std::string, double> ReadPhaseTimes(const std::filesystem::path& phaseFile, bool cpu = false);
