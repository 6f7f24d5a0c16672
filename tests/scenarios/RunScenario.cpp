#include "tests/scenarios/RunScenario.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/RunProgram.h"

namespace fs = std::filesystem;

namespace scenario {

namespace {

// The person leaves the program through its own menus: dialogs and menus left open are dismissed first, a save
// prompt is answered "No". True when the program ended after File > Exit was chosen.
bool LeaveThroughFileExit(Person& person)
{
    driver::ScenarioDriver& screen = person.Screen();
    bool chose = false;
    for (int attempt = 0; attempt < 8 && !screen.ProgramEnded(); ++attempt) {
        std::optional<TopWindow> box = person.WindowOfClass("QMessageBox");
        if (box && (person.ClickChild(box->id, "No") || person.ClickChild(box->id, "OK"))) {
        } else if (person.WindowOfClass("QMenu") || !person.Frame() || !person.Frame()->active) {
            screen.Key("Escape");
        } else {
            // Once chosen it stays chosen: a program slow to take the choice still shows its frame to the next
            // attempt, whose menu then closes with the frame under it.
            chose = person.ChooseMenu({ "File", "Exit" }) || chose;
        }
        screen.WaitUntil([&] { return screen.ProgramEnded(); }, Polls(300), "the program to end");
    }
    return chose && screen.ProgramEnded();
}

std::string TestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("scenario");
}

} // namespace

fs::path PictureFolder()
{
    return fs::canonical("/proc/self/exe").parent_path();
}

ScenarioRun RunScenario(const std::vector<std::string>& arguments, const std::function<void(Person&)>& person,
                        const std::function<void(const fs::path&)>& prepare)
{
    ScenarioRun run;
    run.folder = fs::temp_directory_path() / ("brevano-" + TestName() + "-" + std::to_string(getpid()));
    fs::remove_all(run.folder);
    fs::create_directories(run.folder / "config");
    const fs::path previous = fs::current_path();
    fs::current_path(run.folder);
    setenv("XDG_CONFIG_HOME", (run.folder / "config").c_str(), 1);
    // The user's saved libraries too: never the person's own.
    setenv("XDG_DATA_HOME", (run.folder / "data").c_str(), 1);
    if (prepare)
        prepare(run.folder);

    // Made before the program makes its application object, so it answers from the first event loop on.
    driver::ScenarioDriver screen;
    std::string inputError;
    if (!screen.OpenInput(&inputError)) {
        std::fprintf(stderr, "The person has no keyboard or mouse: %s\n", inputError.c_str());
        std::_Exit(1);
    }
    std::thread personThread([&] {
        Person p(screen);
        if (screen.WaitUntil([&] { return p.Frame().has_value(); }, Polls(3000), "the main frame to show"))
            person(p);
        else
            ADD_FAILURE() << "the main frame never showed";
        run.exitedByMenu = LeaveThroughFileExit(p);
        if (!screen.ProgramEnded()) {
            // The main thread is still inside the program and cannot be joined.
            std::fflush(stdout);
            std::fprintf(stderr, "The program did not end after the person chose File > Exit (%s)\n",
                         TestName().c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
    });

    std::vector<std::string> words { "brevano" };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    run.exitCode = RunProgram(argc, argv.data());
    personThread.join();
    fs::current_path(previous);
    return run;
}

} // namespace scenario
