#pragma once
// Where one run of the program spends its time, for the benchmarks: with BREVANO_PHASE_TIMES naming a file, the
// program keeps a wall clock and the process's processor time per phase and, at its end, appends one line per
// phase to that file: the phase name, a tab, its wall milliseconds, a tab and its processor milliseconds (on a
// loaded machine the wall time counts the waits for a core; the processor time does not). Time before the first
// phase is entered counts as "start-up", its processor time from the process's start. Without the variable nothing
// is measured.

// Enters a phase until the scope ends, when the phase that was current comes back.
class RunPhase {
public:
    explicit RunPhase(const char* name);
    ~RunPhase();
    RunPhase(const RunPhase&) = delete;
    RunPhase& operator=(const RunPhase&) = delete;

    // Makes the phase current (a static string) from now on, in no scope.
    static void Enter(const char* name);
    // Appends the phases' times to the file (nothing when no file is named) and starts them afresh.
    static void Report();

private:
    const char* m_previous { nullptr };
};
