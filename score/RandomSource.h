#pragma once
// The source of the random choices score operations make (the chain number of a new ottava). Tests put a source of
// their own in place so that their runs repeat.

#include <cstdint>
#include <functional>

// The next random number (0-32767 from the program's own generator).
uint32_t NextRandom();
// Replaces the source; null restores the program's generator.
void SetRandomSource(std::function<uint32_t()> source);
