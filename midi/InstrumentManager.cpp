/*
 * Keeps the installed manager in a function-local static whose entries start empty; installing
 * swaps in the new one.
 */
#include "midi/InstrumentManager.h"

#include <utility>

namespace {

InstrumentManager& Manager()
{
    static InstrumentManager manager;
    return manager;
}

} // namespace

InstrumentManager SetInstrumentManager(InstrumentManager manager)
{
    return std::exchange(Manager(), std::move(manager));
}

const InstrumentManager& GetInstrumentManager()
{
    return Manager();
}
