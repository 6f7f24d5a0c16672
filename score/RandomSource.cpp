/*
 * Draws from the installed source while there is one, otherwise from a generator seeded once.
 */
#include "score/RandomSource.h"

#include <random>
#include <utility>

namespace {

// Built on first use, so a source can be installed even while other static objects initialise.
std::function<uint32_t()>& InstalledSource()
{
    static std::function<uint32_t()> source;
    return source;
}

uint32_t ProgramRandom()
{
    static std::minstd_rand generator(std::random_device {}());
    return static_cast<uint32_t>(generator() & 0x7FFF);
}

} // namespace

uint32_t NextRandom()
{
    return InstalledSource() ? InstalledSource()() : ProgramRandom();
}

void SetRandomSource(std::function<uint32_t()> source)
{
    InstalledSource() = std::move(source);
}
