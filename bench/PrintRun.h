#pragma once
// Runs the program's command-line print (`brevano /p file`) as its own process, headless, with its settings in
// `configDir`, as a person would from a shell.

#include <filesystem>

// FALSE when the run could not start or did not end with status 0; `peakKb` (when given) takes the child's
// peak resident size. With `phaseFile` the program appends the time of each phase of its run to that file.
bool RunPrintCommand(const std::filesystem::path& configDir, const std::filesystem::path& file, long* peakKb = nullptr,
                     const std::filesystem::path* phaseFile = nullptr);
