/*
 * Keeps the installed player's pointer in an atomic, without owning it.
 */
#include "midi/IScorePlayer.h"

#include <atomic>

namespace {
std::atomic<IScorePlayer*> g_player { nullptr };
}

IScorePlayer* GetScorePlayer()
{
    return g_player.load();
}

void SetScorePlayer(IScorePlayer* player)
{
    g_player.store(player);
}

