/*
 * Keeps one set of links, empty until installed; installing hands back the previous set, which a
 * caller can reinstall.
 */
#include "edit/InstrumentLinks.h"

#include <utility>

namespace {

InstrumentLinks& Links()
{
    static InstrumentLinks links;
    return links;
}

} // namespace

InstrumentLinks SetInstrumentLinks(InstrumentLinks links)
{
    return std::exchange(Links(), std::move(links));
}

const InstrumentLinks& GetInstrumentLinks()
{
    return Links();
}
