#pragma once
// Where playback stands: the measure index and the tick within it that the player last reached. The score reads it
// to show the play position; it stays at the start while nothing plays.

#include <cstdint>

void SetPlayPosition(int32_t measure, int32_t tick);
void GetPlayPosition(int32_t* measure, int32_t* tick);
