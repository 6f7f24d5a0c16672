#pragma once
// Pointer containers store and order addresses without reading through them: a test names its keys and values by
// small numbers made into addresses.

#include <cstdint>

void* FakePointer(intptr_t value);
