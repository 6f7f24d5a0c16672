#include "score/ViewScale.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t ScaleToViewAt(int32_t value, int zoom)
{
    // Negative values round as their magnitude does: taken as it stands the rule would turn -20 into -19 at 100 %.
    const int64_t magnitude = (std::abs(static_cast<int64_t>(value)) * zoom + 49) / 100;
    return Clamp32(value < 0 ? -magnitude : magnitude);
}

int32_t ScaleFromViewAt(int32_t value, int zoom)
{
    if (zoom <= 0) {
        return value;
    }
    const int64_t magnitude = (std::abs(static_cast<int64_t>(value)) * 100 + zoom / 2 - 1) / zoom;
    return Clamp32(value < 0 ? -magnitude : magnitude);
}

int32_t TwipsToPixelsAt(int32_t twips, int zoom)
{
    return ScaleToViewAt(twips, zoom) / 20;
}
