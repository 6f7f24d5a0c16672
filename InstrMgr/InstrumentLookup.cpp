/*
 * Answers every lookup with false and leaves the output untouched.
 */
#include "InstrMgr/InstrumentLookup.h"

bool LookupInstrumentOutput(int index, InstrumentOutput* output)
{
    (void)index;
    (void)output;
    return false;
}
