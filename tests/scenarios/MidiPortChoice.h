#pragma once
// What the scenarios with virtual MIDI ports share: the first start's question for an output answered, and the
// MIDI dialogs' lists read as a person reads them, by the selection colour (their rows are no windows of their own).
#include <optional>

#include "tests/scenarios/Person.h"

namespace scenario {

// The machine has one MIDI output; the person chooses it when the program says none is chosen, and goes on
// without an input.
void ChooseTheOnlyOutput(Person& person);
// The machine has one MIDI output and one input (a keyboard); the person chooses both when the program says no
// input is chosen.
void ChooseTheOnlyOutputAndInput(Person& person);

// The rows of a list that show the selection colour near its left edge (screen rows, bottom outside): the first
// run of them from the top.
struct ListBand {
    int top { 0 };
    int bottom { 0 };
    int Height() const { return bottom - top; }
};
std::optional<ListBand> SelectedBand(Person& person, const Control& list);
// Which shown row (from the list's top) the selection lies on; -1 when none shows.
int SelectedRow(Person& person, const Control& list);
// A click on a list's first row, until the list has the keys (its first row may be selected already, so the
// selection alone does not tell that the click arrived).
bool ClickFirstRow(Person& person, uint64_t dialog, int id);

} // namespace scenario
