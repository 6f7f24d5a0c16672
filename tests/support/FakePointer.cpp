/*
 * Turns a small integer into an address that must not be dereferenced.
 */
#include "tests/support/FakePointer.h"

void* FakePointer(intptr_t value)
{
    return reinterpret_cast<void*>(value);
}
