/*
 * Forwards output look-ups to the installed function; without one, or with a null output, it
 * answers false and calls nothing.
 */
#include "score/InstrumentLookup.h"

#include <utility>

namespace {
InstrumentOutputLookup g_instrumentOutputLookup;
} // namespace

bool LookupInstrumentOutput(int index, InstrumentOutput* output)
{
    return g_instrumentOutputLookup && output != nullptr && g_instrumentOutputLookup(index, output);
}

void SetInstrumentOutputLookup(InstrumentOutputLookup lookup)
{
    g_instrumentOutputLookup = std::move(lookup);
}
