#pragma once
// What the scenarios with one virtual MIDI output share: the first start's question for an output answered.
#include "tests/scenarios/Person.h"

namespace scenario {

// The machine has one MIDI output; the person chooses it when the program says none is chosen, and goes on
// without an input.
void ChooseTheOnlyOutput(Person& person);
// The machine has one MIDI output and one input (a keyboard); the person chooses both when the program says no
// input is chosen.
void ChooseTheOnlyOutputAndInput(Person& person);

} // namespace scenario
