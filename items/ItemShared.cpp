#include "items/ItemShared.h"

namespace {
HitState g_hit;
ItemDrawState g_draw;
} // namespace

HitState& GetHitState()
{
    return g_hit;
}

ItemDrawState& GetItemDrawState()
{
    return g_draw;
}
