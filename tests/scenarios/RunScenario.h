#pragma once
// Runs the whole program as `main` does, on this (the main) thread, with a person acting on it from a thread of
// their own. The program starts in a fresh folder (its current folder and settings folder), so settings and the
// recent list start empty, and ends through its own File > Exit. When the program stops answering the process
// ends with a failure, naming what the person waited for.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/scenarios/Person.h"

namespace scenario {

struct ScenarioRun {
    int exitCode { -1 };
    bool exitedByMenu { false }; // the program ended through File > Exit chosen by the person
    std::filesystem::path folder;
};

// `prepare` runs in the fresh folder before the program starts (to write the files the person will open).
ScenarioRun RunScenario(const std::vector<std::string>& arguments, const std::function<void(Person&)>& person,
                        const std::function<void(const std::filesystem::path&)>& prepare = {});

// A person who quits the program and starts it again: each session is one start of the program, all in one fresh
// folder (settings and files as the session before left them). The program runs once per process, so the first
// session runs in this process and each later one in this test program started again for this test alone, which
// runs only that session and then ends (with a failure when the session's checks failed or the program did not end
// through File > Exit). Checks of a later session therefore belong inside it; `prepare` runs once, before the first.
// Answers the first session's run.
ScenarioRun RunScenarioSessions(const std::vector<std::string>& arguments,
                                const std::vector<std::function<void(Person&)>>& sessions,
                                const std::function<void(const std::filesystem::path&)>& prepare = {});

// Where the scenario pictures are kept: the build folder's tests/scenarios.
std::filesystem::path PictureFolder();

// A file kept with the sources, by its path from the source tree's top ("tests/fuzz/corpus/document/fixture.brv"):
// found from this file's place, or from the build folder upward (the compiler may name sources relative to where it
// ran); empty when it is in neither.
std::filesystem::path SourceFile(const std::filesystem::path& relative);

} // namespace scenario
