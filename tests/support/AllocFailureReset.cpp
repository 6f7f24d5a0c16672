/*
 * Ends a test's injected allocation failures by zeroing both injector settings on scope exit.
 */
#include "tests/support/AllocFailureReset.h"

#include "platform/mem/GlobalMemory.h"

AllocFailureReset::~AllocFailureReset()
{
    SetAllocFailure(0, 0);
}
