/*
 * Starts the program in a child process, waits for it, and reads back what the run cost. The
 * kernel's account of the child gives peak memory and processor time, while phase times come back
 * through a text file whose path the child receives in its environment.
 */
#include "bench/PrintRun.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bench/BenchMain.h"

bool RunPrintCommand(const std::filesystem::path& configDir, const std::filesystem::path& file, long* peakKb,
                     const std::filesystem::path* phaseFile, double* cpuMs)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Set after the fork, so the benchmark's own environment stays unchanged.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
        unsetenv("BREVANO_MIDI");
        if (phaseFile != nullptr)
            setenv("BREVANO_PHASE_TIMES", phaseFile->c_str(), 1);
        else
            unsetenv("BREVANO_PHASE_TIMES");
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(126);
        execl(BREVANO_PROGRAM, BREVANO_PROGRAM, "/p", file.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    // wait4 reports this child's usage, where RUSAGE_CHILDREN would keep the largest peak of
    // earlier runs.
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    if (peakKb != nullptr)
        *peakKb = usage.ru_maxrss;
    if (cpuMs != nullptr) {
        auto ms = [](const timeval& t) { return 1000.0 * static_cast<double>(t.tv_sec) + t.tv_usec / 1000.0; };
        *cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    }
    return true;
}

std::filesystem::path MakeBenchWorkDir(const std::string& prefix)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "config");
    // Captured by value, since the cleanup outlives this call.
    AddBenchCleanup([dir] { std::filesystem::remove_all(dir); });
    return dir;
}

std::map<std::string, double> ReadPhaseTimes(const std::filesystem::path& phaseFile, bool cpu)
{
    std::map<std::string, double> times;
    std::ifstream in(phaseFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        double ms = 0;
        double cpuMs = 0;
        // With "layout<tab>12.5<tab>9", adds 12.5, or 9 with `cpu`; a line lacking a needed number
        // is skipped.
        if (std::getline(fields, name, '\t') && fields >> ms && (!cpu || fields >> cpuMs))
            times[name] += cpu ? cpuMs : ms;
    }
    return times;
}
