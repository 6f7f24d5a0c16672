#include "tests/scenarios/RunScenario.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/RunProgram.h"
#include "document/FloorLinks.h"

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
        bool exitChosen = false;
        std::optional<TopWindow> box = person.WindowOfClass("QMessageBox");
        if (box && (person.ClickChild(box->id, "No") || person.ClickChild(box->id, "OK"))) {
        } else if (person.WindowOfClass("QMenu") || !person.Frame() || !person.Frame()->active) {
            // Escape closes a menu or a dialog, but gives the keys back from no floating tool window: once it has
            // failed, the person clicks a score window's caption inside the frame, as after using a palette.
            if (attempt == 0 || person.WindowOfClass("QMenu") || !person.ClickScoreCaption())
                screen.Key("Escape");
            // Escape ends no program: what it closes goes and the frame takes the keys, then File > Exit is next.
            screen.WaitUntil(
                [&] {
                    return screen.ProgramEnded() ||
                           (!person.WindowOfClass("QMenu") && person.Frame() && person.Frame()->active);
                },
                Polls(300), "the frame to take the keys");
            continue;
        } else {
            // Once chosen it stays chosen: a program slow to take the choice still shows its frame to the next
            // attempt, whose menu then closes with the frame under it.
            exitChosen = person.ChooseMenu({ "File", "Exit" });
            chose = exitChosen || chose;
        }
        // A changed score asks whether to save it first: the prompt is answered in the next round. A program
        // shutting down under the sanitizers on a busy machine takes seconds: after Exit was chosen the person
        // waits for it rather than pressing keys into a program that is closing.
        screen.WaitUntil([&] { return screen.ProgramEnded() || person.WindowOfClass("QMessageBox").has_value(); },
                         exitChosen ? kReaction : Polls(300), "the program to end");
    }
    return chose && screen.ProgramEnded();
}

std::string TestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("scenario");
}

// A later session of RunScenarioSessions: which one and its folder, in the test program started again.
constexpr const char* kSessionVariable = "BREVANO_SCENARIO_SESSION";
constexpr const char* kFolderVariable = "BREVANO_SCENARIO_FOLDER";

// The settings, the user's libraries and the current folder of a run in `folder`.
void EnterFolder(const fs::path& folder)
{
    fs::current_path(folder);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    // The user's saved libraries too: never the person's own.
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
}

ScenarioRun RunIn(const fs::path& folder, const std::vector<std::string>& arguments,
                  const std::function<void(Person&)>& person);

// A run's folder outlives its run, for the test to read the files the person saved; it goes when the test has
// passed and stays behind for a look when it failed.
class FolderSweeper : public ::testing::EmptyTestEventListener {
public:
    static void Keep(const fs::path& folder)
    {
        static FolderSweeper* sweeper = [] {
            auto* made = new FolderSweeper;
            ::testing::UnitTest::GetInstance()->listeners().Append(made);
            return made;
        }();
        sweeper->m_folders.push_back(folder);
    }

private:
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        if (info.result() != nullptr && info.result()->Passed()) {
            for (const fs::path& folder : m_folders) {
                std::error_code ignored;
                fs::remove_all(folder, ignored);
            }
        }
        m_folders.clear();
    }

    std::vector<fs::path> m_folders;
};

// Starts this test program again for the current test alone, to run session `index` in `folder`; true when it
// ended with success.
bool RunSessionElsewhere(size_t index, const fs::path& folder)
{
    std::string program = fs::canonical("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + TestName();
    char* argv[] = { program.data(), filter.data(), nullptr };
    setenv(kSessionVariable, std::to_string(index).c_str(), 1);
    setenv(kFolderVariable, folder.c_str(), 1);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ);
    unsetenv(kSessionVariable);
    unsetenv(kFolderVariable);
    if (spawned != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

fs::path PictureFolder()
{
    return fs::canonical("/proc/self/exe").parent_path();
}

ScenarioRun RunScenario(const std::vector<std::string>& arguments, const std::function<void(Person&)>& person,
                        const std::function<void(const fs::path&)>& prepare)
{
    // A parameterised test's name holds slashes: one folder, not a tree whose upper levels would stay behind.
    std::string name = TestName();
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path folder = fs::temp_directory_path() / ("brevano-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    FolderSweeper::Keep(folder);
    const fs::path previous = fs::current_path();
    EnterFolder(folder);
    if (prepare)
        prepare(folder);
    ScenarioRun run = RunIn(folder, arguments, person);
    fs::current_path(previous);
    return run;
}

ScenarioRun RunScenarioSessions(const std::vector<std::string>& arguments,
                                const std::vector<std::function<void(Person&)>>& sessions,
                                const std::function<void(const fs::path&)>& prepare)
{
    if (const char* index = std::getenv(kSessionVariable)) {
        // This process runs one later session, and ends with it.
        const size_t session = std::strtoul(index, nullptr, 10);
        const char* folder = std::getenv(kFolderVariable);
        if (folder && session > 0 && session < sessions.size()) {
            EnterFolder(folder);
            const ScenarioRun run = RunIn(folder, arguments, sessions[session]);
            EXPECT_EQ(run.exitCode, 0) << "session " << session + 1;
            EXPECT_TRUE(run.exitedByMenu) << "session " << session + 1;
        } else {
            ADD_FAILURE() << "no session " << index << " to run";
        }
        const bool failed = ::testing::Test::HasFailure();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(failed ? 1 : 0);
    }
    if (sessions.empty())
        return {};
    const ScenarioRun first = RunScenario(arguments, sessions.front(), prepare);
    for (size_t session = 1; session < sessions.size(); ++session)
        EXPECT_TRUE(RunSessionElsewhere(session, first.folder))
            << "session " << session + 1 << " of " << sessions.size() << " failed (its output is above)";
    return first;
}

namespace {

ScenarioRun RunIn(const fs::path& folder, const std::vector<std::string>& arguments,
                  const std::function<void(Person&)>& person)
{
    ScenarioRun run;
    run.folder = folder;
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
            p.ReportScreen("the program did not end");
            // The main thread is still inside the program and cannot be joined.
            std::fflush(stdout);
            std::fprintf(stderr, "The program did not end after the person chose File > Exit (%s)\n",
                         TestName().c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
    });

    // The machines that run scenarios have no MIDI sequencer, and the start-up would say so in a box every
    // scenario had to answer: the person runs the program without MIDI, as anyone may choose to, unless the test
    // chose a MIDI device (an empty value looks for the system's sequencer).
    setenv("BREVANO_MIDI", "none", 0);
    std::vector<std::string> words { "brevano" };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    // As main does.
    ConnectFloors();
    run.exitCode = RunProgram(argc, argv.data());
    personThread.join();
    return run;
}

} // namespace

fs::path SourceFile(const fs::path& relative)
{
    const fs::path beside = fs::path(__FILE__).parent_path().parent_path().parent_path() / relative;
    if (beside.is_absolute() && fs::exists(beside))
        return beside;
    for (fs::path dir = fs::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path(); dir = dir.parent_path())
        if (fs::exists(dir / relative))
            return dir / relative;
    return {};
}

} // namespace scenario
