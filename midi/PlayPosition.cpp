#include "midi/PlayPosition.h"

namespace {
int32_t g_measure = 0;
int32_t g_tick = 0;
} // namespace

void SetPlayPosition(int32_t measure, int32_t tick)
{
    g_measure = measure;
    g_tick = tick;
}

void GetPlayPosition(int32_t* measure, int32_t* tick)
{
    if (measure != nullptr) {
        *measure = g_measure;
    }
    if (tick != nullptr) {
        *tick = g_tick;
    }
}
