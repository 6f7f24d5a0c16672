/*
 * Forwards each pair to one installed callback; without one, both items stay as they are.
 */
#include "score/TiedPairJoiner.h"

#include <utility>

namespace {
TiedPairJoiner g_joiner;
} // namespace

void SetTiedPairJoiner(TiedPairJoiner joiner)
{
    g_joiner = std::move(joiner);
}

BOOL JoinTiedPair(CBarItem* note, CBarItem* next)
{
    return g_joiner ? g_joiner(note, next) : FALSE;
}
