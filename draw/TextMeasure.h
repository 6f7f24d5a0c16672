#pragma once
// A one-line text measured in a font without a window or page to draw on: an information context of the display
// with the font made at ten times its size, so that the rounding of small sizes stays out of the result. The
// answers are twips (twentieths of a point) at 100 %, where the drawing layer takes a pixel for a point.

#include <cstdint>

#include "draw/FontSpec.h"

struct TextExtent {
    int32_t width { 0 };
    // Above and below the baseline, as the artist's font metrics space a line.
    int32_t ascent { 0 };
    int32_t descent { 0 };
    bool measured { false };
};

// The text's extent in the font; nothing measured (all 0) for a face outside the font table or a size below 1.
TextExtent MeasureTextTwips(const FontSpec& font, const char* text);
