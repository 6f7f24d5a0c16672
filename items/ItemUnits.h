#pragma once
// Rounding of item geometry between score units and view pixels at a zoom percent. Items inside a staff measure
// in 1/120 of the staff's space through the staff itself; these are the rules for everything else.

#include <cstdint>

// A value at 100 % scaled to the zoom: 49, not 50, keeps half values from rounding up.
inline int32_t ScaleToViewAt(int32_t value, int zoom)
{
    return zoom > 0 ? (value * zoom + 49) / 100 : value;
}

// The inverse of ScaleToViewAt.
inline int32_t ScaleFromViewAt(int32_t value, int zoom)
{
    return zoom > 0 ? (value * 100 + zoom / 2 - 1) / zoom : value;
}

// Twentieths of a point to pixels at the zoom.
inline int32_t UnitsToPixelsAt(int32_t units, int zoom)
{
    return ScaleToViewAt(units, zoom) / 20;
}

// Pixels to twentieths of a point: the first value from the inverse scaling, stepped by one until it gives the
// pixels back (a bounded walk: rounding never puts it more than a pixel's worth away).
inline int32_t PixelsToUnitsAt(int32_t pixels, int zoom)
{
    int32_t units = ScaleFromViewAt(pixels * 20, zoom);
    for (int i = 0; i < 4096 && UnitsToPixelsAt(units, zoom) != pixels; ++i) {
        units += UnitsToPixelsAt(units, zoom) < pixels ? 1 : -1;
    }
    return units;
}
