#include "tests/scenarios/MidiPortChoice.h"

#include <gtest/gtest.h>

#include <optional>

namespace scenario {

namespace {

constexpr int kOutputList = 4; // the MIDI Ports dialog's output ports

} // namespace

void ChooseTheOnlyOutput(Person& person)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<TopWindow> none = person.WaitForWindowTitled("No MIDI Outputs");
    ASSERT_TRUE(none) << "no output is chosen yet";
    ASSERT_TRUE(person.ClickChild(none->id, "Choose MIDI Ports Now..."));
    const std::optional<TopWindow> ports = person.WaitForWindowTitled("MIDI Ports");
    ASSERT_TRUE(ports);
    const std::optional<Control> outputs = person.ChildWithId(ports->id, kOutputList);
    ASSERT_TRUE(outputs);
    // The list's first row, just inside its border.
    screen.Click(outputs->rect.left + 12, outputs->rect.top + 6);
    ASSERT_TRUE(person.ClickChild(ports->id, "OK"));
    const std::optional<TopWindow> noInput = person.WaitForWindowTitled("No MIDI Inputs");
    ASSERT_TRUE(noInput) << "the output was not taken, or the inputs were not asked about";
    ASSERT_TRUE(person.ClickChild(noInput->id, "Continue With No MIDI Input"));
    ASSERT_TRUE(person.WaitUntilGone(ports->id));
}

} // namespace scenario
