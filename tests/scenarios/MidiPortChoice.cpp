#include "tests/scenarios/MidiPortChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace scenario {

namespace {

constexpr int kInputList = 3;  // the MIDI Ports dialog's input ports
constexpr int kOutputList = 4; // and its output ports

void ChoosePorts(Person& person, bool input)
{
    driver::ScenarioDriver& screen = person.Screen();
    // The inputs are asked about first, when the machine has one.
    const std::optional<TopWindow> none = person.WaitForWindowTitled(input ? "No MIDI Inputs" : "No MIDI Outputs");
    ASSERT_TRUE(none) << "no port is chosen yet";
    ASSERT_TRUE(person.ClickChild(none->id, "Choose MIDI Ports Now..."));
    const std::optional<TopWindow> ports = person.WaitForWindowTitled("MIDI Ports");
    ASSERT_TRUE(ports);
    // Each list's first row, just inside its border.
    for (const int list : input ? std::vector<int> { kInputList, kOutputList } : std::vector<int> { kOutputList }) {
        const std::optional<Control> rows = person.ChildWithId(ports->id, list);
        ASSERT_TRUE(rows) << list;
        screen.Click(rows->rect.left + 12, rows->rect.top + 6);
    }
    ASSERT_TRUE(person.ClickChild(ports->id, "OK"));
    if (!input) {
        const std::optional<TopWindow> noInput = person.WaitForWindowTitled("No MIDI Inputs");
        ASSERT_TRUE(noInput) << "the output was not taken, or the inputs were not asked about";
        ASSERT_TRUE(person.ClickChild(noInput->id, "Continue With No MIDI Input"));
    }
    ASSERT_TRUE(person.WaitUntilGone(ports->id)) << "the ports chosen were not taken";
}

} // namespace

void ChooseTheOnlyOutput(Person& person)
{
    ChoosePorts(person, false);
}

void ChooseTheOnlyOutputAndInput(Person& person)
{
    ChoosePorts(person, true);
}

} // namespace scenario
