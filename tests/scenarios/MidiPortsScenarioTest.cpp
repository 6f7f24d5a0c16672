// What a person is told about sound. Without a MIDI sequencer the start-up says so once, and what to install. With
// a MIDI system whose chosen outputs reach no synthesizer, the first Play says that nothing will sound and how to
// connect one (the next Play plays without asking), and Options > MIDI Devices says it too when no port at all
// would sound. A score naming MIDI ports this machine lacks says so when it is opened, and not again when it is
// opened again with the same ports missing, also after a restart. Ports chosen in MIDI Ports show in the open
// track list at once.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/midi/MidiBackend.h"
#include "platform/midi/VirtualMidi.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/TrackListGrid.h"

namespace scenario {
namespace {

constexpr int kPlayButton = 2502;
constexpr int kStopButton = 2501;

// The text of a message box: its labels, joined.
std::string BoxText(Person& person, const TopWindow& box)
{
    std::string text;
    for (const Control& label : person.ChildrenOfClass(box.id, "QLabel"))
        text += label.text + "\n";
    return text;
}

// Answers a message box with OK; a click that came before the box took the mouse is given again.
bool AnswerOk(Person& person, const TopWindow& box)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        person.ClickChild(box.id, "OK");
        if (person.WaitUntilGone(box.id, Polls(500)))
            return true;
    }
    return false;
}

bool TextContains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A transport bar button clicked as a person clicks it (Play and Stop do not stay down while a box is up).
bool ClickTransport(Person& person, int id)
{
    const std::optional<TopWindow> frame = person.Frame();
    const std::optional<Control> button = frame ? person.ChildWithId(frame->id, id) : std::nullopt;
    if (!button)
        return false;
    person.Screen().Click(button->rect.CenterX(), button->rect.CenterY());
    return true;
}

// The sync clock's starts so far: one a Play.
size_t ClockStarts()
{
    const std::vector<std::string> calls = VirtualMidiCalls();
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                              [](const std::string& call) { return call.rfind("StartSync", 0) == 0; }));
}

TEST(MidiPortsScenario, WithoutASequencer_TheStartUpSaysSoOnceAndWhatToInstall)
{
    if (IsSystemMidiAvailable())
        GTEST_SKIP() << "this machine has a MIDI sequencer";
    // Empty: the program looks for the system's sequencer, as it does for anyone who sets nothing.
    setenv("BREVANO_MIDI", "", 1);
    std::string told;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<TopWindow> box = person.WaitForWindowOfClass("QMessageBox");
        ASSERT_TRUE(box) << "nothing said that there is no sequencer";
        told = BoxText(person, *box);
        ASSERT_TRUE(AnswerOk(person, *box));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                     "the first score window"));
        EXPECT_FALSE(person.WindowOfClass("QMessageBox")) << "a second message came";
        EXPECT_FALSE(person.WindowTitled("No MIDI Outputs"));
    });
    unsetenv("BREVANO_MIDI");
    EXPECT_TRUE(TextContains(told, "No MIDI sequencer was found")) << told;
    EXPECT_TRUE(TextContains(told, "Install")) << told;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(MidiPortsScenario, WithNoOutputChosen_TheFirstPlaySaysNothingWillSound)
{
    setenv("BREVANO_MIDI", "virtual:Synth", 1);
    std::string told;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<TopWindow> none = person.WaitForWindowTitled("No MIDI Outputs");
        ASSERT_TRUE(none);
        ASSERT_TRUE(person.ClickChild(none->id, "Continue With No MIDI Output"));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                     "the first score window"));
        EXPECT_FALSE(person.WindowOfClass("QMessageBox")) << "the start-up spoke of a missing sequencer";

        ASSERT_TRUE(ClickTransport(person, kPlayButton));
        const std::optional<TopWindow> box = person.WaitForWindowOfClass("QMessageBox");
        ASSERT_TRUE(box) << "Play said nothing";
        told = BoxText(person, *box);
        ASSERT_TRUE(AnswerOk(person, *box));
        ASSERT_TRUE(screen.WaitUntil([] { return ClockStarts() == 1; }, kReaction, "the score to play"));
        ASSERT_TRUE(ClickTransport(person, kStopButton));

        // Told once: the second Play plays at once.
        ASSERT_TRUE(ClickTransport(person, kPlayButton));
        ASSERT_TRUE(screen.WaitUntil([] { return ClockStarts() == 2; }, kReaction, "the second play"));
        EXPECT_FALSE(person.WindowOfClass("QMessageBox")) << "the second Play asked again";
        ASSERT_TRUE(ClickTransport(person, kStopButton));
    });
    unsetenv("BREVANO_MIDI");
    EXPECT_TRUE(TextContains(told, "Nothing will sound")) << told;
    EXPECT_TRUE(TextContains(told, "synthesizer")) << told;
    EXPECT_TRUE(TextContains(told, "Options > MIDI Devices")) << told;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(MidiPortsScenario, WithNoPortThatSounds_MidiDevicesSaysHowToConnectASynthesizer)
{
    // A MIDI system without a single port.
    setenv("BREVANO_MIDI", "virtual", 1);
    std::string told;
    std::string dialogSays;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                     "the first score window"));
        ASSERT_TRUE(person.ChooseMenu({ "Options", "MIDI Devices..." }));
        const std::optional<TopWindow> box = person.WaitForWindowOfClass("QMessageBox");
        ASSERT_TRUE(box) << "MIDI Devices said nothing";
        told = BoxText(person, *box);
        ASSERT_TRUE(AnswerOk(person, *box));
        const std::optional<TopWindow> ports = person.WaitForWindowTitled("MIDI Ports");
        ASSERT_TRUE(ports);
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                dialogSays.clear();
                for (const Control& child : screen.Children(ports->id))
                    dialogSays += child.text + "\n";
                return TextContains(dialogSays, "sequencer") || TextContains(dialogSays, "sound");
            },
            kReaction, "the dialog's note"));
        ASSERT_TRUE(person.ClickChild(ports->id, "Cancel"));
        ASSERT_TRUE(person.WaitUntilGone(ports->id));
    });
    unsetenv("BREVANO_MIDI");
    EXPECT_TRUE(TextContains(told, "Nothing will sound")) << told;
    // The dialog does not send the person to install a sequencer that is there.
    EXPECT_TRUE(TextContains(dialogSays, "Nothing will sound")) << dialogSays;
    EXPECT_FALSE(TextContains(dialogSays, "No MIDI sequencer")) << dialogSays;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

