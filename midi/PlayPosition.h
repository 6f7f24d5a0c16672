#pragma once
// Where playback stands: the measure index and the tick within it that sound now. While the transport runs the
// installed score player answers from the engine's song time (past the score's end it keeps counting measures of
// the last meter); while it stands, the place last set (the start of the score until one is set).

#include <cstdint>

void SetPlayPosition(int32_t measure, int32_t tick);
void GetPlayPosition(int32_t* measure, int32_t* tick);
