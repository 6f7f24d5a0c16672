#pragma once
// The view's rounding rule for distances: a value scaled to a zoom percentage rounds up only from 0.51 (the 49,
// not 50, is kept so that pages look as they always have), and the inverse gives back a value that scales to the
// same view distance.

#include <cstdint>

// (value x zoom + 49) / 100; a negative value is scaled as its magnitude and keeps its sign.
int32_t ScaleToViewAt(int32_t value, int zoom);
// (value x 100 + zoom / 2 - 1) / zoom, negative values as their magnitude; a zoom of 0 or less leaves the value as
// it is.
int32_t ScaleFromViewAt(int32_t value, int zoom);
// Twips (twentieths of a point) to pixels at a zoom: ScaleToViewAt(twips, zoom) / 20.
int32_t TwipsToPixelsAt(int32_t twips, int zoom);
