/*
 * Drives the MIDI port dialogs by clicks and reads list selections from pixels. Both choosers run
 * one routine, which goes from the question box through the ports dialog and waits for that dialog
 * to close. For lists, a colour test on one pixel column yields a band, the band yields a row
 * number, and the click helper repeats its click until that row is 0 and the list has focus.
 */
#include "tests/scenarios/MidiPortChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace scenario {

namespace {

constexpr int kInputList = 3;  // the MIDI Ports dialog's input ports
constexpr int kOutputList = 4; // and its output ports

// The ASSERT macros return from this function only, so after a failure the caller's scenario
// carries on unless it checks for it.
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
    // With no input picked, OK raises this question, which has to be answered before the wait for
    // the ports dialog to close.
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

namespace {

// Green is ignored. 0x3080E0 passes with red 48 and blue 224, while white fails because its red is
// 255.
bool SelectionColour(uint32_t pixel)
{
    const unsigned r = (pixel >> 16) & 0xFF;
    const unsigned b = pixel & 0xFF;
    return b >= 150 && r <= 120;
}

} // namespace

std::optional<ListBand> SelectedBand(Person& person, const Control& list)
{
    const Picture picture = person.Look(list.rect);
    const int x = 3;
    if (picture.width <= x)
        return std::nullopt;
    int top = -1;
    for (int y = 0; y < picture.height; ++y) {
        const bool selected = SelectionColour(picture.At(x, y));
        if (selected && top < 0)
            top = y;
        if (!selected && top >= 0)
            return ListBand { list.rect.top + top, list.rect.top + y };
    }
    if (top < 0)
        return std::nullopt;
    // The run reached the picture's last row, so no unselected row ended it.
    return ListBand { list.rect.top + top, list.rect.top + picture.height };
}

// Assumes one selected row and rows of equal height: a band 18 high starting 38 below the list's
// top gives 38 / 18 = 2, the division dropping a small border.
int SelectedRow(Person& person, const Control& list)
{
    const std::optional<ListBand> band = SelectedBand(person, list);
    if (!band || band->Height() <= 0)
        return -1;
    return (band->top - list.rect.top) / band->Height();
}

bool ClickFirstRow(Person& person, uint64_t dialog, int id)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<Control> list = person.ChildWithId(dialog, id);
    if (!list)
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        screen.Click(list->rect.left + 12, list->rect.top + 5);
        if (screen.WaitUntil(
                [&] {
                    // Looked up anew on each poll, since focus is read from the returned Control.
                    const std::optional<Control> now = person.ChildWithId(dialog, id);
                    return now && now->focused && SelectedRow(person, *now) == 0;
                },
                Polls(300), "the list to take the keys"))
            return true;
    }
    return false;
}

} // namespace scenario