// A session opening the stored score from the command line; whether a message box came before its page showed.
std::function<void(Person&)> OpenStoredScore(bool* told)
{
    return [told](Person& person) {
        ASSERT_TRUE(person.Screen().WaitUntil(
            [&] {
                if (const std::optional<TopWindow> box = person.WindowOfClass("QMessageBox")) {
                    *told = true;
                    person.ClickChild(box->id, "OK");
                }
                return !person.PagePanes().empty();
            },
            kReaction, "the stored score's page"));
        ASSERT_TRUE(person.WaitForFirstStaff(person.PagePanes().front()));
        // The check runs while the file is read, before its window opens: a box would have come by now.
        if (person.WindowOfClass("QMessageBox"))
            *told = true;
    };
}

TEST(MidiPortsScenario, AScoreWithMissingPorts_IsToldOnceNotAtEveryOpening)
{
    const std::filesystem::path source =
        SourceFile(std::filesystem::path("tests") / "fuzz" / "corpus" / "document" / "fixture.brv");
    ASSERT_FALSE(source.empty());
    // The second session runs in a process of its own: what it saw is checked there.
    bool firstTold = false;
    bool againTold = false;
    const ScenarioRun run = RunScenarioSessions(
        { "fixture.brv" },
        { OpenStoredScore(&firstTold),
          [&](Person& person) {
              OpenStoredScore(&againTold)(person);
              EXPECT_FALSE(againTold) << "the same missing ports were told again after a restart";
          } },
        [&](const std::filesystem::path& folder) { std::filesystem::copy_file(source, folder / "fixture.brv"); });
    EXPECT_TRUE(firstTold) << "the first opening did not say that ports are missing";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(MidiPortsScenario, PortsChosenInMidiPorts_ShowInTheOpenTrackListAtOnce)
{
    setenv("BREVANO_MIDI", "virtual:Synth", 1);
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<TopWindow> none = person.WaitForWindowTitled("No MIDI Outputs");
        ASSERT_TRUE(none);
        ASSERT_TRUE(person.ClickChild(none->id, "Continue With No MIDI Output"));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                     "the first score window"));
        ASSERT_TRUE(person.ChooseMenu({ "Window", "Tracks Window" }));
        const std::optional<Control> grid = TrackGrid(person);
        ASSERT_TRUE(grid);
        // The first track's row names the port its voices play on, which no chosen output is yet.
        const ScreenRect row { grid->rect.left, grid->rect.top, grid->rect.right, grid->rect.top + kTrackListRowHeight };
        const Picture before = person.LookSettled(row);

        ASSERT_TRUE(person.ChooseMenu({ "Options", "MIDI Devices..." }));
        const std::optional<TopWindow> ports = person.WaitForWindowTitled("MIDI Ports");
        ASSERT_TRUE(ports);
        const std::optional<Control> outputs = person.ChildWithId(ports->id, 4);
        ASSERT_TRUE(outputs);
        screen.Click(outputs->rect.left + 12, outputs->rect.top + 6);
        ASSERT_TRUE(person.ClickChild(ports->id, "OK"));
        const std::optional<TopWindow> noInput = person.WaitForWindowTitled("No MIDI Inputs");
        ASSERT_TRUE(noInput);
        ASSERT_TRUE(person.ClickChild(noInput->id, "Continue With No MIDI Input"));
        ASSERT_TRUE(person.WaitUntilGone(ports->id));
        EXPECT_TRUE(screen.WaitUntil([&] { return !(person.LookSettled(row) == before); }, kReaction,
                                     "the track list to show the chosen port"));
        person.SaveFrameShot("track-list-after-ports.png");
    });
    unsetenv("BREVANO_MIDI");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

} // namespace
} // namespace scenario
