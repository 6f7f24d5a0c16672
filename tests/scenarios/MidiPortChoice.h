#pragma once
// What the scenarios with one virtual MIDI output share: the first start's question for an output answered.
#include "tests/scenarios/Person.h"

namespace scenario {

// The machine has one MIDI output; the person chooses it when the program says none is chosen, and goes on
// without an input.
void ChooseTheOnlyOutput(Person& person);

} // namespace scenario
