#pragma once
// The parts of the screen the editor places its windows in: the desktop's work area, and the area below a
// caption that the full-screen client size leaves.

#include "platform/core/CRect.h"

// The work area (without task bars), or the desktop window's rectangle when the system cannot say.
void GetWorkArea(RECT* rect);
// Left 0, top the caption height, and the full-screen client width and height.
void GetCaptionScreenMetrics(RECT* rect);
