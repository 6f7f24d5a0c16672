#pragma once
// The label font shared by the performance views (the piano-roll panes and their corner): an 8-point variable-pitch
// sans-serif face, made on first use and kept for the program's life.

#include "platform/gdi/GdiTypes.h"

HFONT PerformanceViewLabelFont();
