// Assign Instruments as a person uses it, with two virtual MIDI outputs: the ports chosen on the first start, then
// Options > Instruments..., the last channel of the second port given the drum kit, OK; INSTRMAP.INI in the user's
// folder holds it, and on the next start the dialog shows that channel's instrument. A picture of the dialog with
// its line is kept beside the test program.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/scenarios/MidiPortChoice.h"
#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kOutputPorts = 4; // the MIDI Ports dialog's output list
constexpr int kPortChannels = 8806;
constexpr int kAssignInstruments = 8807;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// On the first start the program asks for output ports: both are chosen in the MIDI Ports dialog (a click on the
// first row, then one a row's height below it), no input; Assign Instruments then opens by itself and is left.
void ChooseBothOutputs(Person& person)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<TopWindow> warning = person.WaitForWindowTitled("No MIDI Outputs");
    ASSERT_TRUE(warning) << "the program asks for output ports";
    ASSERT_TRUE(person.ClickChild(warning->id, "Choose MIDI Ports Now..."));
    const std::optional<TopWindow> ports = person.WaitForWindowTitled("MIDI Ports");
    ASSERT_TRUE(ports);
    const std::optional<Control> outputs = person.ChildWithId(ports->id, kOutputPorts);
    ASSERT_TRUE(outputs);
    // A second click would take a late first one back (each click toggles its row): one, and a patient wait.
    std::optional<ListBand> first;
    screen.Click(outputs->rect.left + 12, outputs->rect.top + 5);
    screen.WaitUntil([&] { return (first = SelectedBand(person, *outputs)).has_value(); }, kReaction,
                     "the first output selected");
    ASSERT_TRUE(first) << "the first output selected";
    const int rowHeight = first->Height();
    screen.Click(outputs->rect.left + 12, first->bottom + rowHeight / 2);
    ASSERT_TRUE(screen.WaitUntil(
        [&] {
            const std::optional<ListBand> both = SelectedBand(person, *outputs);
            return both && both->Height() >= 2 * rowHeight;
        },
        kReaction, "both outputs selected"));
    ASSERT_TRUE(person.ClickChild(ports->id, "OK"));
    const std::optional<TopWindow> noInputs = person.WaitForWindowTitled("No MIDI Inputs");
    ASSERT_TRUE(noInputs);
    ASSERT_TRUE(person.ClickChild(noInputs->id, "Continue With No MIDI Input"));
    ASSERT_TRUE(person.WaitUntilGone(ports->id));
    const std::optional<TopWindow> assign = person.WaitForWindowTitled("Assign Instruments");
    ASSERT_TRUE(assign) << "the new ports are offered their instruments";
    ASSERT_TRUE(person.ClickChild(assign->id, "Cancel"));
    ASSERT_TRUE(person.WaitUntilGone(assign->id));
}

struct AssignDialog {
    TopWindow window;
    Control portChannels;
    Control instruments;
};

std::optional<AssignDialog> OpenAssignInstruments(Person& person)
{
    if (!person.ChooseMenu({ "Options", "Instruments..." }))
        return std::nullopt;
    const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Assign Instruments");
    if (!dialog)
        return std::nullopt;
    const std::optional<Control> left = person.ChildWithId(dialog->id, kPortChannels);
    const std::optional<Control> right = person.ChildWithId(dialog->id, kAssignInstruments);
    if (!left || !right)
        return std::nullopt;
    return AssignDialog { *dialog, *left, *right };
}

// The first row clicked, then End: the last row, the second port's channel 16, alone selected.
void SelectLastChannel(Person& person, const AssignDialog& dialog)
{
    driver::ScenarioDriver& screen = person.Screen();
    ASSERT_TRUE(ClickFirstRow(person, dialog.window.id, kPortChannels)) << "the port and channel list";
    ASSERT_TRUE(screen.Key("End"));
    ASSERT_TRUE(screen.WaitUntil(
        [&] {
            const std::optional<ListBand> band = SelectedBand(person, dialog.portChannels);
            return band && band->top > dialog.portChannels.rect.CenterY();
        },
        kReaction, "the last row selected, at the list's foot"));
}

TEST(AssignInstrumentsScenario, AChannelGivenAnInstrumentIsSavedAndShownOnTheNextStart)
{
    setenv("BREVANO_MIDI", "virtual:Synth A,Synth B", 1);
    fs::path libraries;
    const ScenarioRun run = RunScenarioSessions(
        {},
        { [&](Person& person) {
             driver::ScenarioDriver& screen = person.Screen();
             ChooseBothOutputs(person);
             if (::testing::Test::HasFatalFailure())
                 return;
             const std::optional<AssignDialog> dialog = OpenAssignInstruments(person);
             ASSERT_TRUE(dialog) << "Options > Instruments... opens Assign Instruments";
             SelectLastChannel(person, *dialog);
             if (::testing::Test::HasFatalFailure())
                 return;
             // The instruments, sorted: "<default>", "General MIDI", "General MIDI Drums"; the last is the kit.
             ASSERT_TRUE(ClickFirstRow(person, dialog->window.id, kAssignInstruments)) << "<default> chosen";
             ASSERT_TRUE(screen.Key("End"));
             ASSERT_TRUE(screen.WaitUntil([&] { return SelectedRow(person, dialog->instruments) == 2; }, kReaction,
                                          "General MIDI Drums chosen"));
             driver::ScenarioDriver::SavePng(person.Look(dialog->window.rect),
                                             (PictureFolder() / "assign-instruments.png").string());
             ASSERT_TRUE(person.ClickChild(dialog->window.id, "OK"));
             ASSERT_TRUE(person.WaitUntilGone(dialog->window.id));
             // Port 2 (index 1) x 256 + channel 16 (15).
             const std::string map = ReadText(libraries / "INSTRMAP.INI");
             EXPECT_NE(map.find("\n271=General MIDI Drums\n"), std::string::npos) << map;
         },
          [&](Person& person) {
              driver::ScenarioDriver& screen = person.Screen();
              const std::optional<AssignDialog> dialog = OpenAssignInstruments(person);
              ASSERT_TRUE(dialog) << "Options > Instruments... opens Assign Instruments";
              // The dialog opens on the first port's first channel, which has the default instrument.
              ASSERT_TRUE(screen.WaitUntil([&] { return SelectedRow(person, dialog->instruments) == 0; }, kReaction,
                                           "<default> shown for the first channel"));
              SelectLastChannel(person, *dialog);
              if (::testing::Test::HasFatalFailure())
                  return;
              EXPECT_TRUE(screen.WaitUntil([&] { return SelectedRow(person, dialog->instruments) == 2; }, kReaction,
                                           "General MIDI Drums shown for the kept channel"));
              ASSERT_TRUE(person.ClickChild(dialog->window.id, "Cancel"));
              ASSERT_TRUE(person.WaitUntilGone(dialog->window.id));
          } },
        [&](const fs::path& folder) { libraries = folder / "data" / "brevano" / "Libraries"; });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

} // namespace
} // namespace scenario
