#pragma once
// What the score asks of the instrument library: the output settings of an instrument entry, so that a voice whose
// port is missing can take its instrument's port, channel and patch.

#include <cstdint>
#include <functional>

struct InstrumentOutput {
    int16_t port { 0 };
    int16_t channel { 0 };
    // The entry's program when it has one, else its full patch value.
    int32_t patch { -1 };
};

// The output settings of instrument library entry `index` (channel held to 0-15); false when the library has no
// such entry or no instrument library is made yet, and before the libraries' floor has installed its look-up.
bool LookupInstrumentOutput(int index, InstrumentOutput* output);

using InstrumentOutputLookup = std::function<bool(int index, InstrumentOutput* output)>;
void SetInstrumentOutputLookup(InstrumentOutputLookup lookup);
